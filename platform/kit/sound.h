// The kit's side of sound: opening and closing the mixer.
#pragma once

#include <cstdint>

namespace kit::detail {

enum class AudioDriver {
    // The audio device; when it cannot be opened, the silent driver.
    DeviceElseSilent,
    // SDL's silent driver alone, for a kit without a window; SDL then leaves
    // the process's signals to its host.
    Silent,
};

// Opens the mixer, once until CloseAudio. On the silent driver loads still
// succeed or fail by the file, and plays are silent (and run in real time).
void OpenAudio(AudioDriver driver);
// Frees every sound and closes the mixer.
void CloseAudio();

// How many plays of the sound are sounding now: an effect's plays from
// memory, or the music's one play (sounding while its reader is behind).
int ActivePlays(int handle);
// Plays sounding now of any sound, also of sounds no longer held.
int SoundingPlays();
// Sample frames of an effect held decoded; 0 for music and dead handles.
int64_t DecodedFrames(int handle);

}  // namespace kit::detail
