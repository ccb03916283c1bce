/*
 * Runs the real battle program as a child process in a throwaway game folder, and talks to it from
 * the test. GameFolder copies res/ into a temporary directory and points this process's
 * XDG_RUNTIME_DIR and HOME at private subfolders. RealOlvarin hands the same folders to the child
 * it forks and execs, using windowless SDL drivers and sending standard error to a file, so a
 * GameFolder must exist before a RealOlvarin is made from it. The waiting methods poll every 10 ms
 * against a deadline. Running reaps the child with waitpid and caches its status, so later calls
 * see it as ended. BattleStartBytes builds the wire bytes of a message, and SendRaw sends them to
 * the window socket and reads back an 8-byte little-endian answer.
 */
#include "tests/badinput/real_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/setup_record.h"

namespace fs = std::filesystem;

namespace badinput {
namespace {

using Clock = std::chrono::steady_clock;

// Appends the lowest byte first and drops anything above the requested width; for example, 0x4A
// with 4 bytes gives 4A 00 00 00.
void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Short waits for another process; these tests watch real programs.
void Nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

GameFolder::GameFolder() : folder_("olv-badinput"), dir_(folder_.Path()) {
    // The copy lets a test break files under res without touching the project's own files.
    fs::copy(OLV_SOURCE_RES, dir_ / "res", fs::copy_options::recursive);
    for (const fs::path& privateDir : {Runtime(), Home()}) {
        fs::create_directory(privateDir);
        // Both directories become owner-only, whatever the umask left them with.
        fs::permissions(privateDir, fs::perms::owner_all, fs::perm_options::replace);
    }
    ::setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
    ::setenv("HOME", Home().c_str(), 1);
}

void GameFolder::Remove(const std::string& rel) const {
    // fs::remove returns false, rather than throwing, when the file is already gone.
    fs::remove(dir_ / rel);
}

void GameFolder::Write(const std::string& rel, const std::string& bytes) const {
    // trunc replaces any old contents, and binary keeps the bytes exactly, with no newline
    // translation.
    std::ofstream out(dir_ / rel, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string GameFolder::Read(const std::string& rel) const {
    return test_support::ReadFileBytes(dir_ / rel);
}

RealOlvarin::RealOlvarin(const GameFolder& folder) : stderrPath_(folder.Path() / "olvarin.err") {
    // The paths become strings before the fork, so the child only hands ready buffers to the
    // system calls.
    const std::string dir = folder.Path().string();
    const std::string runtime = folder.Runtime().string();
    const std::string home = folder.Home().string();
    const std::string err = stderrPath_.string();
    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 126 marks a child that could not set up its standard error or working folder, and
        // 127 below marks one whose exec failed; WaitForExit reports these like any other exit
        // status.
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        // Standard input and output go to /dev/null, so only standard error is kept.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::execl(OLVARIN_PATH, OLVARIN_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

RealOlvarin::~RealOlvarin() {
    // Killing and then waiting reaps the child, so no zombie is left behind.
    if (Running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string RealOlvarin::WaitForWindow(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    // Reads the variable that GameFolder set in this process, the same value the child was given.
    const fs::path channel = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "kitwin";
    const std::string suffix = "." + std::to_string(pid_);
    while (Clock::now() < end && Running()) {
        std::error_code error;
        // The error_code overload yields no entries while the directory does not exist yet,
        // instead of throwing, so the loop just tries again.
        for (const auto& entry : fs::directory_iterator(channel, error)) {
            const std::string name = entry.path().filename().string();
            // For pid 4321 the suffix is ".4321": "win.4321" matches, ".4321" alone is too short,
            // and "win.14321" fails because of the dot.
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return entry.path().string();
            }
        }
        Nap();
    }
    return {};
}

bool RealOlvarin::Running() {
    // Once status_ holds a value the child has already been reaped, so it is not waited on again;
    // a pid of -1 (failed fork) also counts as not running.
    if (pid_ <= 0 || status_ != -1) return false;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    // A normal exit keeps its code, and death by a signal gives 128 plus the signal number; for
    // example, SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::optional<int> RealOlvarin::WaitForExit(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Running()) {
        // The deadline is only checked while the child still runs, so a child that ended just
        // after the limit still reports its status.
        if (Clock::now() >= end) return std::nullopt;
        Nap();
    }
    return status_;
}

void RealOlvarin::Terminate() {
    if (Running()) ::kill(pid_, SIGTERM);
}

std::string RealOlvarin::Stderr() const {
    return test_support::ReadFileBytes(stderrPath_);
}

bool RealOlvarin::WaitForStderr(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Stderr().find(text) == std::string::npos) {
        // After the deadline or the child's exit, the file is read once more, so a line written
        // just before the end still counts.
        if (Clock::now() >= end || !Running()) return Stderr().find(text) != std::string::npos;
        Nap();
    }
    return true;
}

std::vector<uint8_t> BattleStartBytes(const BATTLE_SETUP_ST* setup) {
    // The header is "WMSG", a 4-byte 0x4A, 8 zero bytes, the 8-byte data id, a 4-byte flag that is
    // 1 only for a null setup, and the 4-byte record size: 32 bytes before the record.
    std::vector<uint8_t> bytes = {'W', 'M', 'S', 'G'};
    PutLittle(bytes, 0x4A, 4);
    PutLittle(bytes, 0, 8);
    PutLittle(bytes, BATTLE_SETUP_DATA_ID, 8);
    PutLittle(bytes, setup == nullptr ? 1 : 0, 4);
    PutLittle(bytes, sizeof(BATTLE_SETUP_ST), 4);
    if (setup != nullptr) {
        const auto* raw = reinterpret_cast<const uint8_t*>(setup);
        // Copies the record's raw memory, padding included, so the bytes follow this build's
        // layout of BATTLE_SETUP_ST.
        bytes.insert(bytes.end(), raw, raw + sizeof *setup);
    }
    return bytes;
}

std::optional<int64_t> SendRaw(const std::string& socketPath, const std::vector<uint8_t>& bytes,
                               std::chrono::milliseconds limit) {
    const int fd = ConnectTo(socketPath);
    if (fd < 0) return std::nullopt;
    // A peer that stops reading still gets its answer read below.
    test_support::SendAll(fd, bytes);
    ::shutdown(fd, SHUT_WR);
    uint8_t answer[8];
    size_t got = 0;
    const auto end = Clock::now() + limit;
    while (got < sizeof answer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        // Each wait is limited to the time left before one shared deadline, so a slow, partial
        // answer cannot stretch the total past limit.
        if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        // A recv interrupted by a signal is retried; zero (the peer closed) or any other error
        // ends the read.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Anything short of exactly 8 bytes counts as no answer.
    if (got != sizeof answer) return std::nullopt;
    int64_t value = 0;
    // The bytes are joined little-endian: 01 00 00 00 00 00 00 00 gives 1.
    for (int i = 0; i < 8; ++i) value |= static_cast<int64_t>(answer[i]) << (8 * i);
    return value;
}

BATTLE_SETUP_ST BattleRecord(int fieldId, int enemyPartyId) {
    return test_support::FourMemberSetup(fieldId, enemyPartyId, {300, 300, 10, 20});
}

std::string ErrorLine(const char8_t* text) {
    // The char8_t text is reinterpreted as plain chars, so its UTF-8 bytes pass into the string
    // unchanged.
    return "ERROR: " + std::string(reinterpret_cast<const char*>(text));
}

}  // namespace badinput
