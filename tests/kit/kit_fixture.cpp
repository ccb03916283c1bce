#include "tests/kit/kit_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/kit/kit.h"

void WriteSilentMp3(const std::string& path, int frames) {
    std::vector<char> frame(417, 0);
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0xC4);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < frames; ++i) out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
}

void KitTest::SetUp() {
    std::string pattern = testing::TempDir() + "/kit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    kit::test::EnableTestMode();
    ASSERT_EQ(kit::Init(), 0);
}

void KitTest::TearDown() {
    kit::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string KitTest::PathFor(const std::string& name) const {
    return dir_ + "/" + name;
}

std::string KitTest::MakePng(const std::string& name, int width, int height,
                             const std::vector<uint32_t>& argb) const {
    const std::string path = PathFor(name);
    EXPECT_TRUE(WriteArgbPng(path, width, height, argb)) << path;
    return path;
}

int KitTest::LoadPixels(int width, int height, const std::vector<uint32_t>& argb) {
    static int serial = 0;
    const std::string path = MakePng("pixels-" + std::to_string(++serial) + ".png", width, height, argb);
    const int handle = kit::LoadImage(path.c_str());
    EXPECT_GT(handle, 0) << path;
    return handle;
}
