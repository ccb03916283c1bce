// What repeated draws of one image reuse: the image already stretched to a
// destination size, and the runs of each row that are not clear. A battle
// screen draws the same images the same way every frame, so these are built
// once and drawn from many times, with exactly the pixels of a direct draw.
//
// An entry is built at the second draw of its kind (a one-off draw costs no
// more than before) and is checked against the image's version at each use,
// so drawing into the image makes it stale. The owner drops an image's
// entries when the image is deleted (handles are never reused) and all of
// them at shut-down. The whole cache stays under kMaxBytes; the entries used
// least recently go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/kit/image.h"

namespace kit::detail {

// Source pixels in the source's own form, width x height.
struct StretchedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> uniform;  // per row: 1 when all its pixels are equal
};

// Pixels [start, start + length) of a row, none of them clear; opaque: all
// fully covering.
struct CoverageRun {
    int start;
    int length;
    bool opaque;
};

struct RowRuns {
    std::vector<CoverageRun> runs;
    std::vector<uint32_t> rowStart;  // height + 1 indexes into runs
};

class DrawCache {
public:
    static constexpr size_t kMaxBytes = size_t{8} << 20;
    static constexpr size_t kMaxEntryBytes = size_t{2} << 20;

    // source stretched to width x height, or null when the draw should go
    // directly (first draw of this size, or too large to keep).
    const StretchedImage* Stretched(int handle, const Image& source, int width, int height);
    // The runs of an image with alpha, or null as above.
    const RowRuns* Runs(int handle, const Image& source);

    void Forget(int handle);
    void Clear();

    size_t Bytes() const { return bytes_; }
    // Entries that hold built data.
    int BuiltEntries() const;

private:
    struct Key {
        int handle;
        int width;  // -1 for the runs of the image
        int height;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            uint64_t h = static_cast<uint32_t>(key.handle);
            h = h * 0x9E3779B97F4A7C15u ^ static_cast<uint32_t>(key.width);
            h = h * 0x9E3779B97F4A7C15u ^ static_cast<uint32_t>(key.height);
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    struct Entry {
        uint64_t version = 0;
        uint64_t lastUse = 0;
        int uses = 0;
        bool built = false;
        size_t bytes = 0;
        StretchedImage stretched;
        RowRuns runs;
    };

    // The entry for key at source's version, counting this use; null when
    // nothing should be built yet.
    Entry* Use(const Key& key, const Image& source);
    // Makes room for an entry of size bytes, sparing keep.
    void Reserve(size_t size, const Entry* keep);
    void Account(Entry& entry, size_t size);

    // Found once per draw: hashed, not ordered.
    std::unordered_map<Key, Entry, KeyHash> entries_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
};

}  // namespace kit::detail
