// The public image and drawing calls: handle checks around the raster rules.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/png_io.h"
#include "platform/kit/raster.h"

namespace kit {
namespace {

using detail::Image;
using detail::Kit;

// Null before Init or after Shutdown, so every call that starts here does nothing then.
Image* Live(int handle) {
    return Kit().initialized ? Kit().images.Find(handle) : nullptr;
}

void ReportLoadFailure(const char* path, const std::string& reason) {
    std::fprintf(stderr, "kit: cannot load image %s: %s\n", path, reason.c_str());
}

int ClampChannel(int value) {
    return std::clamp(value, 0, 255);
}

}  // namespace

namespace detail {

// Falls back to the back screen when the selected image has been deleted, and stores that choice
// so later calls skip the lookup.
Image& DrawTarget() {
    State& kit = Kit();
    if (kit.drawTarget != kBackScreen) {
        if (Image* image = kit.images.Find(kit.drawTarget)) {
            ++image->version;  // every caller writes to it
            return *image;
        }
        kit.drawTarget = kBackScreen;
    }
    return kit.backScreen;
}

}  // namespace detail

// Each channel is clamped before shifting, e.g. MakeColor(300, -5, 16) gives 0xFF0010.
int MakeColor(int red, int green, int blue) {
    return (ClampChannel(red) << 16) | (ClampChannel(green) << 8) | ClampChannel(blue);
}

int LoadImage(const char* path) {
    if (!Kit().initialized || path == nullptr) return -1;
    Image image;
    std::string error;
    if (!detail::ReadPng(path, image, error)) {
        ReportLoadFailure(path, error);
        return -1;
    }
    return Kit().images.Add(std::move(image));
}

int LoadTiledImage(const char* path, int count, int xCount, int yCount, int tileWidth, int tileHeight,
                   int* handles) {
    if (!Kit().initialized || path == nullptr || handles == nullptr) return -1;
    // The 64-bit product keeps xCount * yCount from overflowing; 7 tiles on a 2 x 3 grid are
    // refused because only 6 fit.
    if (count <= 0 || xCount <= 0 || yCount <= 0 || tileWidth <= 0 || tileHeight <= 0 ||
        int64_t{xCount} * yCount < count) {
        std::fprintf(stderr, "kit: cannot cut %s into %d tiles of %d x %d, %d across and %d down\n", path,
                     count, tileWidth, tileHeight, xCount, yCount);
        return -1;
    }
    Image sheet;
    std::string error;
    if (!detail::ReadPng(path, sheet, error)) {
        ReportLoadFailure(path, error);
        return -1;
    }
    // The sheet must hold the whole grid, not just the first count tiles, and all checks come
    // before any handle is written.
    if (int64_t{xCount} * tileWidth > sheet.width || int64_t{yCount} * tileHeight > sheet.height) {
        ReportLoadFailure(path, "a picture of " + std::to_string(sheet.width) + " x " +
                                    std::to_string(sheet.height) + " is too small for " +
                                    std::to_string(xCount) + " x " + std::to_string(yCount) + " tiles of " +
                                    std::to_string(tileWidth) + " x " + std::to_string(tileHeight));
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        Image tile;
        tile.width = tileWidth;
        tile.height = tileHeight;
        tile.kind = sheet.kind;
        tile.pixels.resize(static_cast<size_t>(tileWidth) * tileHeight);
        // Tile i lies at column i % xCount and row i / xCount; with 4 across, tile 5 starts one
        // tile right and one tile down.
        const int left = (i % xCount) * tileWidth, top = (i / xCount) * tileHeight;
        for (int y = 0; y < tileHeight; ++y) {
            const uint32_t* row = &sheet.At(left, top + y);
            std::copy(row, row + tileWidth, &tile.At(0, y));
        }
        // Each tile gets its own handle, so deleting one leaves the others and the sheet is freed
        // when this call returns.
        handles[i] = Kit().images.Add(std::move(tile));
    }
    return 0;
}

int MakeImage(int width, int height, bool withAlpha) {
    // Each side is limited to 16384, which keeps width * height within int range.
    if (!Kit().initialized || width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
    Image image;
    image.width = width;
    image.height = height;
    image.kind = withAlpha ? detail::PixelKind::Alpha : detail::PixelKind::Opaque;
    image.drawTarget = true;
    // Opaque images start as opaque black, alpha images as fully transparent black.
    image.pixels.assign(static_cast<size_t>(width) * height, withAlpha ? 0u : 0xFF000000u);
    return Kit().images.Add(std::move(image));
}

int GetImageSize(int handle, int* width, int* height) {
    const Image* image = Live(handle);
    if (image == nullptr) return -1;
    if (width != nullptr) *width = image->width;
    if (height != nullptr) *height = image->height;
    return 0;
}

int SetDrawTarget(int handle) {
    if (!Kit().initialized) return -1;
    // The back screen is always accepted; images from LoadImage or LoadTiledImage are refused
    // because drawTarget stays false for them.
    if (handle != kBackScreen) {
        const Image* image = Live(handle);
        if (image == nullptr || !image->drawTarget) return -1;
    }
    Kit().drawTarget = handle;
    return 0;
}

int DrawImage(int x, int y, int handle, bool transparent) {
    const Image* image = Live(handle);
    if (image == nullptr) return -1;
    Image& target = detail::DrawTarget();
    // An image cannot be drawn onto itself.
    if (&target == image) return -1;
    // Only transparent draws of alpha images use the cached runs; when the cache gives none, the
    // plain Blit below draws instead.
    if (transparent && image->kind == detail::PixelKind::Alpha) {
        if (const detail::RowRuns* runs = Kit().drawCache.Runs(handle, *image)) {
            detail::BlitRuns(target, *image, *runs, x, y, Kit().brightness);
            return 0;
        }
    }
    detail::Blit(target, *image, x, y, transparent, Kit().brightness);
    return 0;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    const Image* image = Live(handle);
    if (image == nullptr) return -1;
    Image& target = detail::DrawTarget();
    if (&target == image) return -1;
    // The sizes are taken in 64 bits so x2 - x1 cannot overflow; empty, inverted or oversized
    // rectangles skip the cache and go to BlitStretched.
    const int64_t width = int64_t{x2} - x1, height = int64_t{y2} - y1;
    if (width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX) {
        if (const detail::StretchedImage* scaled = Kit().drawCache.Stretched(
                handle, *image, static_cast<int>(width), static_cast<int>(height))) {
            detail::BlitPrestretched(target, *image, *scaled, x1, y1, transparent, Kit().brightness);
            return 0;
        }
    }
    detail::BlitStretched(target, *image, x1, y1, x2, y2, transparent, Kit().brightness);
    return 0;
}

int DrawLine(int x1, int y1, int x2, int y2, int color, int thickness) {
    if (!Kit().initialized) return -1;
    // Only the low 24 bits are kept, so -1 draws as 0xFFFFFF.
    detail::Line(detail::DrawTarget(), x1, y1, x2, y2, static_cast<uint32_t>(color) & 0xFFFFFFu, thickness);
    return 0;
}

int SetDrawBrightness(int red, int green, int blue) {
    // Needs no Init; Init and Shutdown reset the brightness to its default.
    Kit().brightness = {ClampChannel(red), ClampChannel(green), ClampChannel(blue)};
    return 0;
}

int DeleteImage(int handle) {
    if (!Kit().initialized) return -1;
    if (!Kit().images.Remove(handle)) return -1;
    // The cached runs and stretched copies for this handle are dropped along with the image.
    Kit().drawCache.Forget(handle);
    // Deleting the selected target sends later drawing back to the back screen.
    if (Kit().drawTarget == handle) Kit().drawTarget = kBackScreen;
    return 0;
}

}  // namespace kit
