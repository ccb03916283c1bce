/*
 * Runs one process-wide FreeType and fontconfig engine for Japanese text. fontconfig is loaded
 * with aliases that map two family names to one face with Japanese glyphs; Open resolves a family
 * under language ja and rejects faces lacking such glyphs, and Select installs the face, possibly
 * one opened ahead on a background thread. Per-size caches then hold the ascender and each
 * character's one-bit bitmap with its ink runs. Prepare runs on that thread, so IfStarted, Get and
 * ReleaseFaces join it first.
 */
#include "platform/kit/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace kit::detail {
namespace {

// fontconfig alone maps these names to a Latin face without Japanese glyphs.
constexpr char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test qual="any" name="family"><string>ＭＳ ゴシック</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAGothic</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>MS Gothic</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAGothic</string></edit>
  </match>
</fontconfig>
)";

// Cache clamps every size into this range, so 0 shares the size-1 cache and 300 the size-256 one.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 256;

FT_Face AsFace(void* face) {
    return static_cast<FT_Face>(face);
}

// Requires a hiragana, a kanji and a katakana character; index 0 means no glyph.
bool HasJapanese(FT_Face face) {
    return FT_Get_Char_Index(face, U'あ') != 0 && FT_Get_Char_Index(face, U'勝') != 0 &&
           FT_Get_Char_Index(face, U'ア') != 0;
}

FontEngine* started = nullptr;  // set once, with the engine

// The preparation started by PrepareInBackground, until joined.
std::thread& Preparation() {
    // A std::thread destroyed while still joinable calls std::terminate, so this one is never
    // destroyed.
    static auto* preparation = new std::thread();  // never destroyed: joined by FinishPreparation
    return *preparation;
}

}  // namespace

struct FontEngine::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::string startError;
    // A face opened ahead of its Select, for that family.
    struct Prepared {
        std::string family;
        FT_Face face = nullptr;
        std::string path;
    } prepared;
};

FontEngine& FontEngine::Instance() {
    // Initialised once, even when first reached from the preparation thread; the chained
    // assignment also sets started.
    static FontEngine* engine = started = new FontEngine();  // used until process exit
    return *engine;
}

const FontEngine* FontEngine::IfStarted() {
    FinishPreparation();
    return started;
}

FontEngine& FontEngine::Get() {
    FinishPreparation();
    return Instance();
}

// Ignored while an earlier preparation is unjoined; the family is copied into the thread, whose
// Instance call may construct the engine there.
void FontEngine::PrepareInBackground(const std::string& familyUtf8) {
    if (Preparation().joinable()) return;
    Preparation() = std::thread([familyUtf8] { Instance().Prepare(familyUtf8); });
}

void FontEngine::FinishPreparation() {
    if (Preparation().joinable()) Preparation().join();
}

void FontEngine::ReleaseFaces() {
    FinishPreparation();
    if (started != nullptr) started->CloseFaces();
}

// Glyphs came from the face, so every size cache goes with it; the library and config stay for a
// later Select.
void FontEngine::CloseFaces() {
    if (impl_->prepared.face != nullptr) FT_Done_Face(impl_->prepared.face);
    impl_->prepared = {};
    if (face_ != nullptr) FT_Done_Face(AsFace(face_));
    face_ = nullptr;
    facePath_.clear();
    family_.clear();
    openedAhead_ = false;
    caches_.clear();
}

void FontEngine::Prepare(const std::string& familyUtf8) {
    if (!impl_->startError.empty() || impl_->prepared.face != nullptr || HasFace()) return;
    std::string path, error;
    void* face = nullptr;
    if (!Open(familyUtf8, face, path, error)) return;  // Select tries again and says why
    impl_->prepared = {familyUtf8, AsFace(face), path};
}

FontEngine::FontEngine() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        impl_->startError = "FreeType could not be started";
        return;
    }
    impl_->config = FcInitLoadConfigAndFonts();
    if (impl_->config == nullptr) {
        impl_->startError = "fontconfig could not load its configuration";
        return;
    }
    if (!FcConfigParseAndLoadFromMemory(impl_->config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue)) {
        impl_->startError = "fontconfig rejected the kit's font aliases";
    }
}

FontEngine::~FontEngine() {
    CloseFaces();
    if (impl_->config != nullptr) FcConfigDestroy(impl_->config);
    if (impl_->library != nullptr) FT_Done_FreeType(impl_->library);
}

// The pattern gets the family, when given, and language ja; substitution applies the aliases, then
// defaults are filled in before matching.
bool FontEngine::Open(const std::string& familyUtf8, void*& opened, std::string& path, std::string& error) {
    const std::string named = familyUtf8.empty() ? "fontconfig's Japanese default" : "\"" + familyUtf8 + "\"";
    FcPattern* pattern = FcPatternCreate();
    if (!familyUtf8.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(impl_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(impl_->config, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        if (match != nullptr) FcPatternDestroy(match);
        error = "fontconfig found no face for " + named;
        return false;
    }
    // Picks the face within a file holding several; stays 0 when absent.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // Copied before match is destroyed, since file points into it.
    path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);

    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, path.c_str(), index, &face) != 0) {
        error = "FreeType cannot open " + path + " (the face for " + named + ")";
        return false;
    }
    if (!HasJapanese(face)) {
        FT_Done_Face(face);
        error = path + " (the face for " + named + ") has no Japanese glyphs";
        return false;
    }
    opened = face;
    return true;
}

bool FontEngine::Select(const std::string& familyUtf8, std::string& error) {
    if (!impl_->startError.empty()) {
        error = impl_->startError;
        return false;
    }
    void* opened = nullptr;
    std::string path;
    // exchange empties prepared whatever happens, so a face opened ahead is adopted here only when
    // its family string matches exactly, and is freed otherwise.
    Impl::Prepared prepared = std::exchange(impl_->prepared, {});
    const bool ahead = prepared.face != nullptr && prepared.family == familyUtf8;
    if (ahead) {
        opened = prepared.face;
        path = prepared.path;
    } else {
        if (prepared.face != nullptr) FT_Done_Face(prepared.face);
        if (!Open(familyUtf8, opened, path, error)) return false;
    }
    FT_Face face = AsFace(opened);
    if (face_ != nullptr) FT_Done_Face(AsFace(face_));
    face_ = face;
    facePath_ = path;
    family_ = familyUtf8;
    openedAhead_ = ahead;
    caches_.clear();
    // The first of U+FFFD, U+25A1 and '?' that the face has a glyph for.
    replacement_ = FT_Get_Char_Index(face, U'\uFFFD') != 0   ? U'\uFFFD'
                   : FT_Get_Char_Index(face, U'\u25A1') != 0 ? U'\u25A1'
                                                             : U'?';
    return true;
}

bool FontEngine::SetSize(int size) {
    return face_ != nullptr && FT_Set_Pixel_Sizes(AsFace(face_), 0, static_cast<FT_UInt>(size)) == 0;
}

FontEngine::SizeCache& FontEngine::Cache(int size) {
    size = std::clamp(size, kMinSize, kMaxSize);
    auto it = caches_.find(size);
    if (it != caches_.end()) return it->second;
    SizeCache& cache = caches_[size];
    // 26.6 fixed point rounded up: 1000 (15.625 px) becomes (1000 + 63) >> 6 = 16. A failed size
    // leaves the default.
    if (SetSize(size)) cache.ascender = static_cast<int>((AsFace(face_)->size->metrics.ascender + 63) >> 6);
    return cache;
}

int FontEngine::Ascender(int size) {
    return Cache(size).ascender;
}

const Glyph& FontEngine::GlyphOf(int size, char32_t codePoint) {
    SizeCache& cache = Cache(size);
    auto it = cache.glyphs.find(codePoint);
    if (it != cache.glyphs.end()) return it->second;
    // Inserted before loading, so a glyph that fails to load stays cached empty and is not
    // retried.
    Glyph& glyph = cache.glyphs[codePoint];
    // The face holds one current size, which another size's Cache call may have changed.
    if (!SetSize(std::clamp(size, kMinSize, kMaxSize))) return glyph;
    FT_Face face = AsFace(face_);
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Rounded to nearest: 1000 (15.625 px) becomes (1000 + 32) >> 6 = 16.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.bits.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            // Mono bitmaps pack eight pixels per byte, high bit first: x = 10 reads byte 1 with
            // mask 0x80 >> 2 = 0x20; other modes are thresholded at 128.
            const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0
                                                                     : row[x] >= 128;
            glyph.bits[static_cast<size_t>(y) * glyph.width + x] = ink ? 1 : 0;
        }
        // Ink at x 2, 3 and 6 of row y gives runs {y,2,2} and {y,6,1}.
        for (int x = 0; x < glyph.width;) {
            if (!glyph.Ink(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < glyph.width && glyph.Ink(x, y)) ++x;
            glyph.runs.push_back({y, start, x - start});
        }
    }
    return glyph;
}

}  // namespace kit::detail
