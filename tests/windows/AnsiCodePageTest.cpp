// Under a locale whose ANSI code page is not UTF-8, a history line written the
// way the Windows program writes it must be in that one code page: the stamp,
// converted with the local 8-bit encoding, and the name, as the status file's
// bytes. The ANSI code page is fixed for a whole process, so CTest starts this
// test once per locale, naming it in KEVROLA_TEST_LOCALE and (for Wine) LC_ALL.
#include "core/ChangeLog.h"
#include "support/LocalEncoding.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

struct CodePageCase {
    const char* locale;
    UINT codePage;
    // The stamp as Qt formats it for the locale (QtClock), and a user name.
    std::u16string date;
    std::u16string time;
    std::u16string name;
    // Their bytes in the code page, written out here rather than asked of the
    // system, so a wrong conversion cannot agree with itself.
    std::string dateBytes;
    std::string timeBytes;
    std::string nameBytes;
};

const CodePageCase Cases[] = {
    {"ko_KR.UTF-8", 949, u"2026. 12. 15.", u"오후 6시 41분 25초", u"홍길동", "2026. 12. 15.",
     "\xBF\xC0\xC8\xC4 6\xBD\xC3 41\xBA\xD0 25\xC3\xCA", "\xC8\xAB\xB1\xE6\xB5\xBF"},
    {"el_GR.UTF-8", 1253, u"15/12/2026", u"9:05:07 Π.Μ.", u"Ελένη", "15/12/2026",
     "9:05:07 \xD0.\xCC.", "\xC5\xEB\xDD\xED\xE7"},
    // The code page of the menu captions: an ASCII stamp, a Cyrillic name.
    {"ru_RU.UTF-8", 1251, u"15.12.2026", u"18:41:25", u"Иван", "15.12.2026", "18:41:25",
     "\xC8\xE2\xE0\xED"},
    {"de_DE.UTF-8", 1252, u"15.12.2026", u"18:41:25", u"Jürgen", "15.12.2026", "18:41:25",
     "J\xFCrgen"},
};

// The case CTest asked for, or else the one of the code page in force.
const CodePageCase* CaseOfThisProcess() {
    const char* wanted = std::getenv("KEVROLA_TEST_LOCALE");
    for (const CodePageCase& c : Cases) {
        if (wanted ? std::string(wanted) == c.locale : c.codePage == ::GetACP())
            return &c;
    }
    return nullptr;
}

// log.txt as the History tab reads it: the whole file in the local 8-bit
// encoding. Empty when a byte sequence is not valid in the code page.
std::u16string FromAnsi(const std::string& bytes) {
    const int n = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string text(static_cast<std::size_t>(n), u'\0');
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                          static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(text.data()),
                          n);
    return text;
}

TEST(AnsiCodePageTest, AHistoryLineIsInTheOneCodePage) {
    const CodePageCase* c = CaseOfThisProcess();
    if (!c && !std::getenv("KEVROLA_TEST_LOCALE"))
        GTEST_SKIP() << "no case for code page " << ::GetACP();
    ASSERT_NE(c, nullptr) << "no case for " << std::getenv("KEVROLA_TEST_LOCALE");
    // Wine takes the code page from LC_ALL; if it did not, nothing below means anything.
    ASSERT_EQ(::GetACP(), c->codePage) << c->locale;

    kevrola::FixedClock clock(
        {kevrola::test::ToLocal8Bit(c->date), kevrola::test::ToLocal8Bit(c->time)});
    kevrola::RosterState state;
    state.FetchedUsers = {c->nameBytes};
    kevrola::test::TempDir dir;
    kevrola::HistoryLog log(dir.File("log.txt"));
    ASSERT_TRUE(kevrola::LogChanges(state, clock, log));

    const std::string bytes = dir.Read("log.txt");
    EXPECT_EQ(bytes, c->dateBytes + "[" + c->timeBytes + "] New user:" + c->nameBytes + "\r\n");
    EXPECT_EQ(FromAnsi(bytes), c->date + u"[" + c->time + u"] New user:" + c->name + u"\r\n");
}

} // namespace
