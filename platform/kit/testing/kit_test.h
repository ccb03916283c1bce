// The kit's test face: the in-memory backend that stands in for the window and
// the audio device, and what tests, fuzz targets and benchmarks set and read
// through it. Only those link kit_test_api; the programs cannot include this.
#pragma once

#ifndef OLV_KIT_TEST_API
#error "platform/kit/testing/kit_test.h is for tests, fuzz targets and benchmarks: link kit_test_api"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

namespace kit::test {

// Chooses the in-memory backend; called before Init(), for the rest of the
// process. No window, no audio device, no channel: the caller steps frames
// (Flip() only returns), sets the key table, and reads the back screen and
// what was played. Init() starts the keys, the active flag, the queue and the
// records afresh. Sounds still decode (plays are silent and run in real time).
void EnableTestMode();
bool InTestMode();

void SetKeys(const uint8_t keys[256]);
void SetActive(bool active);
// Makes the next ProcessMessages() report the window as closed.
void RequestClose();
// Delivered to the window hook by the next ProcessMessages(), in order.
void QueueMessage(uint32_t message, uint64_t wParam, uint64_t dwData, const std::vector<uint8_t>& payload,
                  bool nullPayload);

const uint32_t* BackScreen();  // 320 x 240, 0x00RRGGBB, row by row
uint32_t Pixel(int x, int y);
bool WriteBackScreenPng(const std::string& path);
void ClearBackScreen(uint32_t color);

struct SoundEvent {
    enum Kind { Play, Stop, Delete } kind;
    std::string path;  // the file the handle was loaded from
    PlayMode mode;
};
const std::vector<SoundEvent>& SoundLog();
void ClearSoundLog();
// How many plays of the sound are sounding now: its plays from memory (at most
// its play buffers) and its play as streamed music.
int ActivePlays(int handle);
// How many plays of any sound are sounding now, handles of past sessions
// included: effect plays and the music.
int SoundingPlays();
// Sample frames of the sound held decoded in memory, at the mixer's rate; 0
// for music streamed from its file and for a handle that is not live.
int64_t DecodedFrames(int handle);

// What the last Flip() put on the real window: the back screen's rows that
// were copied (each shown as two rows when doubled) and the rectangles they
// were presented as; whole when the entire picture went out. The in-memory
// backend presents nothing.
struct Present {
    bool whole = false;
    int rows = 0;
    int rects = 0;
};
Present LastPresent();
// Before Init(): every Flip() copies and presents the whole picture, changed
// or not, as a window without change tracking would. For comparison only.
void PresentEveryRow(bool every);

// The face text is drawn in: the family it was selected by (UTF-8; empty when
// none is selected), and whether it is the default face that Init opened
// ahead rather than one opened when it was selected.
struct FaceInUse {
    std::string familyUtf8;
    bool openedAhead = false;
};
FaceInUse CurrentFace();

const std::vector<std::string>& ErrorBoxes();  // texts, UTF-8
int LiveImageCount();                          // images not yet deleted
// The draw cache (stretched copies and coverage runs that repeated draws
// reuse): entries holding built data, and all the bytes it keeps.
int DrawCacheEntries();
size_t DrawCacheBytes();

}  // namespace kit::test
