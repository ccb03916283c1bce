// Software drawing onto an Image: the pixel rules behind the public drawing
// calls. Everything clips to the destination; nothing here fails.
#pragma once

#include <cstdint>

#include "platform/kit/draw_cache.h"
#include "platform/kit/image.h"

namespace kit::detail {

// Per-channel multipliers (0 to 255) applied to source pixels of image draws.
struct Brightness {
    int red = 255;
    int green = 255;
    int blue = 255;
};

// Top-left of src at (x, y). blend: composite by src's alpha (an image without
// alpha is opaque); otherwise the pixels are copied, alpha included when the
// destination keeps alpha.
void Blit(Image& dst, const Image& src, int x, int y, bool blend, Brightness bright);

// src scaled nearest-neighbour into [x1, x2) x [y1, y2), sampling each
// destination pixel's centre. An empty or inverted rectangle draws nothing.
void BlitStretched(Image& dst, const Image& src, int x1, int y1, int x2, int y2, bool blend,
                   Brightness bright);

// BlitStretched into scaled's size at (x1, y1), from src already stretched to
// it (DrawCache): the same pixels.
void BlitPrestretched(Image& dst, const Image& src, const StretchedImage& scaled, int x1, int y1, bool blend,
                      Brightness bright);

// Blit with blend from src's runs (DrawCache): the same pixels, clear ones
// never read.
void BlitRuns(Image& dst, const Image& src, const RowRuns& runs, int x, int y, Brightness bright);

// Opaque line from (x1, y1) towards (x2, y2), the end point excluded. Each
// point of the line is widened across its minor axis to thickness pixels,
// covering offsets -thickness/2 to -thickness/2 + thickness - 1.
void Line(Image& dst, int x1, int y1, int x2, int y2, uint32_t rgb, int thickness);

// One opaque pixel; outside the destination does nothing.
void Plot(Image& dst, int x, int y, uint32_t rgb);

}  // namespace kit::detail
