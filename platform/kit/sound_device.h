// Whether the system shows any way to a sound device, looked at before SDL
// probes its drivers: where none shows, the probe fails anyway (ALSA's takes
// tens of milliseconds and waits for its device thread to stop).
#pragma once

#include <functional>
#include <string>

namespace kit::detail {

struct SoundPlaces {
    // Prefixed to the system's paths (/dev, /etc, /run, /tmp); not to the
    // folders the environment names.
    std::string root;
    // The environment variable's value, or nullptr when unset.
    std::function<const char*(const char*)> environment;
};

// True only when nothing on the system could lead SDL to a sound device: no
// driver, server, configuration or socket folder chosen in the environment,
// no PCM device node (ALSA, OSS), no sound server's socket (PulseAudio,
// PipeWire, JACK, sndio), no ALSA configuration that could route elsewhere
// and no PulseAudio client configuration that names a server. Any doubt
// answers false: the caller then probes, which loses no sound where there is
// a device.
bool ShowsNoSoundDevice(const SoundPlaces& places);
bool ShowsNoSoundDevice();

}  // namespace kit::detail
