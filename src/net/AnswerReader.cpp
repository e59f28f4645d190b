#include "net/AnswerReader.h"

namespace kevrola::net {

namespace {

constexpr qsizetype StatusLineMinLength = 12; // "HTTP/1.0 200"
constexpr QByteArrayView StatusPattern = "HTTP/#.# ###";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether these first bytes of the first line can still become a status line. The line end may
// directly follow the code.
bool CouldStartStatusLine(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size() && i <= StatusLineMinLength; ++i) {
        const char c = line[i];
        if (i == StatusLineMinLength)
            return c == ' ' || c == '\r' || c == '\n';
        const char expected = StatusPattern[i];
        if (expected == '#' ? !IsDigit(c) : c != expected)
            return false;
    }
    return true;
}

bool IsStatusLine(QByteArrayView line) {
    return line.size() >= StatusLineMinLength && CouldStartStatusLine(line) &&
           (line.size() == StatusLineMinLength || line[StatusLineMinLength] == ' ');
}

QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

// For quoting received bytes in messages: short, and with control bytes made visible.
QString Quoted(QByteArrayView bytes) {
    constexpr qsizetype MaxQuoted = 40;
    QString text;
    for (qsizetype i = 0; i < bytes.size() && i < MaxQuoted; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            text += QLatin1Char(static_cast<char>(c));
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > MaxQuoted)
        text += QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<qint64> ParseLength(QByteArrayView text) {
    constexpr qsizetype MaxDigits = 18; // stays far below the qint64 limit
    if (text.isEmpty() || text.size() > MaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

AnswerReader::AnswerReader(BodyHandling bodyHandling) : bodyHandling_(bodyHandling) {}

AnswerReader::Result AnswerReader::Feed(QByteArrayView chunk) {
    Result result;
    qsizetype pos = 0;
    while (state_ == State::Header && pos < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? chunk.size() : newline + 1;
        const QByteArrayView piece = chunk.sliced(pos, end - pos);
        pos = end;

        // The first line is judged on its first bytes, before the size limit, so that a
        // non-HTTP stream is reported as such.
        if (firstLine_ && line_.size() <= StatusLineMinLength) {
            QByteArray start = line_;
            start += piece.first(qMin<qsizetype>(piece.size(), 64));
            if (!CouldStartStatusLine(start)) {
                Fail(tr("not an HTTP answer (first line starts %1)").arg(Quoted(start)));
                break;
            }
        }
        if (headerBytes_ + piece.size() > MaxHeaderBytes) {
            Fail(tr("answer header larger than %1 bytes").arg(MaxHeaderBytes));
            break;
        }
        headerBytes_ += piece.size();

        if (newline < 0) {
            line_ += piece;
            break;
        }
        line_ += piece.chopped(1);
        if (line_.endsWith('\r'))
            line_.chop(1);
        TakeLine(line_);
        line_.clear();
        result.headerCompleted = state_ == State::Body;
    }
    if (state_ == State::Body && pos < chunk.size())
        result.body = TakeBody(chunk.sliced(pos));
    result.failed = state_ == State::Failed;
    return result;
}

void AnswerReader::TakeLine(QByteArrayView line) {
    if (firstLine_) {
        firstLine_ = false;
        if (!IsStatusLine(line)) {
            Fail(tr("not an HTTP answer (first line %1)").arg(Quoted(line)));
            return;
        }
        statusCode_ = line.sliced(9, 3).toInt();
        return;
    }
    if (line.isEmpty()) {
        CompleteHeader();
        return;
    }
    if (IsBlank(line.front())) {
        // An old-style continuation of the previous field's value.
        if (!fields_.isEmpty()) {
            HeaderField& last = fields_.last();
            const QByteArrayView more = Trimmed(line);
            if (!last.value.isEmpty() && !more.isEmpty())
                last.value += ' ';
            last.value += more;
        }
        return;
    }
    // Lines that are not "name: value" carry nothing usable; like most clients, skip them.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArrayView name = Trimmed(line.first(colon));
    if (name.isEmpty())
        return;
    fields_.append({name.toByteArray(), Trimmed(line.sliced(colon + 1)).toByteArray()});
}

void AnswerReader::CompleteHeader() {
    if (bodyHandling_ == BodyHandling::Keep) {
        for (const HeaderField& field : std::as_const(fields_)) {
            if (field.name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                const std::optional<qint64> length = ParseLength(field.value);
                if (!length) {
                    Fail(tr("invalid Content-Length %1").arg(Quoted(field.value)));
                    return;
                }
                if (contentLength_ && *contentLength_ != *length) {
                    Fail(tr("conflicting Content-Length values %1 and %2")
                             .arg(*contentLength_)
                             .arg(*length));
                    return;
                }
                contentLength_ = length;
            } else if (field.name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 &&
                       field.value.compare("identity", Qt::CaseInsensitive) != 0) {
                // Stored as is, the encoded body would be a corrupt file.
                Fail(tr("unsupported Transfer-Encoding %1").arg(Quoted(field.value)));
                return;
            }
        }
    }
    state_ = State::Body;
}

QByteArrayView AnswerReader::TakeBody(QByteArrayView bytes) {
    bodyReceived_ += bytes.size();
    if (bodyHandling_ == BodyHandling::Ignore)
        return {};
    if (contentLength_)
        bytes = bytes.first(qMin<qint64>(bytes.size(), *contentLength_ - bodyKept_));
    bodyKept_ += bytes.size();
    return bytes;
}

AnswerReader::State AnswerReader::Finish() {
    if (state_ == State::Header) {
        if (headerBytes_ == 0)
            Fail(tr("the connection was closed without an answer"));
        else
            Fail(tr("the connection was closed before the answer header was complete "
                    "(%1 bytes received)")
                     .arg(headerBytes_));
    } else if (state_ == State::Body) {
        if (contentLength_ && bodyKept_ < *contentLength_)
            Fail(tr("body cut short: received %1 of %2 bytes announced by "
                    "Content-Length")
                     .arg(bodyKept_)
                     .arg(*contentLength_));
        else
            state_ = State::Complete;
    }
    return state_;
}

std::optional<QByteArray> AnswerReader::HeaderValue(QByteArrayView name) const {
    for (const HeaderField& field : fields_) {
        if (QByteArrayView(field.name).compare(name, Qt::CaseInsensitive) == 0)
            return field.value;
    }
    return std::nullopt;
}

void AnswerReader::Fail(const QString& error) {
    state_ = State::Failed;
    error_ = error;
}

} // namespace kevrola::net
