#include "HistoryLog.h"

#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace kevrola {

namespace {

std::string Reason() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

} // namespace

bool HistoryLog::Fail(const std::string& what) {
    lastError_ = what;
    return false;
}

bool HistoryLog::EnsureExists() {
    errno = 0;
    // "ab" creates a missing file and never truncates an existing one.
    std::FILE* f = OpenFile(path_, "ab");
    if (!f)
        return Fail("Cannot create file " + path_ + ": " + Reason());
    std::fclose(f);
    lastError_.clear();
    return true;
}

bool HistoryLog::Append(const StringList& lines) {
    for (std::size_t i = 0; i < lines.Count(); ++i)
        pending_.Add(lines[i]);
    if (pending_.Empty()) {
        lastWritten_.Clear();
        return true;
    }

    errno = 0;
    std::FILE* f = OpenFile(path_, "a+b");
    if (!f)
        return Fail("Cannot open file " + path_ + " for appending: " + Reason());
    // Unbuffered, so the whole batch goes to the system in one write and a
    // crash cannot leave a buffer's worth of half a line behind.
    std::setvbuf(f, nullptr, _IONBF, 0);

    long oldSize = -1;
    bool needsBreak = false;
    if (std::fseek(f, 0, SEEK_END) == 0)
        oldSize = std::ftell(f);
    if (oldSize > 0 && std::fseek(f, -1, SEEK_END) == 0) {
        // A last line cut short by an earlier crash must not swallow the first
        // new one.
        needsBreak = std::fgetc(f) != '\n';
        std::fseek(f, 0, SEEK_END);
    }

    std::string batch;
    std::size_t bytes = needsBreak ? 2 : 0;
    for (std::size_t i = 0; i < pending_.Count(); ++i)
        bytes += pending_[i].size() + 2;
    batch.reserve(bytes);
    if (needsBreak)
        batch += "\r\n";
    for (std::size_t i = 0; i < pending_.Count(); ++i) {
        batch += pending_[i];
        batch += "\r\n";
    }

    errno = 0;
    const bool written =
        std::fwrite(batch.data(), 1, batch.size(), f) == batch.size() && std::fflush(f) == 0;
    const std::string reason = Reason();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        // Take back whatever part of the batch reached the file, so the retry
        // cannot write a line twice or leave half of one.
        if (oldSize >= 0) {
            std::error_code ignored;
            std::filesystem::resize_file(NativePath(path_), static_cast<std::uintmax_t>(oldSize),
                                         ignored);
        }
        return Fail("Cannot write to file " + path_ + ": " + reason);
    }
    std::swap(lastWritten_, pending_);
    pending_.Clear();
    lastError_.clear();
    return true;
}

} // namespace kevrola
