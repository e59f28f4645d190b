#include "core/TextFile.h"

#include "core/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct LimitCase {
    const char* label;
    std::size_t size;
    std::uint64_t limit;
    const char* error; // null: read whole; else the message after the path
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReadLimitTest, ReadsUpToTheLimitAndNoFurther) {
    const LimitCase& c = GetParam();
    kevrola::test::TempDir dir;
    std::string content(c.size, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 26);
    dir.Write("server.dat", content);

    const std::string path = dir.File("server.dat");
    if (!c.error) {
        EXPECT_EQ(kevrola::ReadWholeFile(path, c.limit), content);
        return;
    }
    try {
        kevrola::ReadWholeFile(path, c.limit);
        FAIL() << "the file was read";
    } catch (const kevrola::EFileTooLarge& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file " + path + c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ReadLimitTest,
    ::testing::Values(LimitCase{"Empty", 0, 0, nullptr},
                      LimitCase{"ExactlyTheLimit", 1000, 1000, nullptr},
                      LimitCase{"OneBytePast", 1001, 1000,
                                ": it is larger than the limit of 1000 bytes"},
                      LimitCase{"ManyReadsExactlyTheLimit", 1 << 20, 1 << 20, nullptr},
                      LimitCase{"ManyReadsOneBytePast", (1 << 20) + 1, 1 << 20,
                                ": it is larger than the limit of 1048576 bytes"},
                      LimitCase{"NoLimit", 300000, kevrola::NoSizeLimit, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

#if defined(__linux__)
// Files whose size the system gives as 0 are read to their end, and the limit still holds.
TEST(ReadLimitTest, HoldsForAFileOfUnknownSize) {
    EXPECT_FALSE(kevrola::ReadWholeFile("/proc/self/maps").empty());
    EXPECT_THROW(kevrola::ReadWholeFile("/proc/self/maps", 16), kevrola::EFileTooLarge);
}
#endif

} // namespace
