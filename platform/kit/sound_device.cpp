#include "platform/kit/sound_device.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"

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

// The user's configuration folders: the one XDG_CONFIG_HOME names and the
// default under HOME, both, as not every library honours the variable.
std::vector<std::string> ConfigHomes(const SoundPlaces& places) {
    std::vector<std::string> homes;
    if (Set(places, "XDG_CONFIG_HOME")) homes.emplace_back(places.environment("XDG_CONFIG_HOME"));
    if (Set(places, "HOME")) homes.push_back(std::string(places.environment("HOME")) + "/.config");
    return homes;
}

// Whether a PulseAudio client configuration names a server: a line, not
// commented out, that sets default-server. The packaged file only mentions it
// in a comment. A file there that cannot be read counts as naming one.
bool NamesPulseServer(const std::string& path) {
    const FilePtr file = OpenRegularFile(path.c_str(), kMaxTextFileBytes);
    if (!file) return Exists(path);
    char line[256];
    while (ReadTextLine(file.get(), line, sizeof line)) {
        const char* text = line + std::strspn(line, " \t");
        if (std::strncmp(text, "default-server", 14) == 0) return true;
    }
    return std::ferror(file.get()) != 0;
}

// The configuration file and its drop-ins (the ".conf" files of its ".d" folder).
bool PulseConfigNamesServer(const std::string& path) {
    if (NamesPulseServer(path)) return true;
    const std::string dropIns = path + ".d";
    DIR* dir = ::opendir(dropIns.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        found = name.size() > 5 && name.ends_with(".conf") && NamesPulseServer(dropIns + "/" + entry->d_name);
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool ShowsNoSoundDevice(const SoundPlaces& places) {
    // A driver, server, device or configuration named by the user is theirs
    // to try; so are servers whose sockets were moved where we do not look.
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_AUDIO_DRIVER", "AUDIODEV", "PULSE_SERVER",
                             "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER", "AUDIODEVICE", "ALSA_CONFIG_PATH",
                             "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH", "PIPEWIRE_RUNTIME_DIR"}) {
        if (Set(places, name)) return false;
    }
    const std::string& root = places.root;
    // Device nodes: ALSA's PCM devices, OSS's.
    if (HasEntryStartingWith(root + "/dev/snd", {{"pcm"}})) return false;
    if (Exists(root + "/dev/dsp") || Exists(root + "/dev/audio")) return false;
    // ALSA configuration beyond the packaged defaults may route to anything.
    if (Exists(root + "/etc/asound.conf")) return false;
    if (Set(places, "HOME") && Exists(std::string(places.environment("HOME")) + "/.asoundrc")) return false;
    const std::vector<std::string> configHomes = ConfigHomes(places);
    for (const std::string& home : configHomes) {
        if (Exists(home + "/alsa/asoundrc")) return false;
    }
    // A PulseAudio server named in the client configuration may be anywhere.
    for (const std::string& home : configHomes) {
        if (PulseConfigNamesServer(home + "/pulse/client.conf")) return false;
    }
    if (PulseConfigNamesServer(root + "/etc/pulse/client.conf")) return false;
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
