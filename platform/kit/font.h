// Monochrome glyphs of one face (FreeType), found by family name through
// fontconfig with the kit's aliases for the Japanese gothic the programs name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit::detail {

struct Glyph {
    int width = 0;
    int rows = 0;
    int left = 0;               // from the pen position to the bitmap's left column
    int top = 0;                // from the baseline up to the bitmap's top row
    int advance = 0;            // whole pixels to the next pen position
    std::vector<uint8_t> bits;  // rows x width, 1 = ink
    // The same ink as horizontal runs, row by row: what drawing walks.
    struct Run {
        int row;
        int start;
        int length;
    };
    std::vector<Run> runs;

    bool Ink(int x, int y) const { return bits[static_cast<size_t>(y) * width + x] != 0; }
};

class FontEngine {
public:
    // The engine; waits for a preparation still running.
    static FontEngine& Get();
    // Loads fontconfig's configuration and opens the face for the family on
    // a thread of its own, so that the first text or face selection finds
    // them ready. One at a time; failures are left for Select to report.
    static void PrepareInBackground(const std::string& familyUtf8);
    static void FinishPreparation();
    // Waits for a preparation and closes every face, selected or prepared;
    // the next text or selection opens one again. Does not start the engine.
    static void ReleaseFaces();
    // The engine, once something has started it, else null (it is not
    // started for the asking); waits for a preparation still running.
    static const FontEngine* IfStarted();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // Switches to the face that fontconfig gives for the family (UTF-8; empty:
    // fontconfig's choice for Japanese). The face must have Japanese glyphs;
    // otherwise the current face stays and error says why.
    bool Select(const std::string& familyUtf8, std::string& error);
    bool HasFace() const { return face_ != nullptr; }
    const std::string& FacePath() const { return facePath_; }
    // The family the current face was selected by.
    const std::string& Family() const { return family_; }
    // Whether the current face was the one opened ahead by a preparation.
    bool OpenedAhead() const { return openedAhead_; }

    // size: the em height in pixels.
    int Ascender(int size);
    const Glyph& GlyphOf(int size, char32_t codePoint);
    // What invalid text is drawn as.
    char32_t Replacement() const { return replacement_; }

private:
    FontEngine();
    static FontEngine& Instance();
    void Prepare(const std::string& familyUtf8);
    // The face fontconfig gives for the family, if it has Japanese glyphs.
    bool Open(const std::string& familyUtf8, void*& face, std::string& path, std::string& error);
    struct SizeCache {
        int ascender = 0;
        std::unordered_map<char32_t, Glyph> glyphs;
    };
    SizeCache& Cache(int size);
    bool SetSize(int size);
    void CloseFaces();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    void* face_ = nullptr;  // FT_Face; FreeType types stay in font.cpp
    std::string facePath_;
    std::string family_;
    bool openedAhead_ = false;
    char32_t replacement_ = U'?';
    std::map<int, SizeCache> caches_;
};

}  // namespace kit::detail
