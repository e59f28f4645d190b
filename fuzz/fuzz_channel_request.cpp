// Feeds an arbitrary byte stream to the local channel's request reader as a later launch (or
// any local process) would send it, in pieces whose sizes come from the input too, and checks
// the reader against a plain model that reads the whole stream at once: the same outcome
// (still reading, complete, refused) and, when complete, the same request. Then checks that a
// complete request, written out again, reads back to itself.
//
// Input layout:
//   byte 0        n, the number of piece lengths (taken modulo 17)
//   n bytes       the piece lengths (0..255; 0 feeds an empty piece), used round robin; a
//                 round that takes nothing is followed by the whole rest
//   the rest      the bytes the peer sends; with no lengths it is one piece

#include "net/ChannelRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using kevrola::net::ChannelRequest;
using kevrola::net::ChannelRequestReader;
using State = ChannelRequestReader::State;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_channel_request: %s\n", what);
        std::abort();
    }
}

struct ModelOutcome {
    State state = State::Reading;
    bool seen = false;
    bool status = false;
    std::vector<std::string> names;
};

// The protocol as its description reads, on the whole stream: a first line of at most 64 bytes
// with its line end, "kevrola show", "kevrola status" or "kevrola seen N" with N from 1 to 1000 in
// decimal digits alone (blanks around N allowed), then N lines of at most 4096 bytes each before
// their line end.
ModelOutcome Model(std::string_view stream) {
    ModelOutcome out;
    std::size_t at = 0;
    auto nextLine = [&](std::size_t most, std::string_view& line) -> State {
        const std::size_t end = stream.find('\n', at);
        if (end == std::string_view::npos)
            return stream.size() - at > most ? State::Refused : State::Reading;
        if (end - at + 1 > most)
            return State::Refused;
        line = stream.substr(at, end - at);
        at = end + 1;
        return State::Complete;
    };
    std::string_view first;
    out.state = nextLine(ChannelRequest::MaxFirstLineBytes, first);
    if (out.state != State::Complete)
        return out;
    if (first == "kevrola show")
        return out;
    if (first == "kevrola status") {
        out.status = true;
        return out;
    }
    const std::string_view prefix = "kevrola seen ";
    if (first.substr(0, prefix.size()) != prefix) {
        out.state = State::Refused;
        return out;
    }
    std::string_view count = first.substr(prefix.size());
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (!count.empty() && blank(count.front()))
        count.remove_prefix(1);
    while (!count.empty() && blank(count.back()))
        count.remove_suffix(1);
    long long n = 0;
    bool digits = !count.empty() && count.size() <= 4;
    for (std::size_t i = 0; digits && i < count.size(); ++i) {
        if (count[i] < '0' || count[i] > '9')
            digits = false;
        else
            n = n * 10 + (count[i] - '0');
    }
    if (!digits || n < 1 || n > ChannelRequest::MaxSeenNames) {
        out.state = State::Refused;
        return out;
    }
    out.seen = true;
    for (long long k = 0; k < n; ++k) {
        std::string_view name;
        out.state = nextLine(std::size_t(ChannelRequest::MaxNameBytes) + 1, name);
        if (out.state != State::Complete)
            return out;
        out.names.emplace_back(name);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t steps = data[0] % 17;
    if (size < 1 + steps)
        return 0;
    const std::uint8_t* lengths = data + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1 + steps),
                                  size - 1 - steps);

    ChannelRequestReader reader;
    std::size_t at = 0;
    std::size_t roundStart = 0;
    for (std::size_t step = 0; at < stream.size() && reader.CurrentState() == State::Reading;
         ++step) {
        std::size_t piece = steps == 0 ? stream.size() : lengths[step % steps];
        // A round of lengths that were all 0 has fed only empty pieces: the rest goes at once.
        if (steps != 0 && step % steps == 0) {
            if (step != 0 && at == roundStart)
                piece = stream.size();
            roundStart = at;
        }
        const std::size_t taken = std::min(piece, stream.size() - at);
        const State before = reader.CurrentState();
        const State after = reader.Feed(QByteArrayView(stream.data() + at, qsizetype(taken)));
        Check(after == reader.CurrentState(), "Feed's result differs from CurrentState()");
        Check(before == State::Reading || after == before, "a finished reader changed its mind");
        at += taken;
    }

    const ModelOutcome model = Model(stream);
    Check(reader.CurrentState() == model.state, "the reader and the model disagree");
    if (model.state != State::Complete)
        return 0;
    const ChannelRequest& request = reader.Request();
    Check((request.kind == ChannelRequest::Kind::Seen) == model.seen, "the kinds differ");
    Check((request.kind == ChannelRequest::Kind::Status) == model.status, "the kinds differ");
    Check(std::size_t(request.names.size()) == model.names.size(), "the name counts differ");
    for (std::size_t i = 0; i < model.names.size(); ++i)
        Check(std::string_view(request.names[qsizetype(i)].constData(),
                               std::size_t(request.names[qsizetype(i)].size())) == model.names[i],
              "a name differs");

    // What the launch's end writes reads back to the same request.
    ChannelRequestReader again;
    Check(again.Feed(request.Bytes()) == State::Complete, "a written request does not read back");
    Check(again.Request().kind == request.kind && again.Request().names == request.names,
          "a written request reads back to another");
    return 0;
}
