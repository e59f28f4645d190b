#include "app/HiddenPassword.h"

#include "net/ProxyChoice.h"

#include <QString>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
// Needs windows.h before it.
#include <shellapi.h>
#endif

namespace kevrola {

namespace {

constexpr char16_t Star = u'*';

// An argument that holds a --proxy value: the option's own (--proxy=URL) or the one after it
// (--proxy URL), as the options' parser reads them. The offset is where the value starts.
struct ProxyValue {
    std::size_t argument = 0;
    std::size_t offset = 0;
};

const std::u16string ProxyOption = u"--proxy";

std::vector<ProxyValue> ProxyValues(const std::vector<std::u16string>& arguments) {
    std::vector<ProxyValue> values;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        // What follows "--" is no option.
        if (argument == u"--")
            break;
        if (argument == ProxyOption && i + 1 < arguments.size())
            values.push_back({++i, 0});
        else if (argument.size() > ProxyOption.size() &&
                 argument.compare(0, ProxyOption.size(), ProxyOption) == 0 &&
                 argument[ProxyOption.size()] == u'=')
            values.push_back({i, ProxyOption.size() + 1});
    }
    return values;
}

// The password's place in a value, by the rules the proxy's URL is read by.
std::pair<std::size_t, std::size_t> PasswordIn(const std::u16string& argument, std::size_t offset) {
    const std::u16string value = argument.substr(offset);
    const std::optional<net::TextSpan> span = net::ProxyPasswordSpan(
        QString::fromUtf16(value.data(), static_cast<qsizetype>(value.size())));
    if (!span)
        return {0, 0};
    return {offset + static_cast<std::size_t>(span->start), static_cast<std::size_t>(span->length)};
}

// One argument of a Windows command line, and for each of its characters the characters of the
// line it was read from: one, or two for a backslash of a pair or an escaped quote.
struct Piece {
    std::u16string text;
    std::vector<std::pair<std::size_t, std::size_t>> from;

    void Add(char16_t c, std::size_t at, std::size_t count) {
        text += c;
        from.emplace_back(at, count);
    }
};

// As CommandLineToArgvW splits a line: the program's name up to a blank, or in quotes without
// escapes; then arguments, where 2n backslashes and a quote are n backslashes and a quote that
// opens or closes a quoted part, 2n+1 backslashes and a quote are n backslashes and a quote,
// backslashes before anything else are themselves, and "" inside quotes is a quote.
std::vector<Piece> SplitCommandLine(const std::u16string& line) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    const std::size_t size = line.size();
    auto blank = [&](std::size_t at) { return line[at] == u' ' || line[at] == u'\t'; };
    Piece program;
    if (size > 0 && line[0] == u'"') {
        for (i = 1; i < size && line[i] != u'"'; ++i)
            program.Add(line[i], i, 1);
        if (i < size)
            ++i;
    } else {
        for (; i < size && !blank(i); ++i)
            program.Add(line[i], i, 1);
    }
    pieces.push_back(std::move(program));
    for (;;) {
        while (i < size && blank(i))
            ++i;
        if (i >= size)
            break;
        Piece piece;
        bool quoted = false;
        while (i < size && (quoted || !blank(i))) {
            if (line[i] == u'\\') {
                const std::size_t start = i;
                while (i < size && line[i] == u'\\')
                    ++i;
                const std::size_t count = i - start;
                if (i < size && line[i] == u'"') {
                    for (std::size_t k = 0; k + 1 < count; k += 2)
                        piece.Add(u'\\', start + k, 2);
                    if (count % 2 == 1) {
                        piece.Add(u'"', i - 1, 2);
                        ++i;
                    }
                } else {
                    for (std::size_t k = 0; k < count; ++k)
                        piece.Add(u'\\', start + k, 1);
                }
                continue;
            }
            if (line[i] == u'"') {
                if (quoted && i + 1 < size && line[i + 1] == u'"') {
                    piece.Add(u'"', i, 2);
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            piece.Add(line[i], i, 1);
            ++i;
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<std::u16string> Texts(const std::vector<Piece>& pieces) {
    std::vector<std::u16string> texts;
    for (const Piece& piece : pieces)
        texts.push_back(piece.text);
    return texts;
}

#ifdef Q_OS_WIN
// The system's own reading of a command line, to make sure that the one above read it alike.
std::vector<std::u16string> SystemSplit(const std::u16string& line) {
    std::vector<std::u16string> texts;
    int count = 0;
    wchar_t** arguments =
        ::CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
    if (!arguments)
        return texts;
    for (int i = 0; i < count; ++i)
        texts.emplace_back(reinterpret_cast<const char16_t*>(arguments[i]));
    ::LocalFree(arguments);
    return texts;
}

// Overwrites the line in place, where it is, when a hidden copy of it reads as the system reads
// it: the same arguments, each password starred.
template <typename Char> void HideInPlace(Char* line) {
    if (!line)
        return;
    std::u16string copy;
    for (const Char* c = line; *c; ++c)
        copy += static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(*c));
    if (SystemSplit(copy) != Texts(SplitCommandLine(copy)))
        return;
    std::u16string hidden = copy;
    if (!HideProxyPasswordsInCommandLine(hidden) ||
        SystemSplit(hidden).size() != SystemSplit(copy).size())
        return;
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        if (hidden[i] == Star && copy[i] != Star)
            line[i] = static_cast<Char>('*');
    }
}
#endif

} // namespace

bool HideProxyPasswordsInCommandLine(std::u16string& line) {
    const std::vector<Piece> pieces = SplitCommandLine(line);
    bool hid = false;
    for (const ProxyValue& value : ProxyValues(Texts(pieces))) {
        const Piece& piece = pieces[value.argument];
        const auto [start, length] = PasswordIn(piece.text, value.offset);
        for (std::size_t k = start; k < start + length; ++k) {
            const auto [at, count] = piece.from[k];
            for (std::size_t c = at; c < at + count; ++c)
                line[c] = Star;
            hid = true;
        }
    }
    return hid;
}

void HideProxyPasswords(int argc, char** argv) {
    // Byte for byte: the characters that end a user and a password are ASCII, and no byte of a
    // longer UTF-8 or ANSI character is, so a place found in the Latin-1 reading is the place.
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(QString::fromLatin1(argv[i]).toStdU16String());
    for (const ProxyValue& value : ProxyValues(arguments)) {
        const auto [start, length] = PasswordIn(arguments[value.argument], value.offset);
        std::memset(argv[value.argument] + start, '*', length);
    }
#ifdef Q_OS_WIN
    HideInPlace(::GetCommandLineW());
    HideInPlace(::GetCommandLineA());
#endif
}

} // namespace kevrola
