// The real battle program in a folder of its own: a copy of the project's
// res/ to break, a private channel directory, SDL's windowless drivers (so an
// error box only writes its line to standard error), and raw peers that talk
// to its window socket byte by byte.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unix_socket.h"

namespace badinput {

// A temporary folder holding a copy of res/, and XDG_RUNTIME_DIR and HOME of
// this process pointed at private directories inside it (so that no channel
// folder of the real home is ever used); all removed at the end.
class GameFolder {
public:
    GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& Path() const { return dir_; }
    std::filesystem::path Runtime() const { return dir_ / "run"; }
    std::filesystem::path Home() const { return dir_ / "home"; }
    // rel is relative to the folder, e.g. "res/tables/EnemyTable.csv".
    void Remove(const std::string& rel) const;
    void Write(const std::string& rel, const std::string& bytes) const;
    std::string Read(const std::string& rel) const;

private:
    test_support::TempDir folder_;
    std::filesystem::path dir_;
};

// olvarin started in a game folder, with its runtime folder and home. The
// destructor kills it if it still runs.
class RealOlvarin {
public:
    explicit RealOlvarin(const GameFolder& folder);
    ~RealOlvarin();
    RealOlvarin(const RealOlvarin&) = delete;
    RealOlvarin& operator=(const RealOlvarin&) = delete;

    pid_t Pid() const { return pid_; }
    // The window's socket once it can receive messages; empty when it does
    // not appear within the time (the program ended or hangs).
    std::string WaitForWindow(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Its exit status (0 to 255) once it has ended within the time.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    bool Running();
    // SIGTERM, which the program takes as its window's close box.
    void Terminate();
    // What it wrote to standard error so far.
    std::string Stderr() const;
    // Whether text appears in standard error within the time.
    bool WaitForStderr(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::filesystem::path stderrPath_;
};

// The wire bytes of one copy-data message with dwData 100.
std::vector<uint8_t> BattleStartBytes(const BATTLE_SETUP_ST* setup);

// A peer of the window socket: sends bytes and hangs up its sending side, then
// waits for the 8-byte answer. Empty when the window closed the connection
// unanswered (or did not answer within the time).
std::optional<int64_t> SendRaw(const std::string& socketPath, const std::vector<uint8_t>& bytes,
                               std::chrono::milliseconds limit = std::chrono::seconds(20));

using test_support::ConnectTo;

// Member ids 1 to 4, field and enemy party as given, modest values.
BATTLE_SETUP_ST BattleRecord(int fieldId, int enemyPartyId);

// ERROR line of the program's box as standard error carries it (UTF-8).
std::string ErrorLine(const char8_t* text);

}  // namespace badinput
