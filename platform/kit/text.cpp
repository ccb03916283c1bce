// Text in the default font: cp932 characters, monochrome glyphs, the pen moved
// by each glyph's advance plus the character spacing.
#include "platform/kit/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kit/cp932.h"
#include "platform/kit/font.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/raster.h"

namespace kit {
namespace {

constexpr int kDefaultSize = 16;
constexpr int kDefaultThickness = 4;

// The settings every text call reads through Font(); ReleaseFont puts back these defaults, so a
// later start begins at size 16, thickness 4 and spacing 0.
struct FontSettings {
    int size = kDefaultSize;
    int thickness = kDefaultThickness;  // kept; glyphs are drawn as the face gives them
    int spacing = 0;
};

FontSettings& Font() {
    static FontSettings settings;
    return settings;
}

// The face of the first text when no face was selected: the default face.
bool EnsureFace() {
    // Selects the default face only when no face is selected yet. A failure is printed once per
    // process, since reported is never reset, and each later call just returns false.
    detail::FontEngine& engine = detail::FontEngine::Get();
    if (engine.HasFace()) return true;
    static bool reported = false;
    std::string error;
    if (engine.Select(detail::Kit().settings.defaultFaceUtf8, error)) return true;
    if (!reported) std::fprintf(stderr, "kit: no font for text: %s\n", error.c_str());
    reported = true;
    return false;
}

// Calls visit(glyph, penX) for each character of the first size bytes and
// returns the pen's end. In 64 bits: advances and a spacing near the int
// limits add up past them.
template <typename Visit>
int64_t Walk(const char* text, size_t size, Visit visit) {
    detail::FontEngine& engine = detail::FontEngine::Get();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const FontSettings& font = Font();
    int64_t pen = 0;
    size_t i = 0;
    while (i < size) {
        detail::Cp932Char c = detail::NextCp932Char(bytes + i, size - i);
        // A byte sequence that is not valid cp932 still takes a glyph, the engine's replacement
        // character, and the walk moves past it by c.bytes.
        const detail::Glyph& glyph = engine.GlyphOf(font.size, c.valid ? c.codePoint : engine.Replacement());
        visit(glyph, pen);
        // Spacing follows every glyph, the last included. Example: three glyphs of advance 8 with
        // spacing 2 sit at pens 0, 10 and 20, and the walk returns 30.
        pen += int64_t{glyph.advance} + font.spacing;
        i += static_cast<size_t>(c.bytes);
    }
    return pen;
}

}  // namespace

namespace detail {

void PrepareDefaultFace() {
    const std::string& face = Kit().settings.defaultFaceUtf8;
    // With no name set, nothing is prepared ahead, and EnsureFace selects at the first text.
    if (!face.empty()) FontEngine::PrepareInBackground(face);
}

void FinishDefaultFace() {
    FontEngine::FinishPreparation();
}

void ReleaseFont() {
    FontEngine::ReleaseFaces();
    Font() = FontSettings{};
}

}  // namespace detail

void SetDefaultFontFace(const char* face) {
    // A null face clears the name, so no default face is prepared or selected later.
    detail::Kit().settings.defaultFaceUtf8 = face != nullptr ? detail::Cp932ToUtf8(face) : std::string();
}

void SetFontSize(int size) {
    Font().size = size;
}
void SetFontThickness(int thickness) {
    Font().thickness = thickness;
}
void SetFontSpacing(int spacing) {
    Font().spacing = spacing;
}

int SetFontFace(const char* face) {
    if (face == nullptr) return -1;
    std::string error;
    // Prints the reason on each failure and returns -1, as does a null face.
    if (!detail::FontEngine::Get().Select(detail::Cp932ToUtf8(face), error)) {
        std::fprintf(stderr, "kit: cannot use font: %s\n", error.c_str());
        return -1;
    }
    return 0;
}

int DrawText(int x, int y, const char* text, int color) {
    if (!detail::Kit().initialized || text == nullptr || !EnsureFace()) return -1;
    detail::Image& target = detail::DrawTarget();
    // y is the top of the line and glyph.top counts up from the baseline. Example: y 10 and
    // ascender 14 give baseline 24, so a glyph with top 12 starts at row 12.
    const int64_t baseline = int64_t{y} + detail::FontEngine::Get().Ascender(Font().size);
    const uint32_t rgb = static_cast<uint32_t>(color) & 0xFFFFFFu;
    Walk(text, std::strlen(text), [&](const detail::Glyph& glyph, int64_t pen) {
        const int64_t left = int64_t{x} + pen + glyph.left, top = int64_t{baseline} - glyph.top;
        if (left >= target.width || top >= target.height || left + glyph.width <= 0 ||
            top + glyph.rows <= 0) {
            return;
        }
        // Screen targets store the plain colour; other targets also get the 0xFF top byte.
        const uint32_t pixel = target.kind == detail::PixelKind::Screen ? rgb : 0xFF000000u | rgb;
        for (const detail::Glyph::Run& run : glyph.runs) {
            const int64_t py = top + run.row;
            if (py < 0 || py >= target.height) continue;
            // Each run is clipped to the target's columns; from >= to means the whole run lies
            // outside it.
            const int64_t from = std::max<int64_t>(left + run.start, 0);
            const int64_t to = std::min<int64_t>(left + run.start + run.length, target.width);
            if (from >= to) continue;
            uint32_t* out = &target.At(static_cast<int>(from), static_cast<int>(py));
            std::fill(out, out + (to - from), pixel);
        }
    });
    return 0;
}

int TextWidth(const char* text, int length) {
    // Null text or a non-positive length gives 0 without needing a face.
    if (text == nullptr || length <= 0) return 0;
    if (!EnsureFace()) return -1;
    const int64_t width =
        Walk(text, strnlen(text, static_cast<size_t>(length)), [](const detail::Glyph&, int64_t) {});
    // A negative spacing can leave the pen below zero, and large advances can pass INT_MAX, so the
    // width is clamped to [0, INT_MAX].
    return static_cast<int>(std::clamp<int64_t>(width, 0, INT_MAX));
}

}  // namespace kit
