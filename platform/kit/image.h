// In-memory pixel buffers of the kit: the back screen and every image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kit::detail {

// How a buffer's top byte is to be read and written.
enum class PixelKind {
    Screen,  // 0x00RRGGBB: the back screen; the top byte is always 0
    Opaque,  // 0xFFRRGGBB: an image without alpha
    Alpha,   // 0xAARRGGBB, straight (not premultiplied) alpha
};

struct Image {
    int width = 0;
    int height = 0;
    PixelKind kind = PixelKind::Opaque;
    bool drawTarget = false;  // made by MakeImage; may be selected as the draw target
    // Counts the times the pixels were handed out for writing; what is derived
    // from them (the draw cache) is stale once this has moved on.
    uint64_t version = 0;
    std::vector<uint32_t> pixels;

    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Live images by handle. Handles only ever grow, also across Clear(), so a
// handle kept from an earlier session never names a later image; 0 is never
// given out (callers use it for "none").
class ImageTable {
public:
    int Add(Image image);
    Image* Find(int handle);
    bool Remove(int handle);
    void Clear() { images_.clear(); }
    int Count() const { return static_cast<int>(images_.size()); }

private:
    std::unordered_map<int, Image> images_;
    int next_ = 1;
};

}  // namespace kit::detail
