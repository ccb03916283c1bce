// The game kit: one window with a 320 x 240 software back screen shown doubled,
// images, text, sounds, keys, random numbers and the error box.
//
// All strings passed in are cp932 (the programs' own encoding); the kit converts
// them at its edges. Image and sound handles are ints; -1 stands for a failed
// load. Deleting, stopping or playing -1, a deleted handle, or any handle after
// Shutdown() does nothing.
#pragma once

#include <cstdint>

namespace kit {

// ---- Settings, made before Init() -------------------------------------------

void SetWindowTitle(const char* title);
void SetWindowScale(double x, double y);  // y < 0: same as x
void SetScreenMode(int width, int height, int bitsPerPixel, int refreshRate);
void SetWindowed(bool windowed);          // does nothing: the window is always windowed, at a fixed size
void SetCloseBoxOnly(bool closeBoxOnly);  // caption and close box; no minimise, maximise or sizing
void SetMouseVisible(bool visible);
void SetRunWhenInactive(bool run);  // does nothing: the kit always runs while inactive
void SetRandomSeed(uint32_t seed);
// The face (cp932) that text is drawn in until SetFontFace selects one. Init
// starts opening it in the background, so that selecting this same face after
// Init finds it open; null or "" names none: nothing is opened ahead, and
// text without a selected face uses fontconfig's choice of a Japanese face.
void SetDefaultFontFace(const char* face);

// ---- Life cycle --------------------------------------------------------------

// Opens the window, the audio device and the window's message channel (or,
// when a test harness chose the in-memory backend, only the screen in
// memory). 0 or -1.
int Init();
// Frees every image and sound and closes the window. Safe to call twice.
void Shutdown();
// Handles pending window events and channel messages; the window hook runs
// here. Non-zero once the window has been closed.
int ProcessMessages();
// Presents the back screen and waits for the next frame (vertical blank or the
// kit's own 60 Hz pacing).
void Flip();

// ---- Window hook and the copy-data message -------------------------------

constexpr uint32_t kCopyDataMessage = 0x4A;

// What lParam points to for kCopyDataMessage. lpData may be null.
struct CopyData {
    uint64_t dwData;
    uint32_t cbData;
    const void* lpData;
};

using WindowHandle = intptr_t;  // 0 = none
// Sees every message of the main window before the kit handles it; the result
// is ignored.
using WindowHook = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam, intptr_t lParam);
void SetWindowHook(WindowHook hook);
WindowHandle MainWindow();

// ---- Colours -----------------------------------------------------------------

// 0x00RRGGBB; usable before Init().
int MakeColor(int red, int green, int blue);

// ---- Images ------------------------------------------------------------------

constexpr int kBackScreen = -2;  // draw target: the back screen

int LoadImage(const char* path);  // -1 on failure
// Cuts the file into count tiles of tileWidth x tileHeight, xCount across and
// yCount down, left to right then top to bottom, into handles[0..count-1].
// 0 on success, -1 on failure (handles then untouched).
int LoadTiledImage(const char* path, int count, int xCount, int yCount, int tileWidth, int tileHeight,
                   int* handles);
int MakeImage(int width, int height, bool withAlpha);   // cleared to black (transparent with alpha)
int GetImageSize(int handle, int* width, int* height);  // 0 or -1
int SetDrawTarget(int handle);                          // an image made by MakeImage, or kBackScreen
// Top-left at (x, y). transparent: blend by the image's alpha; else copy.
int DrawImage(int x, int y, int handle, bool transparent);
// Nearest-neighbour into [x1, x2) x [y1, y2).
int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
// From (x1, y1) to (x2, y2), the end point excluded. A horizontal line of
// thickness t covers rows y - t/2 to y - t/2 + t - 1; a vertical one the same
// columns around x.
int DrawLine(int x1, int y1, int x2, int y2, int color, int thickness);
// Multiplies each channel of later image draws by value / 255.
int SetDrawBrightness(int red, int green, int blue);
int DeleteImage(int handle);

// ---- Text (cp932) ------------------------------------------------------------

void SetFontSize(int size);
void SetFontThickness(int thickness);
void SetFontSpacing(int spacing);   // pixels added between characters (may be negative)
int SetFontFace(const char* face);  // 0, or -1 when no face with Japanese glyphs is found
// The text's top-left at (x, y): the baseline lies at y plus the face's
// ascender at this size, rounded up (size 11: y + 10, all ink in rows y to
// y + 10; size 14: y + 13). Size is the em height in pixels. Invalid or cut
// cp932 bytes draw a replacement.
int DrawText(int x, int y, const char* text, int color);
// Width in pixels of the first length bytes, as DrawText would draw them: the
// sum of each character's advance plus the spacing, so the next text drawn at
// x + width continues the line exactly.
int TextWidth(const char* text, int length);

// ---- Sound -------------------------------------------------------------------

enum class PlayMode { Background, Loop };
// What a sound is loaded for; the kit cannot tell from the file.
enum class SoundUse { Music, Effect };

// Loads an MP3 file (MPEG audio frames; WAV, OGG and other formats do not
// load). -1 on failure: a missing file, one with no MPEG audio frames, or one
// that is not a regular file or is larger than 32 MiB. What the file's header
// claims is not trusted: the length is the frames decoded. Where decoding
// stops in mid-file (junk the decoder cannot step over), the sound ends
// there, and a looping play starts again from the beginning. One line on
// standard error names the file and the second it was cut at: at the load
// for an effect, once per play for music.
// - Effect: decoded whole at load. One that decodes to more than 180 s (at
//   the rate the mixer opened at) is refused: -1 and one line on standard
//   error.
// - Music, of any length: its first frames are decoded at load to check it;
//   each play reads and decodes it as it plays, by the decoder effects use,
//   from the file opened at the load (whatever is put at its path later is
//   not played). A file that ends short of its size at the load ends the
//   pass there, said as junk is. A file starts at the same sample at any
//   length, as music and as an effect; music plays at full volume at any
//   length, effects at 3/4.
// buffers: how many plays of the sound may overlap.
int LoadSound(const char* path, int buffers, SoundUse use);
// From the start. An effect plays from memory on channels, in the background
// or looping: it overlaps its earlier plays up to its buffers and never stops
// the music. Music plays through the one music hook, taking it over from the
// last music: looping, or once in the background. Its file is read ahead on
// a thread of the kit's, never on the caller's or the mixer's, so no call
// here waits for a file system that stops answering; the music is silent
// while its reader is behind.
int PlaySound(int handle, PlayMode mode);
int StopSound(int handle);
int DeleteSound(int handle);

// ---- Input, random numbers, messages ------------------------------------

// Fills 256 entries in DirectInput key numbering: 1 = down.
void GetKeyTable(uint8_t keys[256]);
bool IsWindowActive();
int Random(int max);  // 0 to max, both included
// A modal error box owned by the main window; the text also goes to standard
// error as one UTF-8 line. SIGTERM or SIGINT while it is up closes it and
// then closes the window, as they do without a box.
void ShowErrorBox(const char* title, const char* text);

}  // namespace kit
