// Sounds on SDL2_mixer, every one decoded by the kit itself with libmpg123,
// whatever its header claims. Effects are decoded whole at load under a
// bound on what they hold; they play on channels, overlap themselves up to
// their number of play buffers, and never take the music hook, so the music
// goes on under any effect. Music of any length is read and decoded as it
// plays, ahead of the mixer on a thread of its own (music_stream.h), from
// the file it was loaded from, and the mixer's one music hook copies it out.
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
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kit/file_read.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/mp3_decode.h"
#include "platform/kit/mp3_source.h"
#include "platform/kit/music_stream.h"

namespace kit {
namespace {

using detail::Kit;

// Minutes of music take a few MiB.
constexpr uint64_t kMaxFileBytes = uint64_t{32} << 20;
// An effect is held decoded: at most 180 s at the rate the mixer opened at.
// With the file it is decoded from, a load of 16-bit stereo holds about
// 62 MiB at most at 44.1 kHz, 65 MiB at 48 kHz.
constexpr int kMaxEffectSeconds = 180;
constexpr int kChannels = 16;
// Effects play at 3/4: three overlapping plays of one add up. Music plays at
// full volume, whatever its length: one music sounds at a time, so it never
// adds up with itself, and the hook writes its samples as they are.
constexpr int kChannelVolume = MIX_MAX_VOLUME * 3 / 4;

struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct Sound {
    std::string path;
    int buffers = 1;
    // Music: the file it was loaded from, which each play reads.
    std::shared_ptr<const detail::RegularFile> music;
    // Effects: the samples, which the chunk only points into (so they are
    // declared before the chunk, which goes first).
    detail::DecodedSamples samples;
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
    std::deque<int> channels;  // channels this sound was started on, oldest first
};

struct Mixer {
    bool open = false;
    bool subsystemStarted = false;
    bool silent = false;  // open on SDL's silent driver
    std::unordered_map<int, Sound> sounds;
    int next = 1;  // never reused, also across sessions
    // The music play attached to the mixer's music hook, and its handle. Its
    // reader thread shares it.
    std::shared_ptr<detail::MusicStream> music;
    int musicHandle = 0;
};

// The last hold on a music file; the test face's hold on music reads holds
// its close too.
void CloseMusicFile(std::shared_ptr<const detail::RegularFile> last) {
    detail::WaitWhileMusicReadsHeld();
    last.reset();
}

// Music files are closed on a thread of their own, whoever lets go of them
// last. A close can wait on a file system as long as a read can (FUSE asks
// its daemon to flush every file closed), and neither Shutdown nor a delete
// may wait for it. Should no thread start, the file closes where it is.
std::shared_ptr<const detail::RegularFile> ClosedAside(std::shared_ptr<const detail::RegularFile> file) {
    const detail::RegularFile* raw = file.get();
    return {raw, [held = std::move(file)](const detail::RegularFile*) mutable {
                try {
                    std::thread(CloseMusicFile, std::move(held)).detach();
                } catch (const std::system_error&) {
                }
            }};
}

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

// Opens the mixer on the driver SDL chooses (a user's SDL_AUDIODRIVER
// holds), or on the one named, which overrides it for this opening only.
// False with SDL's reason.
bool TryOpen(const char* driver, std::string& reason) {
    Mixer& m = M();
    if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
        reason = SDL_GetError();
        return false;
    }
    m.subsystemStarted = true;
    const char* opened = SDL_GetCurrentAudioDriver();
    const bool silent = opened != nullptr && std::strcmp(opened, "dummy") == 0;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, silent ? kSilentChunk : kDeviceChunk) !=
        0) {
        reason = Mix_GetError();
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

// Detaches the music from the mixer and tells its reader to stop, waiting for
// neither. Mix_HookMusic takes the mixer's lock, which the mixer's thread
// holds only while it mixes (copying from the ring, never reading), so it
// returns once the mixer's thread has left the stream. A reader stuck in a
// read ends by itself when the read returns.
void DetachMusic() {
    Mixer& m = M();
    if (!m.music) return;
    Mix_HookMusic(nullptr, nullptr);
    m.music->Stop();
    m.music.reset();
    m.musicHandle = 0;
}

void MixMusic(void* stream, Uint8* out, int bytes) {
    static_cast<detail::MusicStream*>(stream)->Fill(out, static_cast<size_t>(bytes));
}

void AttachMusic(int handle, std::shared_ptr<detail::MusicStream> stream) {
    DetachMusic();
    Mixer& m = M();
    m.music = std::move(stream);
    m.musicHandle = handle;
    Mix_HookMusic(MixMusic, m.music.get());
}

void Halt(int handle, Sound& sound) {
    if (M().musicHandle == handle) DetachMusic();
    Prune(sound);
    for (int channel : sound.channels) Mix_HaltChannel(channel);
    sound.channels.clear();
}

detail::SampleFormat MixerFormat() {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return {.format = format, .channels = channels, .rate = rate};
}

// Decodes the file into the effect under its bound; false when it is not
// held, with the reason on standard error. Held cut short, it says so too.
bool DecodeEffect(Sound& sound, std::vector<unsigned char>& file) {
    const detail::SampleFormat format = MixerFormat();
    std::string error;
    switch (detail::DecodeMp3(file, format, format.BytesFor(kMaxEffectSeconds), sound.samples, error)) {
        case detail::DecodeResult::Decoded:
            break;
        case detail::DecodeResult::Cut:
            // Held as music would play it, but said: the file is damaged.
            detail::ReportCut(sound.path, sound.samples.size, format, error);
            break;
        case detail::DecodeResult::OverBound:
            std::fprintf(stderr, "kit: sound %s is too long for an effect: it decodes to more than %d s\n",
                         sound.path.c_str(), kMaxEffectSeconds);
            return false;
        case detail::DecodeResult::Undecodable:
            std::fprintf(stderr, "kit: cannot load sound %s: %s\n", sound.path.c_str(), error.c_str());
            return false;
    }
    sound.chunk.reset(Mix_QuickLoad_RAW(sound.samples.bytes.get(), static_cast<Uint32>(sound.samples.size)));
    if (!sound.chunk) {
        std::fprintf(stderr, "kit: cannot load sound %s: %s\n", sound.path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

}  // namespace

namespace detail {

void OpenAudio(AudioDriver driver) {
    Mixer& m = M();
    if (m.open) return;
    const bool silentOnly = driver == AudioDriver::Silent;
    if (silentOnly) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string noDevice;
    const bool device = !silentOnly && TryOpen(nullptr, noDevice);
    std::string noSilence;
    const bool opened = device || TryOpen("dummy", noSilence);
    if (!opened) {
        std::fprintf(stderr, "kit: no audio, not even the silent driver: %s\n", noSilence.c_str());
        return;
    }
    // A silence chosen on purpose goes unsaid; one the system imposed does not.
    if (!silentOnly && !device) {
        std::fprintf(stderr, "kit: no sound device could be opened (%s); playing without sound\n",
                     noDevice.empty() ? "SDL gave no reason" : noDevice.c_str());
    }
    ResetMixer();
    m.open = true;
}

void CloseAudio() {
    Mixer& m = M();
    if (m.open) {
        DetachMusic();
        Mix_HaltChannel(-1);
    }
    m.sounds.clear();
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
        m.open = false;
    }
    if (m.subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m.subsystemStarted = false;
    }
}

}  // namespace detail

int LoadSound(const char* path, int buffers, SoundUse use) {
    if (!Kit().initialized || path == nullptr) return -1;
    Kit().backend->PrepareAudio();
    Mixer& m = M();
    if (!m.open) return -1;
    Sound sound;
    sound.path = path;
    sound.buffers = std::clamp(buffers, 1, kChannels / 2);
    // The program goes on silently without the sound; the reason goes to standard error.
    std::string error;
    std::shared_ptr<const detail::RegularFile> file = detail::RegularFile::Open(path, kMaxFileBytes, error);
    if (!file) {
        std::fprintf(stderr, "kit: cannot load sound %s: %s\n", path, error.c_str());
        return -1;
    }
    if (use == SoundUse::Music) {
        // Its first frames are decoded to tell music from a file that is
        // none, without reading the rest of the file. Each play reads the
        // file through the descriptor opened here, which stays on the file
        // that was checked whatever is put at its path later.
        if (!detail::Mp3Decodes(*file, MixerFormat(), error)) {
            std::fprintf(stderr, "kit: cannot load sound %s: %s\n", path, error.c_str());
            return -1;
        }
        sound.music = ClosedAside(std::move(file));
    } else {
        std::vector<unsigned char> bytes;
        if (!file->ReadAll(bytes, error)) {
            std::fprintf(stderr, "kit: cannot load sound %s: %s\n", path, error.c_str());
            return -1;
        }
        if (!DecodeEffect(sound, bytes)) return -1;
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
    if (sound->music) {
        std::string error;
        std::shared_ptr<detail::MusicStream> stream = detail::MusicStream::Start(
            sound->music, sound->path, MixerFormat(), mode == PlayMode::Loop, error);
        if (!stream) {
            std::fprintf(stderr, "kit: cannot play sound %s: %s\n", sound->path.c_str(), error.c_str());
            return -1;
        }
        AttachMusic(handle, std::move(stream));
        return 0;
    }
    if (!sound->chunk) return -1;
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
    const bool streaming = M().musicHandle == handle && M().music->Sounding();
    Prune(*sound);
    return static_cast<int>(sound->channels.size()) + (streaming ? 1 : 0);
}

int SoundingPlays() {
    if (!M().open) return 0;
    return Mix_Playing(-1) + (M().music && M().music->Sounding() ? 1 : 0);
}

int64_t DecodedFrames(int handle) {
    Sound* sound = Live(handle);
    if (sound == nullptr || !sound->chunk) return 0;
    return static_cast<int64_t>(sound->samples.size / MixerFormat().FrameBytes());
}

}  // namespace detail
}  // namespace kit
