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

// A process killed inside a write() can leave part of it on disk. Small writes
// that each end at a line end keep that to the rare kill that lands inside one
// of them, instead of anywhere in a batch of megabytes.
constexpr std::size_t WriteChunkBytes = 4096;

bool WriteWholeLines(std::FILE* f, const std::string& batch) {
    std::size_t from = 0;
    while (from < batch.size()) {
        std::size_t to = batch.size();
        if (to - from > WriteChunkBytes) {
            // Every line of a batch ends in CR LF, so a line feed is always ahead.
            const std::size_t lastBreak = batch.rfind('\n', from + WriteChunkBytes - 1);
            to = lastBreak != std::string::npos && lastBreak >= from ? lastBreak + 1
                                                                     : batch.find('\n', from) + 1;
        }
        if (std::fwrite(batch.data() + from, 1, to - from, f) != to - from)
            return false;
        from = to;
    }
    return true;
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
    pending_.Append(lines);
    if (pending_.Empty()) {
        lastWritten_.Clear();
        return true;
    }

    errno = 0;
    std::FILE* f = OpenFile(path_, "a+b");
    if (!f)
        return Fail("Cannot open file " + path_ + " for appending: " + Reason());
    // Unbuffered, so each chunk of whole lines reaches the system as one write.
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
    const bool written = WriteWholeLines(f, batch) && std::fflush(f) == 0;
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
