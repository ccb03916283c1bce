// Private folders for tests, fuzz targets and their files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

// A fresh folder "<prefix>-XXXXXX" under parent (by default the temporary
// directory: $TMPDIR, else /tmp), removed with everything in it when the object
// goes, or when the process that made it calls exit() first: a death test's
// child ends inside the test, and its fixture's TearDown never runs. A crash
// or _exit() still leaves the folder. Throws std::runtime_error naming the
// folder when it cannot be made.
class TempDir {
public:
    explicit TempDir(std::string_view prefix,
                     const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A TempDir that is the working directory for the object's life; the previous
// working directory is restored before the folder is removed.
class TempWorkDir {
public:
    explicit TempWorkDir(std::string_view prefix);
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& Path() const { return dir_.Path(); }

private:
    std::filesystem::path previous_;
    TempDir dir_;
};

// A TempDir that the environment variable var names for the object's life; the
// variable's previous value (or its absence) is restored before the folder is
// removed. The folder is private (mode 0700), as a runtime folder must be.
class ScopedEnvFolder {
public:
    ScopedEnvFolder(std::string var, std::string_view prefix,
                    const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~ScopedEnvFolder();
    ScopedEnvFolder(const ScopedEnvFolder&) = delete;
    ScopedEnvFolder& operator=(const ScopedEnvFolder&) = delete;

    const std::filesystem::path& Path() const { return dir_.Path(); }

private:
    std::string var_;
    std::optional<std::string> previous_;
    TempDir dir_;
};

}  // namespace test_support
