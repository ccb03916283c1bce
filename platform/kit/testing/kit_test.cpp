/*
 * Routes the test face to the in-memory backend: enabling it swaps Kit().backend for the
 * MemoryBackend singleton, and keys, the active flag, close requests, queued messages, the sound
 * log and error boxes are then set and read on that backend. The back screen, draw cache, images,
 * present settings and font are read from the kit state. The sound queries and the music-read hold
 * pass through to the mixer's and music stream's own counts, so they report real plays and reader
 * threads even with no device.
 */
#include "platform/kit/testing/kit_test.h"

#include <algorithm>
#include <string>

#include "platform/kit/font.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/mp3_source.h"
#include "platform/kit/music_stream.h"
#include "platform/kit/png_io.h"
#include "platform/kit/sound.h"
#include "platform/kit/testing/memory_backend.h"

namespace kit::test {
namespace {

using detail::Kit;
using detail::MemoryBackend;

MemoryBackend& Memory() {
    return MemoryBackend::Instance();
}

}  // namespace

// Only before Init; InTestMode then compares the backend pointer with the singleton, so it answers
// true exactly when this swap took place.
void EnableTestMode() {
    if (!Kit().initialized) Kit().backend = &Memory();
}

bool InTestMode() {
    return Kit().backend == &Memory();
}

void SetKeys(const uint8_t keys[256]) {
    std::copy(keys, keys + 256, Memory().keys);
}

void SetActive(bool active) {
    Memory().active = active;
}

void RequestClose() {
    Memory().closeRequested = true;
}

void QueueMessage(uint32_t message, uint64_t wParam, uint64_t dwData, const std::vector<uint8_t>& payload,
                  bool nullPayload) {
    Memory().queue.push_back({message, wParam, dwData, payload, nullPayload});
}

const uint32_t* BackScreen() {
    return Kit().backScreen.pixels.data();
}

// Outside the back screen the answer is 0, with no read past its pixels.
uint32_t Pixel(int x, int y) {
    const detail::Image& screen = Kit().backScreen;
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
    return screen.At(x, y);
}

bool WriteBackScreenPng(const std::string& path) {
    std::string error;
    return detail::WritePng(path, Kit().backScreen, error);
}

void ClearBackScreen(uint32_t color) {
    std::fill(Kit().backScreen.pixels.begin(), Kit().backScreen.pixels.end(), color & 0xFFFFFFu);
}

const std::vector<SoundEvent>& SoundLog() {
    return Memory().soundLog;
}

void ClearSoundLog() {
    Memory().soundLog.clear();
}

int ActivePlays(int handle) {
    return detail::ActivePlays(handle);
}

int SoundingPlays() {
    return detail::SoundingPlays();
}

int64_t DecodedFrames(int handle) {
    return detail::DecodedFrames(handle);
}

// Holding and releasing go through one detail call with true or false; while held, music reads and
// closes of music files wait, and HeldMusicReads counts those waiting.
void HoldMusicReads() {
    detail::HoldMusicReads(true);
}

void ReleaseMusicReads() {
    detail::HoldMusicReads(false);
}

int HeldMusicReads() {
    return detail::HeldMusicReads();
}

int MusicReaders() {
    return detail::MusicStream::LiveReaders();
}

// Copies the backend's record field by field into the public struct.
Present LastPresent() {
    const detail::PresentRecord record = Kit().backend->LastPresent();
    return {record.whole, record.rows, record.rects};
}

void PresentEveryRow(bool every) {
    Kit().settings.presentEveryRow = every;
}

// An empty FaceInUse when the font engine has not started or no face is selected; IfStarted only
// looks, so asking never starts the engine.
FaceInUse CurrentFace() {
    const detail::FontEngine* engine = detail::FontEngine::IfStarted();
    if (engine == nullptr || !engine->HasFace()) return {};
    return {engine->Family(), engine->OpenedAhead()};
}

const std::vector<std::string>& ErrorBoxes() {
    return Memory().errorBoxes;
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
