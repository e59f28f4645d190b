// The GUI-subsystem probe, started the way cmd, PowerShell and Explorer start
// kevrola, must print into the console of whoever started it, leave redirected
// streams alone, and open a console of its own when its parent has none.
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

struct Probe {
    PROCESS_INFORMATION process{};

    // Without STARTF_USESTDHANDLES a GUI program gets no standard handles, as
    // when cmd or Explorer starts kevrola; a null stream here stays that way.
    bool Start(HANDLE out, HANDLE err, const std::wstring& arguments = {}) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = err;
        std::wstring command = L"\"" + ProbePath() + L"\" " + arguments;
        return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
    }
    DWORD Wait() {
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

struct Redirection {
    const char* name;
    bool out;
    bool err;
};

void PrintTo(const Redirection& r, std::ostream* os) {
    *os << r.name;
}

struct StreamsTest : ConsoleTest, ::testing::WithParamInterface<Redirection> {};

TEST_P(StreamsTest, EachStreamGoesToItsPipeOrElseToTheParentsConsole) {
    const Redirection r = GetParam();
    Pipe out, err;
    Probe probe;
    ASSERT_TRUE(probe.Start(r.out ? out.write : nullptr, r.err ? err.write : nullptr));
    EXPECT_EQ(probe.Wait(), ProbeExitCode);

    const std::string link = r.out && r.err ? "Unchanged" : "Attached";
    const std::string outLine = "probe out: " + link;
    std::string console;
    if (!r.out)
        console += outLine + "\n";
    if (!r.err)
        console += "probe err\n";
    // The cursor sits on the empty row after the last line.
    EXPECT_EQ(ConsoleText(), console + "\n");
    // Text mode, as the C library writes to a file.
    EXPECT_EQ(out.Drain(), r.out ? outLine + "\r\n" : "");
    EXPECT_EQ(err.Drain(), r.err ? "probe err\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Redirections, StreamsTest,
                         ::testing::Values(Redirection{"Neither", false, false},
                                           Redirection{"Output", true, false},
                                           Redirection{"Errors", false, true},
                                           Redirection{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, WithoutAParentConsoleTheProbeOpensItsOwn) {
    seat.Leave();
    const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
    const std::wstring readyName = L"kevrola-probe-ready-" + tag;
    const std::wstring releaseName = L"kevrola-probe-release-" + tag;
    const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    const HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
    Probe probe;
    ASSERT_TRUE(probe.Start(nullptr, nullptr, readyName + L" " + releaseName));
    const bool printed = ::WaitForSingleObject(ready, WaitMs) == WAIT_OBJECT_0;

    // The probe's console ends with it: read it through the probe's eyes first.
    std::string console = "(not attached)";
    if (printed && seat.Attach(probe.process.dwProcessId)) {
        console = ConsoleText();
        seat.Leave();
    }
    ::SetEvent(release);
    EXPECT_EQ(probe.Wait(), ProbeExitCode);
    ::CloseHandle(ready);
    ::CloseHandle(release);
    ASSERT_TRUE(printed);
    EXPECT_EQ(console, "probe out: Allocated\nprobe err\n\n");
}

} // namespace
