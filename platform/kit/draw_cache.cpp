/*
 * Keeps, per image handle, a copy stretched to each destination size and, for alpha images, the
 * non-clear runs of each row. Stretched and Runs both go through Use, which finds or adds the
 * entry, stamps it from a shared clock and drops built data when the image's version has moved.
 * Only then do they make room with Reserve, build, and record the real size with Account. bytes_
 * equals the sum of every entry's bytes field, and Account, Reserve, Forget and Clear all keep it
 * so.
 */
#include "platform/kit/draw_cache.h"

#include <algorithm>

namespace kit::detail {
namespace {

// What an entry costs before it holds any pixels: the map node and its data.
constexpr size_t kEntryOverhead = 256;

// Nearest-pixel scaling from each destination pixel's centre, in 64 bits so large sizes cannot
// overflow; since 2*dx+1 < 2*width the index stays below the source size. For a source 3 wide
// drawn 2 wide, dx 0 gives 1*3/4 = 0 and dx 1 gives 3*3/4 = 2.
void BuildStretched(const Image& source, int width, int height, StretchedImage& out) {
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    out.uniform.assign(static_cast<size_t>(height), 0);
    // The sampling rule of BlitStretched: each destination pixel's centre.
    std::vector<int> columns(static_cast<size_t>(width));
    for (int dx = 0; dx < width; ++dx)
        columns[dx] = static_cast<int>((int64_t{dx} * 2 + 1) * source.width / (2 * int64_t{width}));
    for (int dy = 0; dy < height; ++dy) {
        const int sy = static_cast<int>((int64_t{dy} * 2 + 1) * source.height / (2 * int64_t{height}));
        const uint32_t* in = source.pixels.data() + static_cast<size_t>(sy) * source.width;
        uint32_t* row = out.pixels.data() + static_cast<size_t>(dy) * width;
        for (int dx = 0; dx < width; ++dx) row[dx] = in[columns[dx]];
        out.uniform[dy] = std::all_of(row, row + width, [&](uint32_t p) { return p == row[0]; }) ? 1 : 0;
    }
}

// rowStart gets a 0 first and then the run count after each row, so row y's runs are
// runs[rowStart[y], rowStart[y+1]). A run ends at a clear pixel or where full coverage turns
// partial or back: alphas 0,255,255,128,0 give {1,2,opaque} and {3,1,not opaque}.
void BuildRuns(const Image& source, RowRuns& out) {
    out.runs.clear();
    out.rowStart.assign(1, 0);
    for (int y = 0; y < source.height; ++y) {
        const uint32_t* row = source.pixels.data() + static_cast<size_t>(y) * source.width;
        int x = 0;
        while (x < source.width) {
            const uint32_t alpha = row[x] >> 24;
            if (alpha == 0) {
                ++x;
                continue;
            }
            // A run of fully covering pixels, or of any others that are not clear.
            const bool opaque = alpha == 255;
            const int start = x;
            while (x < source.width) {
                const uint32_t a = row[x] >> 24;
                if (a == 0 || (a == 255) != opaque) break;
                ++x;
            }
            out.runs.push_back({start, x - start, opaque});
        }
        out.rowStart.push_back(static_cast<uint32_t>(out.runs.size()));
    }
}

}  // namespace

// Room is made before the new entry is inserted, so Reserve cannot evict it. uses stops at 2: the
// first draw of a key returns null, every later one returns the entry, and a version change sends
// it back to that first draw.
DrawCache::Entry* DrawCache::Use(const Key& key, const Image& source) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Reserve(kEntryOverhead, nullptr);
        it = entries_.emplace(key, Entry{}).first;
        it->second.version = source.version;
        Account(it->second, kEntryOverhead);
    }
    Entry& entry = it->second;
    entry.lastUse = ++clock_;
    if (entry.version != source.version) {
        // Drawn into since: this draw counts as the first of the new picture.
        entry.version = source.version;
        entry.uses = 0;
        entry.built = false;
        entry.stretched = {};
        entry.runs = {};
        Account(entry, kEntryOverhead);
    }
    if (entry.uses < 2) ++entry.uses;
    return entry.built || entry.uses >= 2 ? &entry : nullptr;
}

// bytes_ already includes entry.bytes, so subtracting it first cannot go below zero.
void DrawCache::Account(Entry& entry, size_t size) {
    bytes_ = bytes_ - entry.bytes + size;
    entry.bytes = size;
}

// Evicts oldest lastUse first, never keep, until bytes_ reaches goal; with the 8 MiB limit and
// size 1 MiB the goal is 5 MiB. Erasing from an unordered_map leaves pointers to the other
// entries, keep included, valid.
void DrawCache::Reserve(size_t size, const Entry* keep) {
    if (bytes_ + size <= kMaxBytes) return;
    // Down to three quarters, so that a run of new entries does not scan the
    // whole cache each time.
    const size_t goal = kMaxBytes / 4 * 3 > size ? kMaxBytes / 4 * 3 - size : 0;
    std::vector<std::pair<uint64_t, Key>> byAge;
    byAge.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) {
        if (&entry != keep) byAge.emplace_back(entry.lastUse, key);
    }
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [age, key] : byAge) {
        if (bytes_ <= goal) break;
        auto it = entries_.find(key);
        bytes_ -= it->second.bytes;
        entries_.erase(it);
    }
}

const StretchedImage* DrawCache::Stretched(int handle, const Image& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return nullptr;
    // Pixel count is checked before the byte sum is formed, so that sum cannot overflow. 640x480
    // needs 1,228,800 + 480 + 256 = 1,229,536 bytes and is kept; 1024x768 needs over 3 MiB and is
    // drawn directly.
    if (int64_t{width} * height > int64_t{kMaxEntryBytes}) return nullptr;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t) +
                        static_cast<size_t>(height) + kEntryOverhead;
    if (size > kMaxEntryBytes) return nullptr;
    Entry* entry = Use({handle, width, height}, source);
    if (entry == nullptr) return nullptr;
    if (!entry->built) {
        // An unbuilt entry holds just kEntryOverhead, so this asks only for the pixels still to
        // come.
        Reserve(size - entry->bytes, entry);
        BuildStretched(source, width, height, entry->stretched);
        entry->built = true;
        Account(*entry, size);
    }
    return &entry->stretched;
}

const RowRuns* DrawCache::Runs(int handle, const Image& source) {
    if (source.kind != PixelKind::Alpha || source.width <= 0 || source.height <= 0) return nullptr;
    // At most one run for every two pixels, and a start for each row.
    const size_t pixels = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
    const size_t most = (pixels + 1) / 2 * sizeof(CoverageRun) +
                        (static_cast<size_t>(source.height) + 1) * sizeof(uint32_t) + kEntryOverhead;
    if (most > kMaxEntryBytes) return nullptr;
    Entry* entry = Use({handle, -1, -1}, source);
    if (entry == nullptr) return nullptr;
    if (!entry->built) {
        Reserve(most - entry->bytes, entry);
        BuildRuns(source, entry->runs);
        // The estimate only sizes the room made; the accounting below uses the sizes actually
        // built.
        entry->runs.runs.shrink_to_fit();
        entry->built = true;
        Account(*entry, entry->runs.runs.size() * sizeof(CoverageRun) +
                            entry->runs.rowStart.size() * sizeof(uint32_t) + kEntryOverhead);
    }
    return &entry->runs;
}

// Drops every stretched size and the runs of the handle.
void DrawCache::Forget(int handle) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.handle == handle) {
            bytes_ -= it->second.bytes;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void DrawCache::Clear() {
    entries_.clear();
    bytes_ = 0;
}

int DrawCache::BuiltEntries() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& item) { return item.second.built; }));
}

}  // namespace kit::detail
