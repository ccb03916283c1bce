// The kit's side of sound: opening and closing the mixer.
#pragma once

namespace kit::detail {

// Opens the audio device for the real window; when that fails, SDL's dummy
// driver, on which loads still succeed or fail by the file and plays are
// silent. testMode: straight to the dummy driver.
void OpenAudio(bool testMode);
// Frees every sound and closes the mixer.
void CloseAudio();

}  // namespace kit::detail
