#include "net/AnswerReader.h"

namespace kevrola::net {

namespace {

constexpr qsizetype kStatusLineMinLength = 12; // "HTTP/1.0 200"
constexpr QByteArrayView kStatusPattern = "HTTP/#.# ###";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether these first bytes of the first line can still become a status line. The line end may
// directly follow the code.
bool couldStartStatusLine(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size() && i <= kStatusLineMinLength; ++i) {
        const char c = line[i];
        if (i == kStatusLineMinLength)
            return c == ' ' || c == '\r' || c == '\n';
        const char expected = kStatusPattern[i];
        if (expected == '#' ? !isDigit(c) : c != expected)
            return false;
    }
    return true;
}

bool isStatusLine(QByteArrayView line) {
    return line.size() >= kStatusLineMinLength && couldStartStatusLine(line) &&
           (line.size() == kStatusLineMinLength || line[kStatusLineMinLength] == ' ');
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// For quoting received bytes in messages: short, and with control bytes made visible.
QString quoted(QByteArrayView bytes) {
    constexpr qsizetype kMaxQuoted = 40;
    QString text;
    for (qsizetype i = 0; i < bytes.size() && i < kMaxQuoted; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            text += QLatin1Char(static_cast<char>(c));
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > kMaxQuoted)
        text += QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<qint64> parseLength(QByteArrayView text) {
    constexpr qsizetype kMaxDigits = 18; // stays far below the qint64 limit
    if (text.isEmpty() || text.size() > kMaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

AnswerReader::AnswerReader(BodyHandling bodyHandling) : m_bodyHandling(bodyHandling) {}

AnswerReader::Result AnswerReader::feed(QByteArrayView chunk) {
    Result result;
    qsizetype pos = 0;
    while (m_state == State::Header && pos < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? chunk.size() : newline + 1;
        const QByteArrayView piece = chunk.sliced(pos, end - pos);
        pos = end;

        // The first line is judged on its first bytes, before the size limit, so that a
        // non-HTTP stream is reported as such.
        if (m_firstLine && m_line.size() <= kStatusLineMinLength) {
            QByteArray start = m_line;
            start += piece.first(qMin<qsizetype>(piece.size(), 64));
            if (!couldStartStatusLine(start)) {
                fail(
                    QStringLiteral("not an HTTP answer (first line starts %1)").arg(quoted(start)));
                break;
            }
        }
        if (m_headerBytes + piece.size() > kMaxHeaderBytes) {
            fail(QStringLiteral("answer header larger than %1 bytes").arg(kMaxHeaderBytes));
            break;
        }
        m_headerBytes += piece.size();

        if (newline < 0) {
            m_line += piece;
            break;
        }
        m_line += piece.chopped(1);
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        takeLine(m_line);
        m_line.clear();
        result.headerCompleted = m_state == State::Body;
    }
    if (m_state == State::Body && pos < chunk.size())
        result.body = takeBody(chunk.sliced(pos));
    result.failed = m_state == State::Failed;
    return result;
}

void AnswerReader::takeLine(QByteArrayView line) {
    if (m_firstLine) {
        m_firstLine = false;
        if (!isStatusLine(line)) {
            fail(QStringLiteral("not an HTTP answer (first line %1)").arg(quoted(line)));
            return;
        }
        m_statusCode = line.sliced(9, 3).toInt();
        if (line.size() > kStatusLineMinLength)
            m_reason = trimmed(line.sliced(kStatusLineMinLength + 1)).toByteArray();
        return;
    }
    if (line.isEmpty()) {
        completeHeader();
        return;
    }
    if (isBlank(line.front())) {
        // An old-style continuation of the previous field's value.
        if (!m_fields.isEmpty()) {
            HeaderField& last = m_fields.last();
            const QByteArrayView more = trimmed(line);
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
    const QByteArrayView name = trimmed(line.first(colon));
    if (name.isEmpty())
        return;
    m_fields.append({name.toByteArray(), trimmed(line.sliced(colon + 1)).toByteArray()});
}

void AnswerReader::completeHeader() {
    if (m_bodyHandling == BodyHandling::Keep) {
        for (const HeaderField& field : std::as_const(m_fields)) {
            if (field.name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                const std::optional<qint64> length = parseLength(field.value);
                if (!length) {
                    fail(QStringLiteral("invalid Content-Length %1").arg(quoted(field.value)));
                    return;
                }
                if (m_contentLength && *m_contentLength != *length) {
                    fail(QStringLiteral("conflicting Content-Length values %1 and %2")
                             .arg(*m_contentLength)
                             .arg(*length));
                    return;
                }
                m_contentLength = length;
            } else if (field.name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 &&
                       field.value.compare("identity", Qt::CaseInsensitive) != 0) {
                // Stored as is, the encoded body would be a corrupt file.
                fail(QStringLiteral("unsupported Transfer-Encoding %1").arg(quoted(field.value)));
                return;
            }
        }
    }
    m_state = State::Body;
}

QByteArrayView AnswerReader::takeBody(QByteArrayView bytes) {
    m_bodyReceived += bytes.size();
    if (m_bodyHandling == BodyHandling::Ignore)
        return {};
    if (m_contentLength)
        bytes = bytes.first(qMin<qint64>(bytes.size(), *m_contentLength - m_bodyKept));
    m_bodyKept += bytes.size();
    return bytes;
}

AnswerReader::State AnswerReader::finish() {
    if (m_state == State::Header) {
        if (m_headerBytes == 0)
            fail(QStringLiteral("the connection was closed without an answer"));
        else
            fail(QStringLiteral("the connection was closed before the answer header was complete "
                                "(%1 bytes received)")
                     .arg(m_headerBytes));
    } else if (m_state == State::Body) {
        if (m_contentLength && m_bodyKept < *m_contentLength)
            fail(QStringLiteral("body cut short: received %1 of %2 bytes announced by "
                                "Content-Length")
                     .arg(m_bodyKept)
                     .arg(*m_contentLength));
        else
            m_state = State::Complete;
    }
    return m_state;
}

std::optional<QByteArray> AnswerReader::headerValue(QByteArrayView name) const {
    for (const HeaderField& field : m_fields) {
        if (QByteArrayView(field.name).compare(name, Qt::CaseInsensitive) == 0)
            return field.value;
    }
    return std::nullopt;
}

void AnswerReader::fail(const QString& error) {
    m_state = State::Failed;
    m_error = error;
}

} // namespace kevrola::net
