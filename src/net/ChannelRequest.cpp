#include "net/ChannelRequest.h"

#include <optional>

namespace kevrola::net {

namespace {

constexpr QByteArrayView ShowLine = "kevrola show";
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

} // namespace

QByteArray ChannelRequest::Bytes() const {
    if (kind == Kind::Show)
        return ShowLine.toByteArray() + '\n';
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
