// A private folder and the process that ends without destroying its owner.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

struct ExitCase {
    const char* name;
    bool madeByChild;  // else made by the parent before the fork
    bool remains;
};

const ExitCase kExitCases[] = {
    // As a death test's child ends: exit() inside the test, no TearDown.
    {"ChildsFolderGoesAtItsExit", true, false},
    {"ParentsFolderOutlivesAForkedChildsExit", false, true},
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class TempDirExitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(TempDirExitTest, ExitRemovesOnlyTheExitingProcessesFolders) {
    const ExitCase& c = GetParam();
    std::optional<TempDir> parentFolder;
    if (!c.madeByChild) parentFolder.emplace("olv-exit");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Never destroyed, as a fixture whose TearDown the exit skips; held
        // where leak checking finds it.
        static const TempDir* childFolder = nullptr;
        if (!parentFolder) childFolder = new TempDir("olv-exit");
        const std::string path = (parentFolder ? &*parentFolder : childFolder)->Path().string();
        const bool written = ::write(pipeEnds[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
        std::exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string path;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) path.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(path.empty());

    EXPECT_EQ(fs::exists(path), c.remains) << path;
    if (c.madeByChild) fs::remove_all(path);
}

INSTANTIATE_TEST_SUITE_P(Support, TempDirExitTest, testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
