#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 0xAARRGGBB pixels, row by row, as an RGBA PNG. False on failure.
bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);
