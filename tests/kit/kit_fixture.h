// Shared set-up of the kit tests: the kit in test mode for each test and a
// private folder for generated files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

class KitTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh file name in this test's own folder.
    std::string PathFor(const std::string& name) const;
    // A file of bytes in this test's folder; returns its path.
    std::string MakeFile(const std::string& name, const std::string& bytes) const;
    // A PNG of the given pixels in this test's folder; returns its path.
    std::string MakePng(const std::string& name, int width, int height,
                        const std::vector<uint32_t>& argb) const;
    // A loaded image of the given pixels.
    int LoadPixels(int width, int height, const std::vector<uint32_t>& argb);

    std::string dir_;

private:
    std::unique_ptr<test_support::TempDir> folder_;
};
