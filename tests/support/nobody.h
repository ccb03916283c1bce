// Acting as an ordinary user in a test run as root, so that file permissions
// apply to what the test does.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

constexpr uid_t kNobody = 65534;  // the user and group "nobody"

// While it lives, a process run as root acts as nobody: real and effective
// user and group ids and the group list, for every thread. The saved user id
// stays root and is the way back. In a process not run as root it changes
// nothing. Ok() is false when the ids could not be changed (nothing is then
// changed either).
class ActAsNobody {
public:
    ActAsNobody();
    ~ActAsNobody();
    ActAsNobody(const ActAsNobody&) = delete;
    ActAsNobody& operator=(const ActAsNobody&) = delete;

    bool Ok() const { return ok_; }

private:
    void Restore();

    bool switched_ = false;
    bool ok_ = true;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    gid_t egid_ = 0;
    std::vector<gid_t> groups_;
};

// For a forked child run as root: becomes nobody (user, group, group list)
// for the rest of its life. False when the ids could not be changed.
bool BecomeNobodyForGood();

// Gives path to nobody when the process runs as root, so that it belongs to
// the user an ActAsNobody acts as; elsewhere the path is the user's already.
// Throws std::runtime_error naming the path when it cannot.
void GiveToNobodyWhenRoot(const std::filesystem::path& path);

// A folder parent/name for tests of what its permissions allow: it and what is
// added to it belong to the user an ActAsNobody acts as (nobody when run as
// root), and parent is opened for passage (0711) so that nobody reaches it.
// Fill it, then SetMode. When the object goes the folder is opened again
// (0755) so that a user who is not root can remove it. Every step throws
// std::runtime_error naming the path when it fails.
class NobodysFolder {
public:
    NobodysFolder(const std::filesystem::path& parent, const std::string& name);
    ~NobodysFolder();
    NobodysFolder(const NobodysFolder&) = delete;
    NobodysFolder& operator=(const NobodysFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // A regular file in the folder holding bytes, with mode.
    std::filesystem::path AddFile(const std::string& name, const std::string& bytes, mode_t mode);
    // A FIFO in the folder.
    std::filesystem::path AddFifo(const std::string& name);
    void SetMode(mode_t mode);

private:
    std::filesystem::path path_;
};

}  // namespace test_support
