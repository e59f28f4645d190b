#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kevrola::fuzz {

// A folder of the fuzzing process's own for the files a run writes, removed at a normal exit.
// It goes under $KEVROLA_FUZZ_SCRATCH when set (so a script can sweep up after a crash), else
// under memory-backed /dev/shm: rewriting a file on a disk file system can force it out to the
// disk on every run, which costs most of the fuzzing time.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix) {
        std::error_code ec;
        const char* chosen = std::getenv("KEVROLA_FUZZ_SCRATCH");
        std::filesystem::path base = chosen && *chosen ? chosen : "/dev/shm";
        if (!std::filesystem::is_directory(base, ec))
            base = std::filesystem::temp_directory_path();
        dir_ = base / (prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Ends in a separator, like the program's own folder.
    std::string Path() const { return (dir_ / "").string(); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

} // namespace kevrola::fuzz
