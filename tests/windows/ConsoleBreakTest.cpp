// Ctrl+C and Ctrl+Break in the console must reach the program as a request to end, which it
// answers itself, rather than end it on the spot with its history half written.
#include "platform/ConsoleBreak.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace {

std::atomic<int> breaks{0};
void CountBreak() {
    ++breaks;
}

class ConsoleBreakTest : public ::testing::TestWithParam<DWORD> {
protected:
    void SetUp() override {
        if (!::GetConsoleWindow() && !::AllocConsole())
            GTEST_SKIP() << "no console to type into";
        // A process may have been started with Ctrl+C turned off; this turns it on again.
        ::SetConsoleCtrlHandler(nullptr, FALSE);
        breaks = 0;
    }
    void TearDown() override { kevrola::WatchConsoleBreak(nullptr); }
};

bool WaitForBreak() {
    for (int i = 0; i < 1000 && breaks == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return breaks > 0;
}

bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_P(ConsoleBreakTest, ReachesTheCallbackAndTheProgramGoesOn) {
    if (GetParam() == CTRL_BREAK_EVENT && UnderWine())
        GTEST_SKIP() << "Wine does not send a generated Ctrl+Break to the process group";
    ASSERT_TRUE(kevrola::WatchConsoleBreak(CountBreak));
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(GetParam(), 0));
    EXPECT_TRUE(WaitForBreak());
    // Still here: the event was taken as handled, not passed on to end the process.
    EXPECT_EQ(breaks.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleBreakTest, ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                             return info.param == CTRL_C_EVENT ? "CtrlC" : "CtrlBreak";
                         });

} // namespace
