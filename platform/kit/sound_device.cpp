#include "platform/kit/sound_device.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace kit::detail {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A name's start, and what the entry must hold when inner is given.
struct EntryPrefix {
    const char* start;
    const char* inner = nullptr;
};

// Whether the directory holds an entry that one of the prefixes matches; an
// unreadable directory that exists counts as holding one.
bool HasEntryStartingWith(const std::string& directory, std::initializer_list<EntryPrefix> prefixes) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return Exists(directory);
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        found = std::any_of(prefixes.begin(), prefixes.end(), [&](const EntryPrefix& prefix) {
            return std::strncmp(entry->d_name, prefix.start, std::strlen(prefix.start)) == 0 &&
                   (prefix.inner == nullptr || Exists(directory + "/" + entry->d_name + "/" + prefix.inner));
        });
    }
    ::closedir(dir);
    return found;
}

bool Set(const SoundPlaces& places, const char* name) {
    const char* value = places.environment(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool ShowsNoSoundDevice(const SoundPlaces& places) {
    // A driver, server or device named by the user is theirs to try.
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_AUDIO_DRIVER", "AUDIODEV", "PULSE_SERVER", "PIPEWIRE_REMOTE",
                             "JACK_DEFAULT_SERVER", "AUDIODEVICE", "ALSA_CONFIG_PATH"}) {
        if (Set(places, name)) return false;
    }
    const std::string& root = places.root;
    // Device nodes: ALSA's PCM devices, OSS's.
    if (HasEntryStartingWith(root + "/dev/snd", {{"pcm"}})) return false;
    if (Exists(root + "/dev/dsp") || Exists(root + "/dev/audio")) return false;
    // ALSA configuration beyond the packaged defaults may route to anything.
    if (Exists(root + "/etc/asound.conf")) return false;
    if (Set(places, "HOME") && Exists(std::string(places.environment("HOME")) + "/.asoundrc")) return false;
    // Sound servers' sockets: PulseAudio and PipeWire in the user's runtime
    // folder or system-wide, JACK's and sndio's.
    const std::string runtime = Set(places, "XDG_RUNTIME_DIR") ? std::string(places.environment("XDG_RUNTIME_DIR"))
                                                               : root + "/run/user/" + std::to_string(::getuid());
    if (Exists(runtime + "/pulse/native") || HasEntryStartingWith(runtime, {{"pipewire-"}})) return false;
    if (Exists(root + "/run/pulse/native") || Exists(root + "/var/run/pulse/native")) return false;
    if (HasEntryStartingWith(root + "/dev/shm", {{"jack"}})) return false;
    if (HasEntryStartingWith(root + "/tmp", {{"jack"}, {"sndio"}, {"pulse-", "native"}})) return false;
    return true;
}

bool ShowsNoSoundDevice() {
    return ShowsNoSoundDevice(SoundPlaces{.root = "", .environment = [](const char* name) { return std::getenv(name); }});
}

}  // namespace kit::detail
