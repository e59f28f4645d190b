#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>
#include <optional>

namespace kevrola::net {

// What a later launch asks of the monitor that holds its data folder, over the local channel:
// to show its window, who of some names is on, or how it is (a list of the profiles asks each
// one's). One request a connection, one line first ("kevrola show", "kevrola seen 2",
// "kevrola status"), then for seen the names, a line each.
struct ChannelRequest {
    enum class Kind { Show, Seen, Status };
    Kind kind = Kind::Show;
    // Seen: the names asked about, in order, their line ends removed.
    QList<QByteArray> names;

    // The bytes that carry it. A name must hold no line break and no more than MaxNameBytes.
    QByteArray Bytes() const;

    static constexpr int MaxSeenNames = 1000;
    static constexpr int MaxNameBytes = 4096;
    // The first line with its line end. A peer that says more before its first line end is no
    // launch of ours.
    static constexpr int MaxFirstLineBytes = 64;
};

// The holder's answer to a status request: one line, "kevrola status PID USERS GAMES SERVER",
// the counts "-" before its first poll has completed.
struct ChannelStatus {
    qint64 pid = 0;
    // The counts of the last poll that completed; none before the first.
    std::optional<qint64> users;
    std::optional<qint64> games;
    // The status server as the holder polls it, "host:port" or "https://host": printable
    // ASCII without blanks, as the client writes addresses.
    QByteArray server;

    // With its line end. A byte of the server that the line cannot carry becomes "?".
    QByteArray Bytes() const;
    // A line without its line end; none for one that is not a status answer.
    static std::optional<ChannelStatus> Parse(QByteArrayView line);

    // The line with its line end, at most.
    static constexpr int MaxBytes = 1024;
};

// Reads one request from the bytes of a connection as they come, in pieces of any size, and
// without a socket, so that every way a peer can cut or stretch a request is tested and fuzzed
// alone. It holds at most one line, and no line longer than the protocol allows: a peer that
// sends more is turned away before it costs memory.
class ChannelRequestReader {
public:
    enum class State { Reading, Complete, Refused };

    // Takes the next bytes. Bytes after a complete or refused request are not looked at.
    State Feed(QByteArrayView bytes);
    State CurrentState() const { return state_; }
    // Meaningful once Complete.
    const ChannelRequest& Request() const { return request_; }

private:
    State TakeLine(QByteArrayView line);

    State state_ = State::Reading;
    ChannelRequest request_;
    QByteArray line_;
    // Names still to come; -1 before the first line.
    int expected_ = -1;
};

} // namespace kevrola::net
