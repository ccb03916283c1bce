#include "platform/kit/raster.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kit::detail {
namespace {

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t SourceAlpha(const Image& src, uint32_t pixel) {
    return src.kind == PixelKind::Alpha ? Channel(pixel, 24) : 255u;
}

uint32_t Tint(uint32_t pixel, Brightness bright) {
    uint32_t r = Channel(pixel, 16) * static_cast<uint32_t>(bright.red) / 255u;
    uint32_t g = Channel(pixel, 8) * static_cast<uint32_t>(bright.green) / 255u;
    uint32_t b = Channel(pixel, 0) * static_cast<uint32_t>(bright.blue) / 255u;
    return Pack(0, r, g, b);
}

// Stores an opaque colour (rgb in the low 24 bits) in the destination's form.
uint32_t AsOpaque(const Image& dst, uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    return dst.kind == PixelKind::Screen ? rgb : (0xFF000000u | rgb);
}

uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) {
    return (s * a + d * (255u - a) + 127u) / 255u;
}

// rgb: the tinted source colour; alpha: its coverage 0..255.
void Put(Image& dst, uint32_t& out, uint32_t rgb, uint32_t alpha, bool blend) {
    if (!blend) {
        out = dst.kind == PixelKind::Alpha ? ((alpha << 24) | rgb) : AsOpaque(dst, rgb);
        return;
    }
    if (alpha == 0) return;
    if (alpha == 255) {
        out = AsOpaque(dst, rgb);
        return;
    }
    uint32_t r = Channel(rgb, 16), g = Channel(rgb, 8), b = Channel(rgb, 0);
    if (dst.kind != PixelKind::Alpha) {
        uint32_t mixed = Pack(0, Mix(r, Channel(out, 16), alpha), Mix(g, Channel(out, 8), alpha),
                              Mix(b, Channel(out, 0), alpha));
        out = AsOpaque(dst, mixed);
        return;
    }
    // Source over a destination that has its own coverage.
    uint32_t da = Channel(out, 24);
    uint32_t rest = da * (255u - alpha);  // destination weight, scaled by 255
    uint32_t outA255 = alpha * 255u + rest;
    if (outA255 == 0) {
        out = 0;
        return;
    }
    auto over = [&](uint32_t s, uint32_t d) { return (s * alpha * 255u + d * rest + outA255 / 2) / outA255; };
    out = Pack((outA255 + 127u) / 255u, over(r, Channel(out, 16)), over(g, Channel(out, 8)),
               over(b, Channel(out, 0)));
}

// The back screen drawn at full brightness is nearly every draw of a frame;
// it goes through whole blocks of a fixed size, which the compiler turns into
// vector code, and gives exactly what Put gives. out and in never overlap: an
// image is never drawn onto itself.
constexpr int kBlock = 8;

void CopyColours(uint32_t* __restrict out, const uint32_t* __restrict in, int count) {
    int i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (int k = 0; k < kBlock; ++k) out[i + k] = in[i + k] & 0xFFFFFFu;
    }
    for (; i < count; ++i) out[i] = in[i] & 0xFFFFFFu;
}

void FillColour(uint32_t* __restrict out, uint32_t rgb, int count) {
    int i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (int k = 0; k < kBlock; ++k) out[i + k] = rgb;
    }
    for (; i < count; ++i) out[i] = rgb;
}

void BlendPixels(Image& dst, uint32_t* __restrict out, const uint32_t* __restrict in, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t alpha = in[i] >> 24;
        if (alpha == 255) {
            out[i] = in[i] & 0xFFFFFFu;
        } else if (alpha != 0) {
            Put(dst, out[i], in[i] & 0xFFFFFFu, alpha, true);
        }
    }
}

void BlendColours(Image& dst, uint32_t* __restrict out, const uint32_t* __restrict in, int count) {
    int i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        uint32_t partial = 0;
        for (int k = 0; k < kBlock; ++k) {
            const uint32_t alpha = in[i + k] >> 24;
            partial |= static_cast<uint32_t>(alpha != 0) & static_cast<uint32_t>(alpha != 255);
        }
        if (partial != 0) {
            BlendPixels(dst, out + i, in + i, kBlock);
            continue;
        }
        // Only clear and fully covering pixels: a choice between the two.
        for (int k = 0; k < kBlock; ++k)
            out[i + k] = (in[i + k] >> 24) != 0 ? in[i + k] & 0xFFFFFFu : out[i + k];
    }
    BlendPixels(dst, out + i, in + i, count - i);
}

// count source pixels in drawn onto out.
void PutRow(Image& dst, uint32_t* __restrict out, const uint32_t* __restrict in, int count, const Image& src,
            bool blend, Brightness bright) {
    const bool full = bright.red == 255 && bright.green == 255 && bright.blue == 255;
    if (full && dst.kind == PixelKind::Screen) {
        if (!blend || src.kind != PixelKind::Alpha) {
            CopyColours(out, in, count);
        } else {
            BlendColours(dst, out, in, count);
        }
        return;
    }
    for (int i = 0; i < count; ++i) Put(dst, out[i], Tint(in[i], bright), SourceAlpha(src, in[i]), blend);
}

}  // namespace

void Plot(Image& dst, int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height) return;
    dst.At(x, y) = AsOpaque(dst, rgb);
}

// Clipping works in 64 bits throughout: a position near either int limit plus
// or minus a size does not fit an int.
void Blit(Image& dst, const Image& src, int x, int y, bool blend, Brightness bright) {
    const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(dst.width, int64_t{x} + src.width);
    const int64_t y1 = std::min<int64_t>(dst.height, int64_t{y} + src.height);
    if (x0 >= x1) return;
    for (int64_t dy = y0; dy < y1; ++dy) {
        const uint32_t* row =
            src.pixels.data() + static_cast<size_t>(dy - y) * src.width + static_cast<size_t>(x0 - x);
        PutRow(dst, &dst.At(static_cast<int>(x0), static_cast<int>(dy)), row, static_cast<int>(x1 - x0), src,
               blend, bright);
    }
}

void BlitStretched(Image& dst, const Image& src, int x1, int y1, int x2, int y2, bool blend,
                   Brightness bright) {
    if (x2 <= x1 || y2 <= y1 || src.width <= 0 || src.height <= 0) return;
    const int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
    int cx0 = std::max(0, x1), cy0 = std::max(0, y1);
    int cx1 = std::min(dst.width, x2), cy1 = std::min(dst.height, y2);
    if (cx0 >= cx1) return;
    // The source column of each destination column, worked out once per draw;
    // each row's source pixels are gathered, then drawn as a plain row.
    const size_t span = static_cast<size_t>(cx1 - cx0);
    std::vector<int> columns(span);
    std::vector<uint32_t> gathered(span);
    for (int dx = cx0; dx < cx1; ++dx)
        columns[dx - cx0] = static_cast<int>(((dx - int64_t{x1}) * 2 + 1) * src.width / (2 * w));
    for (int dy = cy0; dy < cy1; ++dy) {
        int sy = static_cast<int>(((dy - int64_t{y1}) * 2 + 1) * src.height / (2 * h));
        const uint32_t* row = src.pixels.data() + static_cast<size_t>(sy) * src.width;
        for (size_t i = 0; i < span; ++i) gathered[i] = row[columns[i]];
        PutRow(dst, &dst.At(cx0, dy), gathered.data(), static_cast<int>(span), src, blend, bright);
    }
}

void BlitPrestretched(Image& dst, const Image& src, const StretchedImage& scaled, int x1, int y1, bool blend,
                      Brightness bright) {
    const int cx0 = std::max(0, x1), cy0 = std::max(0, y1);
    const int cx1 = static_cast<int>(std::min<int64_t>(dst.width, int64_t{x1} + scaled.width));
    const int cy1 = static_cast<int>(std::min<int64_t>(dst.height, int64_t{y1} + scaled.height));
    if (cx0 >= cx1) return;
    const bool full = bright.red == 255 && bright.green == 255 && bright.blue == 255;
    const int count = cx1 - cx0;
    for (int dy = cy0; dy < cy1; ++dy) {
        const size_t sy = static_cast<size_t>(dy - int64_t{y1});
        const uint32_t* row =
            scaled.pixels.data() + sy * scaled.width + static_cast<size_t>(cx0 - int64_t{x1});
        uint32_t* out = &dst.At(cx0, dy);
        // A window background's rows are each one colour: filled, not copied.
        if (scaled.uniform[sy] != 0 && full && dst.kind == PixelKind::Screen &&
            (!blend || src.kind != PixelKind::Alpha || row[0] >> 24 == 255)) {
            FillColour(out, row[0] & 0xFFFFFFu, count);
            continue;
        }
        PutRow(dst, out, row, count, src, blend, bright);
    }
}

void BlitRuns(Image& dst, const Image& src, const RowRuns& runs, int x, int y, Brightness bright) {
    const int y0 = std::max(0, y),
              y1 = static_cast<int>(std::min<int64_t>(dst.height, int64_t{y} + src.height));
    const int64_t left = std::max<int64_t>(0, -int64_t{x});
    const int64_t right = std::min<int64_t>(src.width, int64_t{dst.width} - x);  // source columns shown
    if (left >= right) return;
    const bool screenAtFull =
        dst.kind == PixelKind::Screen && bright.red == 255 && bright.green == 255 && bright.blue == 255;
    const CoverageRun* all = runs.runs.data();
    for (int dy = y0; dy < y1; ++dy) {
        const size_t sy = static_cast<size_t>(dy - int64_t{y});
        const uint32_t* in = src.pixels.data() + sy * src.width;
        // Source column c lands at x + c, which is on the row for every c from left on.
        uint32_t* outRow = dst.pixels.data() + static_cast<size_t>(dy) * dst.width;
        for (const CoverageRun* run = all + runs.rowStart[sy]; run != all + runs.rowStart[sy + 1]; ++run) {
            const int64_t from = std::max<int64_t>(run->start, left);
            const int64_t to = std::min<int64_t>(int64_t{run->start} + run->length, right);
            if (from >= to) continue;
            const int count = static_cast<int>(to - from);
            uint32_t* out = outRow + (x + from);
            if (!screenAtFull) {
                // Fully covering pixels blend as a copy does.
                PutRow(dst, out, in + from, count, src, !run->opaque, bright);
            } else if (run->opaque) {
                CopyColours(out, in + from, count);
            } else {
                BlendPixels(dst, out, in + from, count);
            }
        }
    }
}

void Line(Image& dst, int x1, int y1, int x2, int y2, uint32_t rgb, int thickness) {
    if (thickness < 1) thickness = 1;
    const int64_t lo = -(thickness / 2), hi = lo + thickness - 1;
    const int64_t adx = std::llabs(int64_t{x2} - x1), ady = std::llabs(int64_t{y2} - y1);
    const bool xMajor = adx >= ady;
    // Walk the major axis; the minor coordinate after i steps is what a
    // Bresenham walk starting with half a step of error reaches.
    const int64_t major0 = xMajor ? x1 : y1, minor0 = xMajor ? y1 : x1;
    const int64_t majorStep = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
    const int64_t minorStep = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    const int64_t steps = xMajor ? adx : ady, rise = xMajor ? ady : adx, half = steps / 2;
    const int64_t majorSize = xMajor ? dst.width : dst.height;
    const int64_t minorSize = xMajor ? dst.height : dst.width;
    // Only the steps whose major coordinate lies on the destination (end point excluded).
    int64_t first = majorStep > 0 ? -major0 : major0 - (majorSize - 1);
    int64_t last = majorStep > 0 ? majorSize - 1 - major0 : major0;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    if (rise == 0 && first <= last) {
        // Along an axis (every window background is thirty of these): the
        // same pixels as the walk below, a rectangle at a time.
        const int64_t a = major0 + majorStep * first, b = major0 + majorStep * last;
        const int64_t from = std::max<int64_t>(minor0 + lo, 0),
                      to = std::min<int64_t>(minor0 + hi, minorSize - 1);
        const int64_t lowMajor = std::min(a, b), highMajor = std::max(a, b);
        const uint32_t pixel = AsOpaque(dst, rgb);
        for (int64_t m = from; m <= to; ++m) {
            for (int64_t major = lowMajor; major <= highMajor; ++major) {
                if (xMajor) {
                    dst.At(static_cast<int>(major), static_cast<int>(m)) = pixel;
                } else {
                    dst.At(static_cast<int>(m), static_cast<int>(major)) = pixel;
                }
            }
        }
        return;
    }
    for (int64_t i = first; i <= last; ++i) {
        // 128-bit: i and rise each reach 2^32 for coordinates at the int limits.
        const __int128 climb = static_cast<__int128>(i) * rise;
        int64_t k = climb <= half ? 0 : static_cast<int64_t>((climb - half + steps - 1) / steps);
        int64_t major = major0 + majorStep * i, minor = minor0 + minorStep * k;
        // Only the widening that lies on the destination: a thickness can be
        // far wider than any screen.
        const int64_t from = std::max<int64_t>(minor + lo, 0),
                      to = std::min<int64_t>(minor + hi, minorSize - 1);
        for (int64_t m = from; m <= to; ++m) {
            if (xMajor) {
                Plot(dst, static_cast<int>(major), static_cast<int>(m), rgb);
            } else {
                Plot(dst, static_cast<int>(m), static_cast<int>(major), rgb);
            }
        }
    }
}

}  // namespace kit::detail
