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
// How many plays of the sound are sounding now: an effect's plays from memory
// (at most its play buffers), or the music's one play. A music play sounds
// from PlaySound until it ends and the mixer has taken all of it, also while
// its reader is behind.
int ActivePlays(int handle);
// How many plays of any sound are sounding now, handles of past sessions
// included: effect plays and the music.
int SoundingPlays();
// Sample frames of an effect held decoded in memory, at the mixer's rate; 0
// for music (never held decoded: read as it plays) and for a handle that is
// not live.
int64_t DecodedFrames(int handle);
// Music reads wait from HoldMusicReads() until ReleaseMusicReads(), as reads
// wait on a file system that has stopped answering; so do the closes of
// music files, which the kit makes on threads of their own. Only the music's
// reader and closing threads wait: loads and effects read on. Stopping a
// play does not end a read's wait. A seam for tests, not a real stall.
void HoldMusicReads();
void ReleaseMusicReads();
// Music reads and closes waiting in that hold now.
int HeldMusicReads();
// Music reader threads running now, one for each play until it has read its
// last or, told to stop, its read under way has returned; also of plays
// stopped and of past sessions.
int MusicReaders();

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
