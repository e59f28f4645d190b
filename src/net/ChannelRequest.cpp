#include "net/ChannelRequest.h"

#include <algorithm>
#include <optional>

namespace kevrola::net {

namespace {

constexpr QByteArrayView ShowLine = "kevrola show";
constexpr QByteArrayView StatusLine = "kevrola status";
// Followed by the count of names.
constexpr QByteArrayView SeenPrefix = "kevrola seen ";

// The count of a seen request: decimal digits alone, blanks around them allowed. Qt's own
// conversion would also take a sign, and stop at a NUL byte as if the line ended there.
std::optional<int> Count(QByteArrayView text) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        count = count * 10 + (c - '0');
    }
    return count;
}

// A count or a process number: decimal digits alone, at most `most` of them.
std::optional<qint64> Number(QByteArrayView text, qsizetype most) {
    if (text.isEmpty() || text.size() > most)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool Printable(char c) {
    return c > ' ' && c < 0x7f;
}

} // namespace

QByteArray ChannelStatus::Bytes() const {
    const auto count = [](const std::optional<qint64>& n) {
        return n ? QByteArray::number(*n) : QByteArray("-");
    };
    QByteArray shown = server.left(MaxBytes / 2);
    for (char& c : shown)
        if (!Printable(c))
            c = '?';
    return StatusLine.toByteArray() + ' ' + QByteArray::number(pid) + ' ' + count(users) + ' ' +
           count(games) + ' ' + shown + '\n';
}

std::optional<ChannelStatus> ChannelStatus::Parse(QByteArrayView line) {
    if (line.size() >= MaxBytes || !line.startsWith(StatusLine) ||
        !line.sliced(StatusLine.size()).startsWith(' '))
        return std::nullopt;
    const QList<QByteArray> fields = line.sliced(StatusLine.size() + 1).toByteArray().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    ChannelStatus status;
    const std::optional<qint64> pid = Number(fields[0], 10);
    if (!pid || *pid == 0)
        return std::nullopt;
    status.pid = *pid;
    const bool polled = fields[1] != "-";
    if (polled != (fields[2] != "-"))
        return std::nullopt;
    if (polled) {
        status.users = Number(fields[1], 12);
        status.games = Number(fields[2], 12);
        if (!status.users || !status.games)
            return std::nullopt;
    }
    status.server = fields[3];
    if (status.server.isEmpty() ||
        !std::all_of(status.server.begin(), status.server.end(), Printable))
        return std::nullopt;
    return status;
}

QByteArray ChannelRequest::Bytes() const {
    if (kind == Kind::Show)
        return ShowLine.toByteArray() + '\n';
    if (kind == Kind::Status)
        return StatusLine.toByteArray() + '\n';
    QByteArray bytes = SeenPrefix.toByteArray() + QByteArray::number(names.size()) + '\n';
    for (const QByteArray& name : names)
        bytes += name + '\n';
    return bytes;
}

ChannelRequestReader::State ChannelRequestReader::Feed(QByteArrayView bytes) {
    while (state_ == State::Reading && !bytes.isEmpty()) {
        // With its line end.
        const qsizetype most =
            expected_ < 0 ? ChannelRequest::MaxFirstLineBytes : ChannelRequest::MaxNameBytes + 1;
        const qsizetype end = bytes.indexOf('\n');
        const qsizetype taken = end < 0 ? bytes.size() : end + 1;
        if (line_.size() + taken > most) {
            state_ = State::Refused;
            break;
        }
        line_.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (end < 0)
            break;
        line_.chop(1);
        state_ = TakeLine(line_);
        line_.clear();
    }
    return state_;
}

ChannelRequestReader::State ChannelRequestReader::TakeLine(QByteArrayView line) {
    if (expected_ > 0) {
        request_.names.append(line.toByteArray());
        return --expected_ == 0 ? State::Complete : State::Reading;
    }
    if (line == ShowLine) {
        request_.kind = ChannelRequest::Kind::Show;
        return State::Complete;
    }
    if (line == StatusLine) {
        request_.kind = ChannelRequest::Kind::Status;
        return State::Complete;
    }
    if (!line.startsWith(SeenPrefix))
        return State::Refused;
    const std::optional<int> count = Count(line.sliced(SeenPrefix.size()));
    if (!count || *count < 1 || *count > ChannelRequest::MaxSeenNames)
        return State::Refused;
    request_.kind = ChannelRequest::Kind::Seen;
    request_.names.reserve(*count);
    expected_ = *count;
    return State::Reading;
}

} // namespace kevrola::net
