// The GUI-subsystem probe, started the way cmd, PowerShell and Explorer start
// kevrola, must print into the console of whoever started it, leave redirected
// streams alone, and open a console of its own when its parent has none; what
// goes through the Win32 output handle must land where the C library's output
// does.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <windows.h>

namespace {

constexpr DWORD ProbeExitCode = 3;
constexpr DWORD WaitMs = 60000;

std::wstring ProbePath() {
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"kevrola_ConsoleProbe.exe";
}

// The text of the calling process's console, one line per row up to the
// cursor, blanks at the end of each row cut.
std::string ConsoleText() {
    const HANDLE out =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(out, &info)) {
        if (out != INVALID_HANDLE_VALUE)
            ::CloseHandle(out);
        return "(no console)";
    }
    std::string text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::string row(static_cast<std::size_t>(info.dwSize.X), ' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterA(out, row.data(), info.dwSize.X, COORD{0, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    ::CloseHandle(out);
    return text;
}

// The read end of a pipe whose write end a child inherits.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;

    Pipe() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        ::CreatePipe(&read, &write, &inherit, 0);
        ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        CloseWrite();
        ::CloseHandle(read);
    }
    void CloseWrite() {
        if (write)
            ::CloseHandle(write);
        write = nullptr;
    }
    std::string Drain() {
        CloseWrite();
        std::string text;
        char buffer[512];
        DWORD n = 0;
        while (::ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0)
            text.append(buffer, n);
        return text;
    }
};

// The probe, started with the standard handles given here and no others. A
// null one leaves the probe's stream leading nowhere, as when cmd or Explorer
// starts kevrola; a pipe is a redirection.
struct Probe {
    PROCESS_INFORMATION process{};
    HANDLE ready = nullptr;
    HANDLE release = nullptr;

    bool Start(HANDLE out, HANDLE err) {
        const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
        const std::wstring readyName = L"kevrola-probe-ready-" + tag;
        const std::wstring releaseName = L"kevrola-probe-release-" + tag;
        ready = ::CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
        release = ::CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = err;
        std::wstring command = L"\"" + ProbePath() + L"\" " + readyName + L" " + releaseName;
        return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
    }
    // Whether it has printed all it prints.
    bool Printed() { return ::WaitForSingleObject(ready, WaitMs) == WAIT_OBJECT_0; }
    DWORD End() {
        ::SetEvent(release);
        if (::WaitForSingleObject(process.hProcess, WaitMs) != WAIT_OBJECT_0)
            ::TerminateProcess(process.hProcess, 99);
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
    ~Probe() {
        if (process.hProcess) {
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        ::CloseHandle(ready);
        ::CloseHandle(release);
    }
};

// Moves the test process between consoles without losing GoogleTest's output.
// A console brings standard handles of its own, and Wine's FreeConsole closes
// whatever handles stand in their place by then: they are swapped back for the
// leaving.
class ConsoleSeat {
public:
    ConsoleSeat() { Remember(ours_); }
    ~ConsoleSeat() { Leave(); }

    bool Allocate() {
        Leave();
        return Took(::AllocConsole());
    }
    bool Attach(DWORD process) {
        Leave();
        return Took(::AttachConsole(process));
    }
    void Leave() {
        if (!seated_)
            return;
        Restore(console_);
        ::FreeConsole();
        Restore(ours_);
        seated_ = false;
    }

private:
    static constexpr DWORD Streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

    static void Remember(HANDLE (&handles)[3]) {
        for (int i = 0; i < 3; ++i)
            handles[i] = ::GetStdHandle(Streams[i]);
    }
    static void Restore(const HANDLE (&handles)[3]) {
        for (int i = 0; i < 3; ++i)
            ::SetStdHandle(Streams[i], handles[i]);
    }
    bool Took(BOOL ok) {
        if (ok) {
            Remember(console_);
            Restore(ours_);
            seated_ = true;
        }
        return ok;
    }

    HANDLE ours_[3];
    HANDLE console_[3] = {};
    bool seated_ = false;
};

// Each test starts in a fresh, empty console of its own, the window kevrola is
// typed in. Wine needs a display for a console window: run under Xvfb.
struct ConsoleTest : ::testing::Test {
    void SetUp() override {
        // Whatever console CTest left the test in goes first.
        ::FreeConsole();
        ASSERT_TRUE(seat.Allocate()) << ::GetLastError();
        ASSERT_EQ(ConsoleText(), "\n") << "no usable console; under Wine, run with a display";
    }

    ConsoleSeat seat;
};

struct Situation {
    const char* name;
    bool parentConsole; // else the probe's parent has none
    bool outRedirected;
    bool errRedirected;
};

void PrintTo(const Situation& s, std::ostream* os) {
    *os << s.name;
}

struct StreamsTest : ConsoleTest, ::testing::WithParamInterface<Situation> {};

TEST_P(StreamsTest, EachStreamGoesToItsPipeOrElseToAConsole) {
    const Situation s = GetParam();
    if (!s.parentConsole)
        seat.Leave();
    Pipe out, err;
    Probe probe;
    ASSERT_TRUE(
        probe.Start(s.outRedirected ? out.write : nullptr, s.errRedirected ? err.write : nullptr));
    const bool printed = probe.Printed();
    // A console of the probe's own ends with it: read it through its eyes first.
    std::string console = "(not attached)";
    if (s.parentConsole) {
        console = ConsoleText();
    } else if (printed && seat.Attach(probe.process.dwProcessId)) {
        console = ConsoleText();
        seat.Leave();
    }
    EXPECT_EQ(probe.End(), ProbeExitCode);
    ASSERT_TRUE(printed);

    const std::string link = s.outRedirected && s.errRedirected ? "Unchanged"
                             : s.parentConsole                  ? "Attached"
                                                                : "Allocated";
    const std::string outLines = "probe out: " + link + "\nprobe win32\n";
    std::string expected;
    if (!s.outRedirected)
        expected += outLines;
    if (!s.errRedirected)
        expected += "probe err\n";
    // The cursor sits on the empty row after the last line.
    EXPECT_EQ(console, expected + "\n");
    // In a pipe as in a file, with the C library's text mode.
    EXPECT_EQ(out.Drain(), s.outRedirected ? "probe out: " + link + "\r\nprobe win32\r\n" : "");
    EXPECT_EQ(err.Drain(), s.errRedirected ? "probe err\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Situations, StreamsTest,
    ::testing::Values(Situation{"ParentConsole", true, false, false},
                      Situation{"ParentConsoleOutputRedirected", true, true, false},
                      Situation{"ParentConsoleErrorsRedirected", true, false, true},
                      Situation{"ParentConsoleBothRedirected", true, true, true},
                      Situation{"NoParentConsole", false, false, false},
                      Situation{"NoParentConsoleOutputRedirected", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
