#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kevrola::net {

// What a later launch asks of the monitor that holds its data folder, over the local channel:
// to show its window, or who of some names is on. One request a connection, one line first
// ("kevrola show", "kevrola seen 2"), then the names, a line each.
struct ChannelRequest {
    enum class Kind { Show, Seen };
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
