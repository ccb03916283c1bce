/*
 * Reads and writes PNG files with libpng's simplified png_image interface, holding pixels as
 * 32-bit words in BGRA byte order. Reading loads the whole file into memory under a size cap,
 * checks the header's size against fixed limits before any pixel buffer is allocated, then decodes
 * straight into a new image. Writing copies the pixels, makes them fully opaque unless the image
 * keeps alpha, and hands them to libpng.
 */
#include "platform/kit/png_io.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/file_read.h"

namespace kit::detail {
namespace {

static_assert(std::endian::native == std::endian::little,
              "BGRA bytes are read as 0xAARRGGBB words on little-endian hosts only");

// Pictures of this game are small (the largest file is 19 KB, a whole 320 x
// 240 screen); anything bigger is a broken or hostile file.
constexpr png_uint_32 kMaxSide = 16384;
// 2^24 pixels: 4096 x 4096 is exactly at the limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;
constexpr uint64_t kMaxFileBytes = uint64_t{16} << 20;

struct ImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

}  // namespace

bool ReadPng(const std::string& path, Image& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Frees libpng's state on every return below, including after a failed begin_read.
    std::unique_ptr<png_image, ImageFree> guard(&png);
    std::vector<unsigned char> file;
    if (!ReadRegularFile(path, kMaxFileBytes, file, error)) return false;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        error = png.message;
        return false;
    }
    // The pixel cap also catches sides within kMaxSide: 16384 x 16384 is 2^28 pixels and is
    // refused.
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
        uint64_t{png.width} * png.height > kMaxPixels) {
        error = "picture size " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                " is out of range";
        return false;
    }
    // Read before format is overwritten on the next line.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_BGRA;
    Image decoded;
    decoded.width = static_cast<int>(png.width);
    decoded.height = static_cast<int>(png.height);
    decoded.kind = alpha ? PixelKind::Alpha : PixelKind::Opaque;
    decoded.pixels.resize(static_cast<size_t>(png.width) * png.height);
    // A stride of 0 means rows packed at width pixels with no padding.
    if (!png_image_finish_read(&png, nullptr, decoded.pixels.data(), 0, nullptr)) {
        error = png.message;
        return false;
    }
    // image is left untouched on every failure.
    image = std::move(decoded);
    return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    std::vector<uint32_t> rgba(image.pixels);
    if (image.kind != PixelKind::Alpha) {
        // Screen and opaque images may hold anything in the top byte (screen pixels keep it zero);
        // forcing it to 0xFF keeps them from being written as transparent.
        for (uint32_t& p : rgba) p |= 0xFF000000u;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        error = png.message;
        // Releases libpng's state after a failed write.
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace kit::detail
