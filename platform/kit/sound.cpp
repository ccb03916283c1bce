// Sounds on SDL2_mixer. Short sounds are decoded whole at load. A long sound
// (music) played looping is streamed from its file through the mixer's one
// music stream, which keeps the decoded music out of memory; played in the
// background it is an effect like any other: decoded at its first such play,
// on channels of its own, so a long effect never takes the stream from the
// music. Decoded sounds overlap themselves up to their number of play buffers.
#include "platform/kit/sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kit/file_read.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/sound_device.h"

namespace kit {
namespace {

using detail::Kit;

// Longer sounds are streamed rather than decoded into memory at load.
constexpr double kStreamAfterSeconds = 8.0;
// A sound file is read whole; minutes of music take a few MiB.
constexpr uint64_t kMaxFileBytes = uint64_t{32} << 20;
// A long sound played in the background is decoded for it: 16-bit stereo at
// 44.1 kHz, about 10 MiB a minute. Longer ones are not played as effects.
constexpr double kMaxEffectSeconds = 180.0;
constexpr int kChannels = 16;
constexpr int kChannelVolume = MIX_MAX_VOLUME * 3 / 4;  // overlapping effects add up

struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

struct Sound {
    std::string path;
    int buffers = 1;
    double seconds = 0;
    // A long sound's file, which its stream reads from as it plays (so it is
    // declared before the stream, which goes first).
    std::vector<unsigned char> file;
    std::unique_ptr<Mix_Music, MusicFree> music;  // long sounds only
    // Decoded: a short sound at load, a long one at its first play as an effect.
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
    bool noEffect = false;     // a long sound that cannot be decoded as an effect
    std::deque<int> channels;  // channels this sound was started on, oldest first
};

struct Mixer {
    bool open = false;
    bool subsystemStarted = false;
    bool silent = false;  // open on SDL's silent driver
    std::unordered_map<int, Sound> sounds;
    int next = 1;  // never reused, also across sessions
    int playingMusic = 0;
};

Mixer& M() {
    static Mixer* mixer = new Mixer();  // outlives every owner that releases at exit
    return *mixer;
}

// Sample frames mixed per pass: about 46 ms on a real device, which keeps
// effects close to their key press. The silent driver is heard by no one, so
// it mixes in passes four times as long: the same sound, a quarter of the
// wake-ups of the mixer thread (each costs about as much as the mixing).
constexpr int kDeviceChunk = 2048;
constexpr int kSilentChunk = 4 * kDeviceChunk;

bool TryOpen(const char* driver) {
    Mixer& m = M();
    if (driver != nullptr) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    m.subsystemStarted = true;
    const char* opened = SDL_GetCurrentAudioDriver();
    const bool silent = opened != nullptr && std::strcmp(opened, "dummy") == 0;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, silent ? kSilentChunk : kDeviceChunk) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m.subsystemStarted = false;
        return false;
    }
    m.silent = silent;
    return true;
}

// The channels and volume a session starts with; plays may have added channels.
void ResetMixer() {
    Mix_AllocateChannels(kChannels);
    Mix_Volume(-1, kChannelVolume);
}

Sound* Live(int handle) {
    if (!Kit().initialized) return nullptr;
    auto it = M().sounds.find(handle);
    return it == M().sounds.end() ? nullptr : &it->second;
}

// Drops channels that have finished or been taken over by another sound.
void Prune(Sound& sound) {
    auto gone = [&](int channel) {
        return Mix_Playing(channel) == 0 || Mix_GetChunk(channel) != sound.chunk.get();
    };
    sound.channels.erase(std::remove_if(sound.channels.begin(), sound.channels.end(), gone),
                         sound.channels.end());
}

void Halt(int handle, Sound& sound) {
    if (sound.music && M().playingMusic == handle) {
        Mix_HaltMusic();
        M().playingMusic = 0;
    }
    Prune(sound);
    for (int channel : sound.channels) Mix_HaltChannel(channel);
    sound.channels.clear();
}

Mix_Chunk* DecodeChunk(const std::vector<unsigned char>& file) {
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
}

// A long sound's first play in the background: decoded once (tens of ms for
// half a minute of music), kept for later plays. False (and said once on
// standard error) when it cannot be.
bool DecodeAsEffect(Sound& sound) {
    if (sound.chunk) return true;
    if (sound.noEffect) return false;
    if (sound.seconds > kMaxEffectSeconds) {
        std::fprintf(stderr, "kit: sound %s lasts %.0f s, too long to play as an effect (at most %.0f s)\n",
                     sound.path.c_str(), sound.seconds, kMaxEffectSeconds);
    } else {
        sound.chunk.reset(DecodeChunk(sound.file));
        if (sound.chunk) return true;
        std::fprintf(stderr, "kit: cannot decode sound %s as an effect: %s\n", sound.path.c_str(),
                     Mix_GetError());
    }
    sound.noEffect = true;
    return false;
}

}  // namespace

namespace detail {

void OpenAudio(AudioDriver driver) {
    Mixer& m = M();
    if (m.open) return;
    const bool silentOnly = driver == AudioDriver::Silent;
    if (silentOnly) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Where the system shows no device, SDL's probe would only fail, slowly.
    bool opened = !silentOnly && !ShowsNoSoundDevice() && TryOpen(nullptr);
    if (!opened) {
        const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        std::string keep = previous != nullptr ? previous : "";
        opened = TryOpen("dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, keep.empty() ? nullptr : keep.c_str());
    }
    if (!opened) {
        std::fprintf(stderr, "kit: no audio, not even the silent driver: %s\n", Mix_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    ResetMixer();
    m.open = true;
}

void CloseAudio() {
    Mixer& m = M();
    if (m.open) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    m.sounds.clear();
    m.playingMusic = 0;
    // Closing a device waits for the pass under way and two more for the
    // sound to drain: on the silent driver's long passes, half a second at
    // the program's exit. It holds no device, so it stays open, silent, for
    // the next Init or until the process ends.
    if (m.open && m.silent) {
        ResetMixer();  // as freshly opened, for the next session
        return;
    }
    if (m.open) {
        Mix_CloseAudio();
        Mix_Quit();
        m.open = false;
    }
    if (m.subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m.subsystemStarted = false;
    }
}

}  // namespace detail

int LoadSound(const char* path, int buffers) {
    if (!Kit().initialized || path == nullptr) return -1;
    Kit().backend->PrepareAudio();
    Mixer& m = M();
    if (!m.open) return -1;
    Sound sound;
    sound.path = path;
    sound.buffers = std::clamp(buffers, 1, kChannels / 2);
    // The program goes on silently without the sound; the reason goes to standard error.
    std::vector<unsigned char> file;
    std::string error;
    if (!detail::ReadRegularFile(path, kMaxFileBytes, file, error)) {
        std::fprintf(stderr, "kit: cannot load sound %s: %s\n", path, error.c_str());
        return -1;
    }
    // Opening as a stream first tells whether the file decodes and how long it is.
    sound.music.reset(Mix_LoadMUS_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1));
    if (!sound.music) {
        std::fprintf(stderr, "kit: cannot load sound %s: %s\n", path, Mix_GetError());
        return -1;
    }
    sound.seconds = Mix_MusicDuration(sound.music.get());
    if (sound.seconds <= kStreamAfterSeconds) {
        sound.music.reset();
        sound.chunk.reset(DecodeChunk(file));
        if (!sound.chunk) {
            std::fprintf(stderr, "kit: cannot load sound %s: %s\n", path, Mix_GetError());
            return -1;
        }
    } else {
        sound.file = std::move(file);  // the same bytes: the stream keeps reading them
    }
    const int handle = m.next++;
    m.sounds.emplace(handle, std::move(sound));
    return handle;
}

int PlaySound(int handle, PlayMode mode) {
    Sound* sound = Live(handle);
    if (sound == nullptr) return -1;
    Kit().backend->SoundChanged(detail::SoundAction::Play, sound->path, mode);
    const int loops = mode == PlayMode::Loop ? -1 : 0;
    if (sound->music && mode == PlayMode::Loop) {
        if (Mix_PlayMusic(sound->music.get(), loops) != 0) return -1;
        M().playingMusic = handle;
        return 0;
    }
    if (!DecodeAsEffect(*sound)) return -1;
    Prune(*sound);
    if (static_cast<int>(sound->channels.size()) >= sound->buffers) {
        // Every play buffer is busy: the oldest play starts over.
        Mix_HaltChannel(sound->channels.front());
        sound->channels.pop_front();
    }
    int channel = Mix_PlayChannel(-1, sound->chunk.get(), loops);
    if (channel < 0) {
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + kChannels);
        Mix_Volume(-1, kChannelVolume);
        channel = Mix_PlayChannel(-1, sound->chunk.get(), loops);
        if (channel < 0) return -1;
    }
    sound->channels.push_back(channel);
    return 0;
}

int StopSound(int handle) {
    Sound* sound = Live(handle);
    if (sound == nullptr) return -1;
    Kit().backend->SoundChanged(detail::SoundAction::Stop, sound->path, PlayMode::Background);
    Halt(handle, *sound);
    return 0;
}

int DeleteSound(int handle) {
    Sound* sound = Live(handle);
    if (sound == nullptr) return -1;
    Kit().backend->SoundChanged(detail::SoundAction::Delete, sound->path, PlayMode::Background);
    Halt(handle, *sound);
    M().sounds.erase(handle);
    return 0;
}

namespace detail {

int ActivePlays(int handle) {
    Sound* sound = Live(handle);
    if (sound == nullptr) return 0;
    const bool streaming = sound->music && M().playingMusic == handle && Mix_PlayingMusic() != 0;
    Prune(*sound);
    return static_cast<int>(sound->channels.size()) + (streaming ? 1 : 0);
}

int SoundingPlays() {
    if (!M().open) return 0;
    return Mix_Playing(-1) + (Mix_PlayingMusic() != 0 ? 1 : 0);
}

}  // namespace detail
}  // namespace kit
