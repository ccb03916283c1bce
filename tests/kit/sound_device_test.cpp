// The look for a sound device before SDL's driver probe: silent at once only
// where nothing on the system leads to a device; any sign of one means the
// probe runs, so that no machine with sound loses it.
#include "platform/kit/sound_device.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A file or folder that a case lays out under the temporary root before the check. The content
// defaults to one byte, so a bare path still makes a nonempty file.
struct File {
    File(const char* path, const char* content = "x") : path(path), content(content) {}
    std::string path;  // under the root ("@" stands for the runtime folder); a folder when it ends in "/"
    std::string content;
};

// PulseAudio's client configuration as packaged: the server only in a comment.
constexpr const char* kPackagedClientConf = "; default-server =\n; autospawn = yes\n";
// A client configuration that names a server on an indented line after another setting. The cases
// that carry it expect the probe to run, except where it sits in a drop-in whose name does not end
// in .conf.
constexpr const char* kServerNamed = "autospawn = no\n  default-server = tcp:elsewhere\n";

// One system as the check would find it. silent is the value ShowsNoSoundDevice must return; true
// means the driver probe is skipped.
struct DeviceCase {
    const char* name;
    std::vector<File> files;
    // Beyond XDG_RUNTIME_DIR and HOME; a value starting with "/" is a path under the root.
    std::map<std::string, std::string> environment;
    bool silent;
};

// Each name becomes the test's name through the instantiation below, so names must stay unique and
// use only letters, digits and underscores. A path ending in "/" makes an empty folder, as with
// the drop-in folder in PackagedPulseClientConfiguration, which still expects silence.
const DeviceCase kCases[] = {
    {"NothingAnywhere", {}, {}, true},
    {"OnlyNonPcmNodesUnderDevSnd", {"/dev/snd/controlC0", "/dev/snd/timer", "/dev/snd/seq"}, {}, true},
    {"EmptyLeftoverPulseFolderInTmp", {"/tmp/pulse-abc/"}, {}, true},
    {"AlsaPlaybackDevice", {"/dev/snd/pcmC0D0p"}, {}, false},
    {"OssDevice", {"/dev/dsp"}, {}, false},
    {"PulseAudioSocketInRuntimeFolder", {"@/pulse/native"}, {}, false},
    {"PipeWireSocketInRuntimeFolder", {"@/pipewire-0"}, {}, false},
    {"SystemWidePulseAudio", {"/run/pulse/native"}, {}, false},
    {"LegacyPulseAudioSocketInTmp", {"/tmp/pulse-abc/native"}, {}, false},
    {"JackServer", {"/dev/shm/jack_default_0_0"}, {}, false},
    {"JackServerInTmp", {"/tmp/jack-1000/default/jack_0"}, {}, false},
    {"SndioServer", {"/tmp/sndio/sock0"}, {}, false},
    {"AlsaSystemConfiguration", {"/etc/asound.conf"}, {}, false},
    {"AlsaUserConfiguration", {"/home/.asoundrc"}, {}, false},
    {"DriverChosenByTheUser", {}, {{"SDL_AUDIODRIVER", "alsa"}}, false},
    {"PulseServerNamed", {}, {{"PULSE_SERVER", "tcp:elsewhere"}}, false},
    {"AlsaDeviceNamed", {}, {{"AUDIODEV", "hw:1"}}, false},
    {"EmptyVariableIsUnset", {}, {{"SDL_AUDIODRIVER", ""}}, true},
    {"PulseSocketsMovedElsewhere", {}, {{"PULSE_RUNTIME_PATH", "/elsewhere"}}, false},
    {"PipeWireSocketsMovedElsewhere", {}, {{"PIPEWIRE_RUNTIME_DIR", "/elsewhere"}}, false},
    {"PulseClientConfigurationNamed", {}, {{"PULSE_CLIENTCONFIG", "/elsewhere/client.conf"}}, false},
    {"AlsaUserConfigurationInConfigFolder", {"/home/.config/alsa/asoundrc"}, {}, false},
    {"AlsaUserConfigurationInXdgConfigHome", {"/xdg/alsa/asoundrc"}, {{"XDG_CONFIG_HOME", "/xdg"}}, false},
    {"PackagedPulseClientConfiguration",
     {{"/etc/pulse/client.conf", kPackagedClientConf}, "/etc/pulse/client.conf.d/"},
     {},
     true},
    {"SystemPulseClientConfigurationNamesServer", {{"/etc/pulse/client.conf", kServerNamed}}, {}, false},
    {"PulseClientDropInNamesServer",
     {{"/etc/pulse/client.conf", kPackagedClientConf},
      {"/etc/pulse/client.conf.d/50-remote.conf", kServerNamed}},
     {},
     false},
    {"PulseClientDropInNotEndingInConf",
     {{"/etc/pulse/client.conf.d/50-remote.conf.off", kServerNamed}},
     {},
     true},
    {"UserPulseClientConfigurationNamesServer",
     {{"/home/.config/pulse/client.conf", kServerNamed}},
     {},
     false},
    {"UserPulseClientConfigurationWithoutServer",
     {{"/home/.config/pulse/client.conf", kPackagedClientConf}},
     {},
     true},
    {"UserPulseClientConfigurationInXdgConfigHome",
     {{"/xdg/pulse/client.conf", kServerNamed}},
     {{"XDG_CONFIG_HOME", "/xdg"}},
     false},
};

// Each test gets its own temporary root. SetUp makes the runtime, home and tmp folders so they
// exist even in cases that put nothing there.
class SoundDeviceTest : public testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override {
        runtime_ = root_ + "/runtime";
        fs::create_directories(runtime_);
        fs::create_directories(root_ + "/home");
        fs::create_directories(root_ + "/tmp");
    }

    void Make(const File& file) {
        // A leading "@" is replaced by the runtime folder: "@/pipewire-0" becomes
        // root/runtime/pipewire-0, while "/dev/dsp" becomes root/dev/dsp.
        const std::string path = file.path[0] == '@' ? runtime_ + file.path.substr(1) : root_ + file.path;
        if (path.back() == '/') {
            fs::create_directories(path);
            return;
        }
        // The parent folders are made first because the stream does not create them.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << file.content;
    }

    // folder_ is declared before root_, so root_ is initialized from a folder already made;
    // swapping the two would read an unconstructed member.
    test_support::TempDir folder_{"olv-sound-device"};
    const std::string root_ = folder_.Path().string();
    std::string runtime_;
};

TEST_P(SoundDeviceTest, GoesSilentOnlyWithoutAnySignOfADevice) {
    const DeviceCase& c = GetParam();
    for (const File& file : c.files) Make(file);
    std::map<std::string, std::string> environment;
    for (const auto& [name, value] : c.environment)
        environment[name] = value[0] == '/' ? root_ + value : value;
    // These two are set after the case's own variables, so they always point into the root.
    environment["XDG_RUNTIME_DIR"] = runtime_;
    environment["HOME"] = root_ + "/home";
    // The lookup returns null for any name not in the map, so the host's real environment never
    // leaks in. The returned pointers live as long as the map, which outlives the call.
    kit::detail::SoundPlaces places{.root = root_, .environment = [&](const char* name) -> const char* {
                                        auto it = environment.find(name);
                                        return it == environment.end() ? nullptr : it->second.c_str();
                                    }};
    EXPECT_EQ(kit::detail::ShowsNoSoundDevice(places), c.silent);
}

INSTANTIATE_TEST_SUITE_P(Systems, SoundDeviceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

}  // namespace
