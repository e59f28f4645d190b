// One whole poll of the core, from the status file's bytes as they arrive to the lines
// appended to the history log, on generated status files of growing size. The file is read
// in the slices a socket hands over and fed to the streaming reader, as the poll cycle does.
//
// Besides the Google Benchmark flags the binary takes:
//   --peak-memory N [--first-poll]  one poll of N users in a fresh process,
//                                   printing VmHWM and the file's size
//   --skip-peak-memory              no peak-memory children in the summary

#include "core/ChangeLog.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/HistoryLog.h"
#include "core/RosterState.h"
#include "core/StatusParser.h"
#include "core/StatusStream.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

namespace {

using kevrola::Clock;
using kevrola::HistoryLog;
using kevrola::RosterState;
using kevrola::StdClock;
namespace fs = std::filesystem;

constexpr int GamesPerFile = 20;
const std::vector<long long> UserCounts = {1000, 100000, 1000000};
constexpr long long TargetUsers = 1000000;

// ---------------------------------------------------------------------------
// Status files

// Deterministic across runs and standard libraries, unlike the <random>
// distributions.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Names come out of file order and never repeat: i -> a * i + b modulo 10^7 is
// a bijection because a is coprime to 10^7.
std::string UserName(long long i) {
    char name[24];
    std::snprintf(name, sizeof name, "user%07lld", (i * 7654321LL + 1234567LL) % 10000000LL);
    return name;
}

struct StatusFile {
    std::string dir; // ends in a separator, like the program's folder
    long long users = 0;
    long long entries = 0; // users and games
    long long bytes = 0;
};

// Writes dir/server.dat shaped like a real one: a short preamble, the games,
// then the users, CR LF throughout. With `replaced` >= 0 that user's name is
// swapped for one that appears nowhere else; with `every` > 0, so is the name
// of one user in each `every`.
StatusFile WriteStatusFile(const std::string& dir, long long users, long long replaced = -1,
                           long long every = 0) {
    static constexpr const char* Modes[] = {"Deathmatch", "Capture the flag", "Team arena", "Duel",
                                            "Coop"};
    std::string out;
    out.reserve(1 << 20);
    std::FILE* f = std::fopen((dir + kevrola::StatusFileName).c_str(), "wb");
    if (!f) {
        std::perror("cannot write the status file");
        std::exit(1);
    }
    long long bytes = 0;
    auto flush = [&](bool always) {
        if (always || out.size() > (1u << 20) - 256) {
            std::fwrite(out.data(), 1, out.size(), f);
            bytes += static_cast<long long>(out.size());
            out.clear();
        }
    };
    out += "[SERVER]\r\nName=Kevrola bench server\r\nVersion=1.0\r\nUptime=864000\r\n\r\n";
    out += "[GAMES]\r\n";
    char line[96];
    for (int g = 0; g < GamesPerFile; ++g) {
        const auto mix = Mix(static_cast<std::uint64_t>(g) ^ 0xABCDEFull);
        std::snprintf(line, sizeof line, "%d,%d,%d,%s %02d\r\n", g + 1, int(2 + mix % 14), 16,
                      Modes[g % 5], g + 1);
        out += line;
    }
    out += "[USERS]\r\n";
    for (long long i = 0; i < users; ++i) {
        const auto mix = Mix(static_cast<std::uint64_t>(i));
        const bool churned = i == replaced || (every > 0 && i % every == every / 2);
        const std::string name = UserName(churned ? users + i : i);
        std::snprintf(line, sizeof line, "%d,%d,%s\r\n", int(100000 + mix % 900000),
                      int(10 + (mix >> 32) % 990), name.c_str());
        out += line;
        flush(false);
    }
    flush(true);
    if (std::fclose(f) != 0) {
        std::perror("cannot write the status file");
        std::exit(1);
    }
    return StatusFile{dir, users, users + GamesPerFile, bytes};
}

// A folder under the system's temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("kevrola-bench-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A fresh subfolder, ending in a separator.
    std::string Sub(const std::string& name) const {
        fs::create_directories(path_ / name);
        return (path_ / name / "").string();
    }

private:
    fs::path path_;
};

// Each size is generated once per run, when a benchmark first needs it.
struct Dataset {
    StatusFile file;
    StatusFile other;   // the same file with one user replaced
    StatusFile churned; // with 1% of the users replaced
};

const Dataset& Files(long long users) {
    static TempFolder root;
    static std::map<long long, Dataset> sets;
    auto it = sets.find(users);
    if (it == sets.end()) {
        const std::string id = std::to_string(users);
        Dataset d;
        d.file = WriteStatusFile(root.Sub(id), users);
        d.other = WriteStatusFile(root.Sub(id + "-one-change"), users, users / 2);
        d.churned = WriteStatusFile(root.Sub(id + "-churn"), users, -1, 100);
        it = sets.emplace(users, d).first;
    }
    return it->second;
}

std::string LogPath(const StatusFile& file) {
    return file.dir + kevrola::HistoryFileName;
}

// ---------------------------------------------------------------------------
// Measuring

// Wall time is what a user waits for; CPU time is what the poll itself costs
// and stays honest when the machine is shared and the poll waits for a core.
// Minor page faults count the fresh memory a poll touches, which some virtual
// machines make far dearer than the work done in it.
struct Sample {
    double wall = 0;
    double cpu = 0;
    double faults = 0;
};

using Steady = std::chrono::steady_clock;

struct Usage {
    double cpu = 0;
    double faults = 0;
};

Usage UsageOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return Usage{seconds(usage.ru_utime) + seconds(usage.ru_stime),
                 static_cast<double>(usage.ru_minflt)};
}

template <class F> Sample Measure(F&& work) {
    const double faults = UsageOf(RUSAGE_SELF).faults;
    const auto wall = Steady::now();
    const std::clock_t cpu = std::clock();
    work();
    const std::clock_t cpuEnd = std::clock();
    const auto wallEnd = Steady::now();
    return Sample{std::chrono::duration<double>(wallEnd - wall).count(),
                  static_cast<double>(cpuEnd - cpu) / CLOCKS_PER_SEC,
                  UsageOf(RUSAGE_SELF).faults - faults};
}

struct Timing {
    static constexpr double Inf = std::numeric_limits<double>::infinity();
    Sample total;
    Sample best{Inf, Inf, Inf};
    long long runs = 0;

    void Add(const Sample& s) { Merge(s, s, 1); }
    void Add(const Timing& t) { Merge(t.total, t.best, t.runs); }
    Sample Mean() const {
        const auto n = static_cast<double>(runs ? runs : 1);
        return Sample{total.wall / n, total.cpu / n, total.faults / n};
    }

private:
    void Merge(const Sample& sum, const Sample& low, long long n) {
        total.wall += sum.wall;
        total.cpu += sum.cpu;
        total.faults += sum.faults;
        best.wall = std::min(best.wall, low.wall);
        best.cpu = std::min(best.cpu, low.cpu);
        best.faults = std::min(best.faults, low.faults);
        runs += n;
    }
};

// Every timed poll of the run, by case and size, for the summary.
std::map<std::string, std::map<long long, Timing>>& Timings() {
    static std::map<std::string, std::map<long long, Timing>> timings;
    return timings;
}

const Timing* Find(const std::string& name, long long users) {
    auto& t = Timings();
    auto it = t.find(name);
    if (it == t.end())
        return nullptr;
    auto jt = it->second.find(users);
    return jt == it->second.end() || jt->second.runs == 0 ? nullptr : &jt->second;
}

void Report(benchmark::State& state, const char* name, const StatusFile& file, const Timing& run) {
    Timings()[name][file.users].Add(run);
    state.SetItemsProcessed(state.iterations() * file.entries);
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["ns_per_entry"] = run.Mean().wall * 1e9 / static_cast<double>(file.entries);
    state.counters["best_ms"] = run.best.wall * 1e3;
    state.counters["cpu_ms"] = run.Mean().cpu * 1e3;
    state.counters["faults"] = run.Mean().faults;
}

// The slices the HTTP client reads from its socket.
constexpr std::size_t SliceBytes = 256 * 1024;

// A poll as the poll cycle runs it: the file read as it arrives, the tables held against the
// committed ones; an unchanged roster logs nothing and commits nothing; the table a commit
// replaces lends its room to the next poll's names.
bool Poll(RosterState& state, Clock& clock, HistoryLog& log) {
    static kevrola::NameTable spare;
    const std::string path = state.AppDir + kevrola::StatusFileName;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw kevrola::EFOpenError(path);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    kevrola::StatusStream stream(state.Games, state.Users, static_cast<std::uint64_t>(size),
                                 std::move(spare));
    static std::vector<char> slice(SliceBytes);
    for (std::size_t got; (got = std::fread(slice.data(), 1, slice.size(), f)) > 0;)
        stream.Feed(slice.data(), got);
    std::fclose(f);
    stream.Finish();
    if (stream.Unchanged()) {
        spare = stream.TakeSpare();
        state.Changed = 0;
        state.StatusList = kevrola::LineList();
        return log.Append(state.StatusList);
    }
    stream.Deliver(state);
    const bool logged = kevrola::LogChanges(state, clock, log);
    kevrola::SwapInRosters(state); // as the program commits them
    spare = std::move(state.FetchedUsers);
    spare.clear();
    return logged;
}

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One run of `wc -l` on the file, through the shell as a user would start it;
// its CPU time is that of the shell and wc together.
bool WcOnce(const std::string& path, Sample& sample) {
    const std::string command = "wc -l < " + ShellQuote(path) + " > /dev/null";
    const Usage before = UsageOf(RUSAGE_CHILDREN);
    const auto wall = Steady::now();
    const int rc = std::system(command.c_str());
    sample.wall = std::chrono::duration<double>(Steady::now() - wall).count();
    const Usage after = UsageOf(RUSAGE_CHILDREN);
    sample.cpu = after.cpu - before.cpu;
    sample.faults = after.faults - before.faults;
    return rc == 0;
}

// The best of several runs, so the baseline is the tool's own speed rather
// than the neighbours' load; cached per file. No runs means wc failed.
const Timing& WcBest(const std::string& path) {
    static std::map<std::string, Timing> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    Timing t;
    Sample s;
    for (int i = 0; i < 15 && WcOnce(path, s); ++i)
        t.Add(s);
    if (t.runs < 15)
        t = Timing{};
    return cache[path] = t;
}

// What starting the shell and wc costs without a file to count.
const Timing& SpawnBest() {
    return WcBest("/dev/null");
}

// ---------------------------------------------------------------------------
// Benchmarks

// The usual poll: the file holds what was committed last time, nothing is
// logged.
void NoChange(benchmark::State& state) {
    const StatusFile& file = Files(state.range(0)).file;
    std::remove(LogPath(file).c_str());
    RosterState roster;
    roster.AppDir = file.dir;
    StdClock clock;
    HistoryLog log(LogPath(file));
    Poll(roster, clock, log);

    Timing run;
    for (auto _ : state) {
        bool logged = false;
        const Sample s = Measure([&] { logged = Poll(roster, clock, log); });
        state.SetIterationTime(s.wall);
        run.Add(s);
        if (!logged || roster.Changed != 0) {
            state.SkipWithError("a poll of an unchanged file logged something");
            break;
        }
    }
    Report(state, "NoChange", file, run);
    const Timing& wc = WcBest(file.dir + kevrola::StatusFileName);
    if (wc.runs > 0) {
        state.counters["wc_ms"] = wc.best.wall * 1e3;
        state.counters["x_wc"] = run.Mean().wall / wc.best.wall;
    }
}

// The first poll after start: nothing committed, so every game and user is
// logged as new.
void FirstPoll(benchmark::State& state) {
    const StatusFile& file = Files(state.range(0)).file;
    StdClock clock;
    Timing run;
    for (auto _ : state) {
        RosterState roster;
        roster.AppDir = file.dir;
        std::remove(LogPath(file).c_str());
        HistoryLog log(LogPath(file));

        bool logged = false;
        const Sample s = Measure([&] { logged = Poll(roster, clock, log); });
        state.SetIterationTime(s.wall);
        run.Add(s);
        if (!logged || static_cast<long long>(roster.StatusList.Count()) != file.entries) {
            state.SkipWithError("the first poll did not log every entry");
            break;
        }
        // The tables, the history lines and the log's copy of them are freed
        // here, outside the measured region.
    }
    std::remove(LogPath(file).c_str());
    Report(state, "FirstPoll", file, run);
    if (const Timing* still = Find("NoChange", file.users))
        state.counters["x_nochange"] = run.Mean().wall / still->Mean().wall;
}

// A user left and another came: the polls alternate between two files that
// differ in one user, so every poll logs one new and one deleted user and the
// tables are compared through hash sets.
void OneChange(benchmark::State& state) {
    const Dataset& data = Files(state.range(0));
    std::remove(LogPath(data.file).c_str());
    RosterState roster;
    roster.AppDir = data.file.dir;
    StdClock clock;
    HistoryLog log(LogPath(data.file));
    Poll(roster, clock, log);

    Timing run;
    bool other = true;
    for (auto _ : state) {
        roster.AppDir = other ? data.other.dir : data.file.dir;
        other = !other;
        bool logged = false;
        const Sample s = Measure([&] { logged = Poll(roster, clock, log); });
        state.SetIterationTime(s.wall);
        run.Add(s);
        if (!logged || roster.StatusList.Count() != 2) {
            state.SkipWithError("a poll with one user replaced did not log two lines");
            break;
        }
    }
    std::remove(LogPath(data.file).c_str());
    Report(state, "OneChange", data.file, run);
}

// A live server: the polls alternate between two files where 1% of the users
// differ, spread over the roster, so every poll logs that many new and as many
// deleted users.
void Churn(benchmark::State& state) {
    const Dataset& data = Files(state.range(0));
    std::remove(LogPath(data.file).c_str());
    RosterState roster;
    roster.AppDir = data.file.dir;
    StdClock clock;
    HistoryLog log(LogPath(data.file));
    Poll(roster, clock, log);

    const auto lines = static_cast<std::size_t>(2 * (data.file.users / 100));
    Timing run;
    bool other = true;
    for (auto _ : state) {
        roster.AppDir = other ? data.churned.dir : data.file.dir;
        other = !other;
        bool logged = false;
        const Sample s = Measure([&] { logged = Poll(roster, clock, log); });
        state.SetIterationTime(s.wall);
        run.Add(s);
        if (!logged || roster.StatusList.Count() != lines) {
            state.SkipWithError("a churn poll did not log 2% of the users");
            break;
        }
    }
    std::remove(LogPath(data.file).c_str());
    Report(state, "Churn", data.file, run);
}

// The baseline: `wc -l` reads the same file and looks at every byte once.
void WcLines(benchmark::State& state) {
    const StatusFile& file = Files(state.range(0)).file;
    const std::string path = file.dir + kevrola::StatusFileName;
    Timing run;
    for (auto _ : state) {
        Sample s;
        if (!WcOnce(path, s)) {
            state.SkipWithError("wc -l failed");
            break;
        }
        state.SetIterationTime(s.wall);
        run.Add(s);
    }
    Report(state, "WcLines", file, run);
    const Timing& spawn = SpawnBest();
    if (spawn.runs > 0)
        state.counters["spawn_ms"] = spawn.best.wall * 1e3;
}

// ---------------------------------------------------------------------------
// Peak memory

long long VmHwmKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

// The high-water mark only ever rises within a process, so each case gets a
// process of its own. The no-change case commits the file's tables without
// logging them, so the setup cannot leave a mark above the poll's.
int PeakMemoryMain(long long users, bool firstPoll) {
    TempFolder root;
    const StatusFile file = WriteStatusFile(root.Sub("status"), users);
    const long long startKb = VmHwmKb();

    RosterState roster;
    roster.AppDir = file.dir;
    StdClock clock;
    HistoryLog log(LogPath(file));
    if (!firstPoll) {
        kevrola::LoadStatus(roster);
        kevrola::SwapInRosters(roster);
        roster.StatusList = kevrola::LineList();
    }
    const long long setupKb = VmHwmKb();
    const bool logged = Poll(roster, clock, log);
    const long long peakKb = VmHwmKb();
    const bool expected = logged && (firstPoll ? roster.Changed == 1 : roster.Changed == 0);

    std::printf("peak case=%s users=%lld entries=%lld file_bytes=%lld hwm_start_kb=%lld "
                "hwm_setup_kb=%lld hwm_kb=%lld\n",
                firstPoll ? "FirstPoll" : "NoChange", users, file.entries, file.bytes, startKb,
                setupKb, peakKb);
    return expected ? 0 : 1;
}

struct Peak {
    long long fileBytes = -1;
    long long startKb = -1;
    long long setupKb = -1;
    long long peakKb = -1;
};

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

Peak MeasurePeak(const std::string& self, long long users, bool firstPoll) {
    Peak peak;
    const std::string command = ShellQuote(self) + " --peak-memory " + std::to_string(users) +
                                (firstPoll ? " --first-poll" : "");
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return peak;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        long long u = 0;
        long long entries = 0;
        char name[32];
        if (std::sscanf(line,
                        "peak case=%31s users=%lld entries=%lld file_bytes=%lld "
                        "hwm_start_kb=%lld hwm_setup_kb=%lld hwm_kb=%lld",
                        name, &u, &entries, &peak.fileBytes, &peak.startKb, &peak.setupKb,
                        &peak.peakKb) != 7)
            peak = Peak{};
    }
    if (pclose(p) != 0)
        peak = Peak{};
    return peak;
}

// ---------------------------------------------------------------------------
// Summary

double Mb(long long bytes) {
    return static_cast<double>(bytes) / 1e6;
}

const char* Verdict(bool ok) {
    return ok ? "met" : "MISSED";
}

void PrintRow(const char* what, const Timing& t) {
    std::printf("  %-28s %10.2f %10.2f %10.2f %10.2f %12.0f\n", what, t.Mean().wall * 1e3,
                t.best.wall * 1e3, t.Mean().cpu * 1e3, t.best.cpu * 1e3, t.Mean().faults);
}

void PrintRatio(const char* what, const Sample& mean, const Sample& best, double target) {
    std::printf("  %-28s %9.2fx %9.2fx %9.2fx %9.2fx   target <= %gx: %s by the best wall "
                "times, %s by the mean CPU times\n",
                what, mean.wall, best.wall, mean.cpu, best.cpu, target,
                Verdict(best.wall <= target), Verdict(mean.cpu <= target));
}

Sample Divide(const Sample& a, const Sample& b) {
    return Sample{a.wall / b.wall, a.cpu / b.cpu, 0};
}

// What touching fresh memory costs on this machine: a poll pays it for every
// page it cannot reuse, and some virtual machines charge a hundred times what
// bare metal does. Mapped directly, as the allocator would hand back a block
// an earlier benchmark already touched.
void PrintFaultCost() {
    constexpr std::size_t Bytes = std::size_t(64) << 20;
    void* block = nullptr;
    const Sample s = Measure([&] {
        block = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        for (std::size_t i = 0; i < Bytes; i += 4096)
            static_cast<volatile char*>(block)[i] = 1;
    });
    if (block == MAP_FAILED)
        return;
    munmap(block, Bytes);
    if (s.faults > 0)
        std::printf("  fresh memory: %.2f us per page fault (%.0f faults for 64 MiB in %.1f ms)\n",
                    s.wall * 1e6 / s.faults, s.faults, s.wall * 1e3);
}

void PrintTimes() {
    const Timing* still = Find("NoChange", TargetUsers);
    if (!still) {
        std::printf("NoChange/%lld did not run: no targets to check\n", TargetUsers);
        return;
    }
    const StatusFile& file = Files(TargetUsers).file;
    std::printf("\n== Targets, %lld users + %d games, %.1f MB ==\n", file.users, GamesPerFile,
                Mb(file.bytes));
    std::printf("  %-28s %10s %10s %10s %10s %12s\n", "ms", "wall mean", "wall best", "CPU mean",
                "CPU best", "page faults");
    PrintRow("NoChange poll", *still);
    const Timing* first = Find("FirstPoll", TargetUsers);
    if (first)
        PrintRow("FirstPoll", *first);
    if (const Timing* one = Find("OneChange", TargetUsers))
        PrintRow("OneChange", *one);
    const Timing& wc = WcBest(file.dir + kevrola::StatusFileName);
    const Timing& spawn = SpawnBest();
    if (wc.runs > 0) {
        PrintRow("wc -l, 15 runs", wc);
        PrintRow("wc -l on an empty input", spawn);
        // The mean of the polls is held against the best of wc -l, which can
        // only make the ratio worse.
        PrintRatio("NoChange / wc -l best", Divide(still->Mean(), wc.best),
                   Divide(still->best, wc.best), 10);
    }
    if (first)
        PrintRatio("FirstPoll / NoChange", Divide(first->Mean(), still->Mean()),
                   Divide(first->best, still->best), 3);
    PrintFaultCost();
}

void PrintPeaks() {
    const std::string self = SelfPath();
    if (self.empty() || VmHwmKb() < 0) {
        std::printf("peak memory: needs /proc\n");
        return;
    }
    std::printf("\n== Peak memory, one poll per process (VmHWM) ==\n");
    std::printf("  %-10s %9s %10s %12s %12s %10s %12s\n", "case", "users", "file MB", "start MB",
                "peak MB", "peak/file", "growth/file");
    for (const bool firstPoll : {false, true}) {
        for (long long users : UserCounts) {
            const Peak p = MeasurePeak(self, users, firstPoll);
            const char* name = firstPoll ? "FirstPoll" : "NoChange";
            if (p.peakKb < 0) {
                std::printf("  %-10s %9lld  failed\n", name, users);
                continue;
            }
            const auto bytes = static_cast<double>(p.fileBytes);
            const double peak = static_cast<double>(p.peakKb) * 1024.0;
            const double growth = static_cast<double>(p.peakKb - p.startKb) * 1024.0;
            std::printf("  %-10s %9lld %10.2f %12.1f %12.1f %9.2fx %11.2fx", name, users,
                        Mb(p.fileBytes), Mb(p.startKb * 1024), Mb(p.peakKb * 1024), peak / bytes,
                        growth / bytes);
            if (!firstPoll && users == TargetUsers)
                std::printf("   target <= 6x: %s", Verdict(peak <= 6 * bytes));
            std::printf("\n");
        }
    }
}

void Register() {
    struct Case {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    for (const Case c :
         {Case{"NoChange", NoChange}, Case{"FirstPoll", FirstPoll}, Case{"OneChange", OneChange},
          Case{"Churn", Churn}, Case{"WcLines", WcLines}}) {
        for (long long users : UserCounts) {
            auto* b = benchmark::RegisterBenchmark(c.name, c.fn)
                          ->Arg(users)
                          ->UseManualTime()
                          ->Unit(benchmark::kMillisecond);
            // A poll of the largest file takes tens of milliseconds; the
            // default half second would average only a handful of them.
            if (users == TargetUsers)
                b->MinTime(2.0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bool peaks = true;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peak-memory") == 0 && i + 1 < argc) {
            const long long users = std::atoll(argv[i + 1]);
            bool firstPoll = false;
            for (int j = i + 2; j < argc; ++j)
                firstPoll = firstPoll || std::strcmp(argv[j], "--first-poll") == 0;
            return PeakMemoryMain(users, firstPoll);
        }
        if (std::strcmp(argv[i], "--skip-peak-memory") == 0)
            peaks = false;
        else
            rest.push_back(argv[i]);
    }
    rest.push_back(nullptr);
    int restCount = static_cast<int>(rest.size()) - 1;

    Register();
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTimes();
    if (peaks)
        PrintPeaks();
    return 0;
}
