#include "core/HistoryLog.h"

#include "core/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace kevrola {

namespace {

std::string Reason() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

// A process killed inside a write() can leave part of it on disk. Small writes
// that each end at a line end keep that to the rare kill that lands inside one
// of them, instead of anywhere in a batch of megabytes. The lines go out from
// where they are, through one small buffer, so a poll of a million lines does
// not hold them twice more in memory.
constexpr std::size_t WriteChunkBytes = 4096;

class LineWriter {
public:
    explicit LineWriter(std::FILE* f) : f_(f) { chunk_.reserve(WriteChunkBytes); }

    bool Raw(std::string_view bytes) {
        if (chunk_.size() + bytes.size() > WriteChunkBytes && !Flush())
            return false;
        chunk_ += bytes;
        return true;
    }
    bool Lines(const StringList& lines) {
        for (std::size_t i = 0; i < lines.Count(); ++i) {
            const std::string_view line = lines[i];
            if (chunk_.size() + line.size() + 2 > WriteChunkBytes && !Flush())
                return false;
            chunk_ += line;
            chunk_ += "\r\n";
        }
        return true;
    }
    bool Flush() {
        const bool ok = std::fwrite(chunk_.data(), 1, chunk_.size(), f_) == chunk_.size();
        chunk_.clear();
        return ok;
    }

private:
    std::FILE* f_;
    std::string chunk_;
};

} // namespace

bool HistoryLog::Fail(Failure failure, const std::string& reason) {
    lastFailure_ = failure;
    lastReason_ = reason;
    switch (failure) {
    case Failure::Create:
        lastError_ = "Cannot create file " + path_ + ": " + reason;
        break;
    case Failure::Open:
        lastError_ = "Cannot open file " + path_ + " for appending: " + reason;
        break;
    case Failure::Write:
        lastError_ = "Cannot write to file " + path_ + ": " + reason;
        break;
    case Failure::None:
        lastError_.clear();
        break;
    }
    return false;
}

void HistoryLog::ClearFailure() {
    lastFailure_ = Failure::None;
    lastReason_.clear();
    lastError_.clear();
}

bool HistoryLog::EnsureExists() {
    errno = 0;
    // "ab" creates a missing file and never truncates an existing one.
    std::FILE* f = OpenFile(path_, "ab");
    if (!f)
        return Fail(Failure::Create, Reason());
    std::fclose(f);
    ClearFailure();
    return true;
}

bool HistoryLog::Append(const StringList& lines) {
    lastWriteAt_ = -1;
    if (pending_.Empty() && lines.Empty())
        return true;
    if (!Write(lines)) {
        pending_.Append(lines);
        return false;
    }
    pending_.Clear();
    ClearFailure();
    return true;
}

bool HistoryLog::Write(const StringList& lines) {
    errno = 0;
    std::FILE* f = OpenFile(path_, "a+b");
    if (!f)
        return Fail(Failure::Open, Reason());
    // Unbuffered, so each chunk of whole lines reaches the system as one write.
    std::setvbuf(f, nullptr, _IONBF, 0);

    long oldSize = -1;
    std::string_view lineEnd;
    if (std::fseek(f, 0, SEEK_END) == 0)
        oldSize = std::ftell(f);
    if (oldSize > 0 && std::fseek(f, -1, SEEK_END) == 0) {
        // A last line cut short by an earlier crash must not swallow the first
        // new one. A crash between the CR and the LF left a CR that only wants
        // its LF: another CR LF would read back as an empty line.
        const int last = std::fgetc(f);
        lineEnd = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
        std::fseek(f, 0, SEEK_END);
    }

    errno = 0;
    LineWriter out(f);
    // Lines queued by earlier polls go first.
    const bool written = (lineEnd.empty() || out.Raw(lineEnd)) && out.Lines(pending_) &&
                         out.Lines(lines) && out.Flush() && std::fflush(f) == 0;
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
        return Fail(Failure::Write, reason);
    }
    lastWriteAt_ = oldSize;
    return true;
}

} // namespace kevrola
