// Shared set-up of the kit tests: the kit in test mode for each test and a
// private folder for generated files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/png_file.h"
#include "tests/support/screen_pixels.h"

// Silent MPEG-1 layer III: 128 kbit/s, 44.1 kHz, mono frames of 417 bytes
// whose side information is all zero. Each frame lasts 1152 / 44100 s.
void WriteSilentMp3(const std::string& path, int frames);

class KitTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh file name in this test's own folder.
    std::string PathFor(const std::string& name) const;
    // A PNG of the given pixels in this test's folder; returns its path.
    std::string MakePng(const std::string& name, int width, int height,
                        const std::vector<uint32_t>& argb) const;
    // A loaded image of the given pixels.
    int LoadPixels(int width, int height, const std::vector<uint32_t>& argb);

    std::string dir_;
};
