// MP3 files made for tests from the bytes of other MP3 files: longer music
// out of the project's own, the same frames behind what some files carry
// before them, and MPEG Layer I frames, which no encoder here writes.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The project's three battle tracks (sounds_01/battle_001.mp3 to battle_003.mp3 under the res folder given),
// whole; a track that cannot be read is empty.
std::vector<std::string> ProjectMusic(const std::string& res);

// What stands before or around the MPEG audio frames of a music file.
enum class Mp3Wrapping { None, TextBefore, ApeTagBefore, RiffWave };

// The wrapping's name for test rows and messages: "None", "TextBefore", "ApeTagBefore", "RiffWave".
const char* WrappingName(Mp3Wrapping wrapping);

// mp3 (the bytes of an MP3 file) as a file of that wrapping: a few lines of text before the first frame; an
// APEv2 tag (header, one item, footer) before the first frame; or a RIFF/WAVE file whose "fmt " chunk names
// MPEG Layer III (format 0x55) and whose "data" chunk holds mp3.
std::string WrapMp3(const std::string& mp3, Mp3Wrapping wrapping);

// The MPEG audio frames of pieces (whole MP3 files) end to end, each piece's leading ID3v2 tag and Xing/Info
// frame dropped, repeated as needed and cut after the first frame at which they last at least seconds.
// Empty when the pieces hold no frame. A piece's frames end at the first bytes that are not a frame (a
// trailing tag, junk).
std::string Mp3FramesLasting(const std::vector<std::string>& pieces, double seconds);

// mp3 cut after the first sound frame at which its sound frames last at least seconds; all of it when they
// never do. What stands before its first sound frame (an ID3v2 tag, a Xing/Info frame) is kept as it is, so a
// decoder still trims the encoder's delay that an Info frame records, as it does for the whole file.
std::string Mp3CutAfter(const std::string& mp3, double seconds);

// count MPEG-1 Layer I frames, 48 kHz, mono, that decode to sound (not silence); each lasts exactly 384 /
// 48000 s.
std::string Layer1Frames(int count);

// How long the MPEG audio frames of mp3 last, in seconds, counted frame by frame from their headers after a
// leading ID3v2 tag; a Xing/Info frame, which decoders skip, does not count. Stops at the first bytes that
// are not a frame.
double Mp3FramesSeconds(const std::string& mp3);

}  // namespace test_support
