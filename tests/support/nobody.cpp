/*
 * Switches a root process's ids to nobody and back, and makes folders and files that nobody owns
 * for tests of permissions. ActAsNobody's constructor records the real and effective ids and the
 * group list, then drops the groups before the user ids. Restore runs on a failed switch and from
 * the destructor, and it raises the effective user id first. switched_ makes Restore act at most
 * once for each switch. NobodysFolder passes everything it makes through GiveToNobodyWhenRoot and
 * throws on each failing call.
 */
#include "tests/support/nobody.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test_support {

ActAsNobody::ActAsNobody() {
    // Not root: ok_ stays true and switched_ stays false, so the destructor changes nothing.
    if (::geteuid() != 0) return;
    uid_ = ::getuid();
    gid_ = ::getgid();
    egid_ = ::getegid();
    // A size of 0 makes getgroups return only the count, so the list can be sized before it is
    // read.
    const int count = ::getgroups(0, nullptr);
    if (count < 0) {
        ok_ = false;
        return;
    }
    groups_.resize(static_cast<size_t>(count));
    if (::getgroups(count, groups_.data()) != count) {
        ok_ = false;
        return;
    }
    // Groups first: once the user ids are nobody's, they can no longer change.
    const gid_t nobody = kNobody;
    // Set before the calls so that a partial switch is undone by Restore, for example when
    // setgroups succeeds but setresgid fails.
    switched_ = true;
    // Passing -1 leaves the saved ids as they are; the saved user id stays 0 and is what lets
    // Restore regain root.
    if (::setgroups(1, &nobody) != 0 || ::setresgid(kNobody, kNobody, static_cast<gid_t>(-1)) != 0 ||
        ::setresuid(kNobody, kNobody, static_cast<uid_t>(-1)) != 0) {
        ok_ = false;
        Restore();
    }
}

ActAsNobody::~ActAsNobody() {
    Restore();
}

void ActAsNobody::Restore() {
    if (!switched_) return;
    switched_ = false;
    // The effective user id goes back first: it brings back the right to set the rest.
    [[maybe_unused]] int ignored = ::setresuid(uid_, 0, static_cast<uid_t>(-1));
    ignored = ::setresgid(gid_, egid_, static_cast<gid_t>(-1));
    ignored = ::setgroups(groups_.size(), groups_.data());
}

bool BecomeNobodyForGood() {
    const gid_t group = kNobody;
    // Unlike ActAsNobody, setuid by root also sets the saved id, so there is no way back; && stops
    // at the first failing call.
    return ::setgroups(1, &group) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

void GiveToNobodyWhenRoot(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    // lchown changes a symbolic link itself, not what it points to.
    if (::lchown(path.c_str(), kNobody, kNobody) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " to nobody: " + std::strerror(errno));
    }
}

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

NobodysFolder::NobodysFolder(const std::filesystem::path& parent, const std::string& name) : path_(parent / name) {
    if (::mkdir(path_.c_str(), 0755) != 0) Fail("make the folder", path_);
    // Search-only for group and others, so nobody can pass through parent without listing it.
    if (::chmod(parent.c_str(), 0711) != 0) Fail("open for passage", parent);
    GiveToNobodyWhenRoot(path_);
}

// The result is ignored, so the destructor never throws.
NobodysFolder::~NobodysFolder() {
    ::chmod(path_.c_str(), 0755);
}

std::filesystem::path NobodysFolder::AddFile(const std::string& name, const std::string& bytes, mode_t mode) {
    const std::filesystem::path path = path_ / name;
    std::ofstream out(path, std::ios::binary);
    // Flushing before the check means a failed write is caught here, not lost when out closes.
    if (!(out << bytes).flush()) Fail("write", path);
    // Set after writing, since the stream creates the file with a mode shaped by the umask.
    if (::chmod(path.c_str(), mode) != 0) Fail("set the mode of", path);
    GiveToNobodyWhenRoot(path);
    return path;
}

std::filesystem::path NobodysFolder::AddFifo(const std::string& name) {
    const std::filesystem::path path = path_ / name;
    if (::mkfifo(path.c_str(), 0666) != 0) Fail("make the FIFO", path);
    GiveToNobodyWhenRoot(path);
    return path;
}

void NobodysFolder::SetMode(mode_t mode) {
    if (::chmod(path_.c_str(), mode) != 0) Fail("set the mode of", path_);
}

}  // namespace test_support
