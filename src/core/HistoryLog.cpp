#include "core/HistoryLog.h"

#include "core/TextFile.h"

#include <algorithm>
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
    // `at`: where in the file the first byte written goes.
    LineWriter(std::FILE* f, std::uint64_t at) : f_(f), at_(at) {}

    bool Raw(std::string_view bytes) { return Line(bytes, {}, false); }
    bool Lines(const StringList& lines) {
        for (std::size_t i = 0; i < lines.Count(); ++i)
            if (!Line(lines[i], {}))
                return false;
        return true;
    }
    // Notes where every `every`-th line begins in `marks`.
    bool Lines(const LineList& lines, std::vector<std::uint64_t>& marks, std::size_t every) {
        bool ok = true;
        std::size_t line = 0;
        lines.ForEach([&](std::string_view head, std::string_view name) {
            if (line++ % every == 0)
                marks.push_back(Position());
            ok = ok && Line(head, name);
        });
        return ok;
    }
    bool Flush() {
        const bool ok = std::fwrite(chunk_, 1, used_, f_) == used_;
        at_ += used_;
        used_ = 0;
        return ok;
    }
    // Where the next byte goes in the file.
    std::uint64_t Position() const { return at_ + used_; }

private:
    // One line, made where it is written. A line longer than a chunk is a write of its own,
    // so that every write still ends at a line end.
    bool Line(std::string_view head, std::string_view name, bool end = true) {
        const std::size_t size = head.size() + name.size() + (end ? 2 : 0);
        if (used_ + size > WriteChunkBytes && used_ > 0 && !Flush())
            return false;
        if (size > WriteChunkBytes) {
            std::string whole;
            whole.reserve(size);
            whole.append(head).append(name).append(end ? "\r\n" : "");
            at_ += whole.size();
            return std::fwrite(whole.data(), 1, whole.size(), f_) == whole.size();
        }
        Put(head);
        Put(name);
        if (end)
            Put("\r\n");
        return true;
    }
    void Put(std::string_view bytes) {
        if (bytes.empty())
            return;
        std::memcpy(chunk_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }

    std::FILE* f_;
    std::uint64_t at_;
    char chunk_[WriteChunkBytes];
    std::size_t used_ = 0;
};

} // namespace

bool HistoryLog::Fail(Failure failure, std::string reason) {
    lastFailure_ = failure;
    lastReason_ = std::move(reason);
    return false;
}

void HistoryLog::ClearFailure() {
    lastFailure_ = Failure::None;
    lastReason_.clear();
}

bool HistoryLog::EnsureExists() {
    std::string reason;
    // "ab" creates a missing file and never truncates an existing one.
    std::FILE* f = OpenFile(path_, "ab", &reason);
    if (!f)
        return Fail(Failure::Create, reason);
    std::fclose(f);
    ClearFailure();
    return true;
}

bool HistoryLog::Append(const StringList& lines) {
    return Append(LineList(lines));
}

bool HistoryLog::Append(const LineList& lines) {
    lastWriteAt_ = -1;
    lastLinesAt_ = -1;
    lastLinesEnd_ = -1;
    lastMarks_.clear();
    writtenQueue_ = StringList();
    if (pending_.Empty() && lines.Empty())
        return true;
    if (!Write(lines)) {
        Queue(lines);
        return false;
    }
    writtenQueue_ = std::exchange(pending_, StringList());
    pendingBytes_ = 0;
    ClearFailure();
    return true;
}

namespace {

std::size_t WrittenBytes(const LineList& lines) {
    return lines.TextBytes() + 2 * lines.Count();
}

} // namespace

void HistoryLog::Queue(const LineList& lines) {
    // The newest lines are kept, as many as fit: the queue's oldest go first, then those of
    // `lines` that still do not fit, which are never made into text.
    std::size_t added = WrittenBytes(lines);
    std::size_t first = 0;
    while (first < pending_.Count() && pendingBytes_ + added > maxPendingBytes_)
        pendingBytes_ -= pending_[first++].size() + 2;
    if (first > 0) {
        StringList kept;
        kept.ReserveMore(pending_.Count() - first, pendingBytes_);
        for (std::size_t i = first; i < pending_.Count(); ++i)
            kept.Add(pending_[i]);
        pending_ = std::move(kept);
    }
    std::size_t skip = 0;
    for (; skip < lines.Count() && pendingBytes_ + added > maxPendingBytes_; ++skip)
        added -= lines.LineBytes(skip) + 2;
    dropped_ += first + skip;
    pending_.ReserveMore(lines.Count() - skip, added);
    std::size_t index = 0;
    lines.ForEach([&](std::string_view head, std::string_view name) {
        if (index++ >= skip)
            pending_.AddJoined({head, name});
    });
    pendingBytes_ += added;
}

bool HistoryLog::RoomFor(std::uint64_t bytes) {
    if (minFreeBytes_ == 0)
        return true;
    std::error_code ec;
    const std::filesystem::path file = NativePath(path_);
    const std::filesystem::space_info space =
        std::filesystem::space(file.has_parent_path() ? file.parent_path() : file, ec);
    // A disk that does not say is left to the write itself to find full.
    if (ec || space.available == static_cast<std::uintmax_t>(-1))
        return true;
    lastFreeBytes_ = space.available;
    if (space.available >= minFreeBytes_ && space.available - minFreeBytes_ >= bytes)
        return true;
    return Fail(Failure::LowSpace);
}

bool HistoryLog::Write(const LineList& lines) {
    // All or nothing here too: the lines wait until there is room for them.
    if (!RoomFor(pendingBytes_ + WrittenBytes(lines) + 2))
        return false;
    std::string openReason;
    std::FILE* f = OpenFile(path_, "a+b", &openReason);
    if (!f)
        return Fail(Failure::Open, openReason);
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
    LineWriter out(f, oldSize > 0 ? static_cast<std::uint64_t>(oldSize) : 0);
    // Lines queued by earlier polls go first.
    bool written = (lineEnd.empty() || out.Raw(lineEnd)) && out.Lines(pending_);
    const std::uint64_t linesAt = out.Position();
    std::vector<std::uint64_t> marks;
    written = written && out.Lines(lines, marks, MarkEvery);
    const std::uint64_t linesEnd = out.Position();
    written = written && out.Flush() && std::fflush(f) == 0;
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
    lastLinesAt_ = static_cast<long long>(linesAt);
    lastLinesEnd_ = static_cast<long long>(linesEnd);
    lastMarks_ = std::move(marks);
    return true;
}

} // namespace kevrola
