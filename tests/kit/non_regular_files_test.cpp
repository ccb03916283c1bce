// Pictures and sounds that are not regular files, or are too big, are refused
// at once: a FIFO would block the load until a writer came, a device would
// feed the decoder without end. A link to a regular file loads as the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "tests/kit/kit_fixture.h"

namespace {

namespace fs = std::filesystem;

enum class Loader { Picture, Tiles, Sound };

struct NonRegularFileCase {
    const char* name;
    Loader loader;
    // Makes the file to load from a real one of its kind; returns its path.
    std::function<fs::path(const fs::path& real)> make;
    bool loads;
};

void PrintTo(const NonRegularFileCase& c, std::ostream* os) {
    *os << c.name;
}

fs::path Beside(const fs::path& real, const char* name) {
    return real.parent_path() / name;
}

fs::path Fifo(const fs::path& real) {
    const fs::path path = Beside(real, "fifo");
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

fs::path LinkTo(const fs::path& real, const fs::path& target) {
    const fs::path link = Beside(real, "link");
    fs::create_symlink(target, link);
    return link;
}

// The real file, grown (sparsely) to the given size.
fs::path GrownTo(const fs::path& real, uint64_t bytes) {
    fs::resize_file(real, bytes);
    return real;
}

constexpr uint64_t kMiB = uint64_t{1} << 20;

const NonRegularFileCase kCases[] = {
    {"PictureFifo", Loader::Picture, Fifo, false},
    {"PictureLinkToAFifo", Loader::Picture, [](const fs::path& r) { return LinkTo(r, Fifo(r)); }, false},
    {"PictureLinkToDevZero", Loader::Picture, [](const fs::path& r) { return LinkTo(r, "/dev/zero"); },
     false},
    {"PictureLargerThan16MiB", Loader::Picture, [](const fs::path& r) { return GrownTo(r, 16 * kMiB + 1); },
     false},
    {"PictureLinkToARegularFile", Loader::Picture, [](const fs::path& r) { return LinkTo(r, r); }, true},
    {"TilesFifo", Loader::Tiles, Fifo, false},
    {"TilesLinkToDevZero", Loader::Tiles, [](const fs::path& r) { return LinkTo(r, "/dev/zero"); }, false},
    {"SoundFifo", Loader::Sound, Fifo, false},
    {"SoundLinkToAFifo", Loader::Sound, [](const fs::path& r) { return LinkTo(r, Fifo(r)); }, false},
    {"SoundLinkToDevZero", Loader::Sound, [](const fs::path& r) { return LinkTo(r, "/dev/zero"); }, false},
    {"SoundDevNull", Loader::Sound, [](const fs::path&) { return fs::path("/dev/null"); }, false},
    {"SoundLargerThan32MiB", Loader::Sound, [](const fs::path& r) { return GrownTo(r, 32 * kMiB + 1); },
     false},
    {"SoundLinkToARegularFile", Loader::Sound, [](const fs::path& r) { return LinkTo(r, r); }, true},
};

class NonRegularFileTest : public KitTest, public testing::WithParamInterface<NonRegularFileCase> {};

TEST_P(NonRegularFileTest, LoadsOnlyRegularFilesOfSaneSize) {
    const NonRegularFileCase& c = GetParam();
    fs::path real;
    if (c.loader == Loader::Sound) {
        real = PathFor("real.mp3");
        test_support::WriteSilentMp3(real, 40);  // about 1 s
    } else {
        real = MakePng("real.png", 4, 2, std::vector<uint32_t>(8, 0xFF336699u));
    }
    const std::string path = c.make(real).string();
    int handle = -1;
    switch (c.loader) {
        case Loader::Picture:
            handle = kit::LoadImage(path.c_str());
            break;
        case Loader::Tiles: {
            int tiles[2] = {-1, -1};
            handle = kit::LoadTiledImage(path.c_str(), 2, 2, 1, 2, 2, tiles) == 0 ? tiles[0] : -1;
            break;
        }
        case Loader::Sound:
            handle = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Effect);
            break;
    }
    if (c.loads) {
        EXPECT_GT(handle, 0);
    } else {
        EXPECT_EQ(handle, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, NonRegularFileTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
