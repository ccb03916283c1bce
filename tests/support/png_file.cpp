/*
 * Writes 0xAARRGGBB pixels as an 8-bit, non-interlaced RGBA PNG using libpng, one row at a time,
 * and returns false on any failure.
 */
#include "tests/support/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
    // fclose runs on every return, including the error path below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // One row of 4 bytes per pixel, reused for every row; argb must hold width * height pixels.
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    // libpng reports errors by jumping back here; the structs are freed and false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            // The top byte holds alpha but goes last: 0x80FF0000 becomes the bytes FF 00 00 80.
            row[x * 4 + 0] = (p >> 16) & 0xFF;
            row[x * 4 + 1] = (p >> 8) & 0xFF;
            row[x * 4 + 2] = p & 0xFF;
            row[x * 4 + 3] = (p >> 24) & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
