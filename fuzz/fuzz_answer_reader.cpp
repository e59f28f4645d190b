// Feeds an arbitrary byte stream to the HTTP answer reader as a server would send it, in chunks
// whose sizes come from the input too, and checks that every answer ends complete or failed,
// that a complete one carries exactly the body the stream holds, and that the reader's memory
// stays bounded by the header limit however long the stream is. A complete redirect's Location
// is resolved as the client would, against a plain and a TLS address.
//
// Input layout:
//   byte 0        bit 0 set: read the answer as for HEAD (body ignored)
//   byte 1        n, the number of chunk steps (taken modulo 33)
//   2n bytes      per step: the chunk length (0..255) and how often that chunk is sent
//                 again (0..255), so a short input can make a header or body of megabytes
//   the rest      the bytes the server sends; the steps are applied round robin until they
//                 are used up, and with no steps the whole rest is one chunk

#include "net/AnswerReader.h"
#include "net/HttpAddress.h"
#include "net/Redirect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sanitizer/allocator_interface.h>
#include <string>
#include <string_view>
#include <vector>

using kevrola::net::AnswerReader;
using kevrola::net::MaxHeaderBytes;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_answer_reader: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

// Heap bytes allocated and not yet freed while the reader runs, and the peak of that; counted
// only inside the reader's calls so the fuzzer's own copies of the stream do not count.
bool gCounting = false;
long long gLive = 0;
long long gPeak = 0;

void OnMalloc(const volatile void*, std::size_t size) {
    if (!gCounting)
        return;
    gLive += static_cast<long long>(size);
    gPeak = std::max(gPeak, gLive);
}

void OnFree(const volatile void* p) {
    if (gCounting && p)
        gLive -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}

struct Counting {
    Counting() { gCounting = true; }
    ~Counting() { gCounting = false; }
};

// Legitimate header bookkeeping costs a few dozen bytes per header byte at worst (a field per
// three-byte "a:" line, list growth doubling), plus the error message; a reader that kept the
// body, or header bytes past the limit, exceeds this by far on multi-megabyte streams.
constexpr long long MemoryPerHeaderByte = 128;
constexpr long long MemorySlack = 64 * 1024;
// A body phase feed may allocate at most an error message.
constexpr long long BodyGrowthSlack = 4096;
// Bounds each run's time while still allowing streams far larger than the header limit.
constexpr std::size_t MaxStreamBytes = 1024 * 1024;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Reference {
    bool statusLine = false;
    int statusCode = 0;
    // Offset just past the blank line that ends the header, if the stream has one.
    std::optional<std::size_t> headerEnd;
};

Reference Analyse(std::string_view stream) {
    Reference r;
    std::size_t start = 0;
    bool first = true;
    while (start < stream.size()) {
        const std::size_t lf = stream.find('\n', start);
        if (lf == std::string_view::npos)
            break;
        std::string_view line = stream.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = lf + 1;
        if (first) {
            first = false;
            const std::string_view pattern = "HTTP/#.# ###";
            r.statusLine = line.size() >= pattern.size() &&
                           (line.size() == pattern.size() || line[pattern.size()] == ' ');
            for (std::size_t i = 0; r.statusLine && i < pattern.size(); ++i)
                r.statusLine = pattern[i] == '#' ? IsDigit(line[i]) : line[i] == pattern[i];
            if (r.statusLine)
                r.statusCode = std::stoi(std::string(line.substr(9, 3)));
            continue;
        }
        if (line.empty()) {
            r.headerEnd = start;
            break;
        }
    }
    return r;
}

bool Trimmed(const QByteArray& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return text.isEmpty() || (!blank(text.front()) && !blank(text.back()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) == 0)
        Fail("cannot install the allocation hooks");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const bool ignoreBody = (data[0] & 1) != 0;
    std::size_t steps = data[1] % 33;
    std::size_t pos = 2;
    steps = std::min(steps, (size - pos) / 2);
    const std::uint8_t* const schedule = data + pos;
    pos += 2 * steps;
    const char* const bytes = reinterpret_cast<const char*>(data + pos);
    const std::size_t available = size - pos;

    gLive = 0;
    gPeak = 0;
    std::optional<AnswerReader> reader;
    {
        Counting counting;
        reader.emplace(ignoreBody ? AnswerReader::BodyHandling::Ignore
                                  : AnswerReader::BodyHandling::Keep);
    }

    std::string stream; // everything sent, in order
    std::string body;   // everything handed out as body
    bool headerSeen = false;
    bool failedSeen = false;
    long long liveAtHeader = 0;
    std::size_t consumed = 0;

    auto feed = [&](std::string_view chunk) {
        stream.append(chunk);
        AnswerReader::Result result;
        {
            Counting counting;
            result =
                reader->Feed(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
        }
        Check(reader->HeaderBytes() <= MaxHeaderBytes, "header bytes past the limit");
        if (failedSeen) {
            Check(result.failed && !result.headerCompleted && result.body.isEmpty(),
                  "a failed answer came back to life");
            return;
        }
        Check(result.failed == (reader->CurrentState() == AnswerReader::State::Failed),
              "the result and the state disagree on failure");
        if (result.headerCompleted) {
            Check(!headerSeen, "the header completed twice");
            headerSeen = true;
            liveAtHeader = gLive;
        }
        if (!result.body.isEmpty()) {
            Check(headerSeen, "body bytes before the header was complete");
            Check(!ignoreBody, "body bytes handed out for HEAD");
            Check(result.body.data() >= chunk.data() &&
                      result.body.data() + result.body.size() <= chunk.data() + chunk.size(),
                  "the body view points outside the chunk");
            body.append(result.body.data(), static_cast<std::size_t>(result.body.size()));
        }
        if (headerSeen && !result.failed)
            Check(gLive <= liveAtHeader + BodyGrowthSlack, "the reader keeps body bytes");
        if (result.failed) {
            failedSeen = true;
            Check(!reader->Error().isEmpty(), "a failure without a message");
        }
    };

    if (steps == 0) {
        feed(std::string_view(bytes, available));
        consumed = available;
    }
    while (consumed < available && stream.size() < MaxStreamBytes) {
        const std::size_t before = consumed;
        for (std::size_t s = 0; s < steps && consumed < available; ++s) {
            const std::size_t length = std::min<std::size_t>(schedule[2 * s], available - consumed);
            const std::string_view chunk(bytes + consumed, length);
            consumed += length;
            const int sends = 1 + schedule[2 * s + 1];
            for (int i = 0; i < sends && stream.size() < MaxStreamBytes; ++i)
                feed(chunk);
            if (failedSeen)
                break;
        }
        if (failedSeen) {
            // One more chunk after a failure must find the reader still failed.
            feed(std::string_view(bytes + consumed, available - consumed));
            break;
        }
        if (consumed == before) {
            // Steps of length zero only: send the rest at once.
            feed(std::string_view(bytes + consumed, available - consumed));
            consumed = available;
        }
    }

    AnswerReader::State end;
    {
        Counting counting;
        end = reader->Finish();
    }
    Check(end == AnswerReader::State::Complete || end == AnswerReader::State::Failed,
          "Finish() left the answer open");
    Check(end == reader->CurrentState(), "Finish() and CurrentState() disagree");
    Check(gPeak <= MemoryPerHeaderByte * reader->HeaderBytes() + MemorySlack,
          "the reader's memory grew past its header bound");
    if (end == AnswerReader::State::Failed) {
        Check(!reader->Error().isEmpty(), "a failure without a message");
        return 0;
    }

    Check(headerSeen, "complete without a complete header");
    const Reference ref = Analyse(stream);
    Check(ref.statusLine, "complete without a valid status line");
    Check(ref.headerEnd.has_value() &&
              *ref.headerEnd == static_cast<std::size_t>(reader->HeaderBytes()),
          "the header ended elsewhere than at the first blank line");
    Check(reader->StatusCode() == ref.statusCode, "the status code differs from the line");
    for (const auto& field : reader->HeaderFields()) {
        Check(!field.name.isEmpty(), "a header field without a name");
        Check(!field.name.contains('\n') && !field.value.contains('\n'),
              "a header field holds a line end");
        Check(!field.name.contains(':'), "a header field name holds a colon");
        Check(Trimmed(field.name) && Trimmed(field.value), "a header field is not trimmed");
    }
    if (kevrola::net::IsRedirectStatus(reader->StatusCode())) {
        if (const std::optional<QByteArray> location = reader->HeaderValue("Location")) {
            for (const char* base : {"game.example/status/server.dat", "https://game.example/s"}) {
                const std::optional<kevrola::net::HttpAddress> next = kevrola::net::ResolveLocation(
                    *kevrola::net::HttpAddress::Parse(QLatin1String(base)), *location);
                if (next) {
                    Check(!next->host.isEmpty() && next->path.startsWith(u'/'),
                          "a Location led to an address without host or path");
                    for (QChar c : next->path)
                        Check(c.unicode() > 0x20 && c.unicode() < 0x7f,
                              "a Location led to a path that would break the request line");
                }
            }
        }
    }
    const std::size_t sentBody = stream.size() - *ref.headerEnd;
    Check(reader->BodyBytesReceived() == static_cast<qint64>(sentBody),
          "body bytes received differ from those sent");
    if (ignoreBody) {
        Check(body.empty() && reader->BodyBytesKept() == 0, "a HEAD answer kept body bytes");
        return 0;
    }
    Check(reader->BodyBytesKept() == static_cast<qint64>(body.size()),
          "body bytes kept differ from those handed out");
    std::size_t expectedBody = sentBody;
    if (const auto length = reader->ContentLength()) {
        Check(reader->HeaderValue("content-length").has_value(),
              "a length without a Content-Length field");
        Check(*length <= static_cast<qint64>(sentBody), "complete with fewer bytes than announced");
        expectedBody = static_cast<std::size_t>(*length);
    } else {
        Check(!reader->HeaderValue("content-length").has_value(),
              "a Content-Length field without a length");
    }
    Check(std::string_view(body) == std::string_view(stream).substr(*ref.headerEnd, expectedBody),
          "the body differs from the bytes after the header");
    return 0;
}
