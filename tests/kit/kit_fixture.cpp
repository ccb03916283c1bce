/*
 * Gives each test a fresh temporary folder and a kit initialised in test mode, then tears down in
 * reverse: the kit shuts down before the folder is removed. Files are made by name inside that
 * folder, and LoadPixels writes a PNG there and loads it.
 */
#include "tests/kit/kit_fixture.h"

#include <fstream>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"

void KitTest::SetUp() {
    folder_ = std::make_unique<test_support::TempDir>("kit");
    dir_ = folder_->Path().string();
    // Test mode is set before Init, so the session starts in it.
    kit::test::EnableTestMode();
    ASSERT_EQ(kit::Init(), 0);
}

void KitTest::TearDown() {
    kit::Shutdown();
    folder_.reset();
}

std::string KitTest::PathFor(const std::string& name) const {
    return dir_ + "/" + name;
}

std::string KitTest::MakeFile(const std::string& name, const std::string& bytes) const {
    const std::string path = PathFor(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    EXPECT_TRUE(out.good()) << path;
    return path;
}

std::string KitTest::MakePng(const std::string& name, int width, int height,
                             const std::vector<uint32_t>& argb) const {
    const std::string path = PathFor(name);
    EXPECT_TRUE(WriteArgbPng(path, width, height, argb)) << path;
    return path;
}

int KitTest::LoadPixels(int width, int height, const std::vector<uint32_t>& argb) {
    // The counter runs across all tests in the process, so each call writes a file of a new name.
    static int serial = 0;
    const std::string path = MakePng("pixels-" + std::to_string(++serial) + ".png", width, height, argb);
    const int handle = kit::LoadImage(path.c_str());
    EXPECT_GT(handle, 0) << path;
    return handle;
}
