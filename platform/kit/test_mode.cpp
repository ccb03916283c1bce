// The kit without a window: what tests set and read.
#include <algorithm>
#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/png_io.h"

namespace kit::test {
namespace {

using detail::Kit;

}  // namespace

// Takes effect only before Init; once the kit is initialized the flag is left as it was, so a
// session never switches mode partway through.
void EnableTestMode() {
    if (!Kit().initialized) Kit().test.enabled = true;
}

bool InTestMode() {
    return Kit().test.enabled;
}

// Copies exactly 256 bytes, so the caller's table must hold at least that many.
void SetKeys(const uint8_t keys[256]) {
    std::copy(keys, keys + 256, Kit().test.keys);
}

void SetActive(bool active) {
    Kit().test.active = active;
}

void RequestClose() {
    Kit().test.closeRequested = true;
}

void QueueMessage(uint32_t message, uint64_t wParam, uint64_t dwData, const std::vector<uint8_t>& payload,
                  bool nullPayload) {
    Kit().test.queue.push_back({message, wParam, dwData, payload, nullPayload});
}

const uint32_t* BackScreen() {
    return Kit().backScreen.pixels.data();
}

// Coordinates outside the back screen give 0 rather than reading past it: with a 320-wide screen,
// Pixel(-1, 0) and Pixel(320, 0) both return 0.
uint32_t Pixel(int x, int y) {
    const detail::Image& screen = Kit().backScreen;
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
    return screen.At(x, y);
}

bool WriteBackScreenPng(const std::string& path) {
    std::string error;
    return detail::WritePng(path, Kit().backScreen, error);
}

// The mask drops the top byte to keep the 0x00RRGGBB layout: ClearBackScreen(0xFF123456) fills
// every pixel with 0x00123456.
void ClearBackScreen(uint32_t color) {
    std::fill(Kit().backScreen.pixels.begin(), Kit().backScreen.pixels.end(), color & 0xFFFFFFu);
}

const std::vector<SoundEvent>& SoundLog() {
    return Kit().test.soundLog;
}

void ClearSoundLog() {
    Kit().test.soundLog.clear();
}

const std::vector<std::string>& ErrorBoxes() {
    return Kit().test.errorBoxes;
}

int DrawCacheEntries() {
    return Kit().drawCache.BuiltEntries();
}

size_t DrawCacheBytes() {
    return Kit().drawCache.Bytes();
}

int LiveImageCount() {
    return Kit().images.Count();
}

}  // namespace kit::test
