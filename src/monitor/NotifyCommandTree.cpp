#include "monitor/NotifyCommandTree.h"

#include <set>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <QDir>
#include <QFile>
#include <sys/prctl.h>
#include <sys/wait.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kevrola {

namespace {

// The runs' own processes while they run: QProcess's to reap, and no leftovers.
std::set<qint64>& Running() {
    static std::set<qint64> running;
    return running;
}

// What the program started to go on by itself.
std::set<qint64>& Kept() {
    static std::set<qint64> kept;
    return kept;
}

#ifdef Q_OS_LINUX
struct Child {
    pid_t pid = 0;
    bool zombie = false;
};

QByteArray ReadSmall(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(4096) : QByteArray();
}

bool IsZombie(pid_t pid) {
    const QByteArray stat = ReadSmall(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state follows the name, which is in parentheses and may hold anything.
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

// Each thread keeps its own list of children; an orphan that comes back may land in any.
std::vector<Child> Children() {
    std::set<pid_t> pids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QList<QByteArray> listed =
            ReadSmall(tasks.filePath(task + QStringLiteral("/children"))).split(' ');
        for (const QByteArray& pid : listed) {
            bool ok = false;
            const int value = pid.trimmed().toInt(&ok);
            if (ok && value > 0)
                pids.insert(value);
        }
    }
    std::vector<Child> children;
    for (const pid_t pid : pids)
        children.push_back({pid, IsZombie(pid)});
    return children;
}

// What runs left behind: every child that is not a run's own process nor one kept. A kept one
// that has ended is reaped on the way, and its number forgotten before the system gives it
// to another process.
std::vector<Child> Leftovers() {
    std::vector<Child> leftovers;
    for (const Child& child : Children()) {
        if (Kept().count(child.pid) != 0) {
            if (child.zombie && ::waitpid(child.pid, nullptr, WNOHANG) == child.pid)
                Kept().erase(child.pid);
            continue;
        }
        if (Running().count(child.pid) == 0)
            leftovers.push_back(child);
    }
    return leftovers;
}

void BecomeSubreaper() {
    static const bool done = [] {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
        return true;
    }();
    Q_UNUSED(done);
}

// Stops every leftover and reaps those that have ended. A stopped process's own children come
// back in turn, so this goes on for a few rounds while it finds more.
void StopLeftovers() {
    for (int round = 0; round < 50; ++round) {
        bool stopped = false;
        for (const Child& child : Leftovers()) {
            if (child.zombie) {
                ::waitpid(child.pid, nullptr, WNOHANG);
            } else {
                ::kill(child.pid, SIGKILL);
                stopped = true;
            }
        }
        if (!stopped)
            return;
        // Long enough for a killed process to end and hand its children over.
        ::usleep(2000);
    }
}
#endif

} // namespace

NotifyCommandTree::~NotifyCommandTree() {
#ifdef Q_OS_WIN
    if (job_)
        ::CloseHandle(job_);
#endif
}

void NotifyCommandTree::Prepare(QProcess& process) {
#ifdef Q_OS_LINUX
    BecomeSubreaper();
#endif
#ifdef Q_OS_UNIX
    // A group of its own, so that the time limit reaches what it starts too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
#ifdef Q_OS_WIN
    // Held before its first instruction until it is in the job: nothing it starts gets out.
    process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_SUSPENDED;
        processInformation_ = arguments->processInformation;
    });
#endif
}

void NotifyCommandTree::Started(QProcess& process) {
    process_ = process.processId();
    if (process_ > 0)
        Running().insert(process_);
#ifdef Q_OS_WIN
    auto* information = static_cast<PROCESS_INFORMATION*>(processInformation_);
    processInformation_ = nullptr;
    if (!information || !information->hProcess)
        return;
    job_ = ::CreateJobObjectW(nullptr, nullptr);
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Should the program itself end without a word, its end still ends the run.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        if (!::AssignProcessToJobObject(job_, information->hProcess)) {
            ::CloseHandle(job_);
            job_ = nullptr;
        }
    }
    // Whether or not it is in a job: a run that never starts would be worse.
    ::ResumeThread(information->hThread);
#else
    Q_UNUSED(process);
#endif
}

void NotifyCommandTree::Ended() {
    Running().erase(process_);
}

void NotifyCommandTree::Stop() {
#ifdef Q_OS_UNIX
    if (process_ > 0)
        ::kill(-static_cast<pid_t>(process_), SIGKILL);
#endif
#ifdef Q_OS_WIN
    if (job_)
        ::TerminateJobObject(job_, 1);
#endif
    StopNotifyLeftovers();
}

void KeepStartedProcess(qint64 pid) {
    if (pid > 0)
        Kept().insert(pid);
}

void StopNotifyLeftovers() {
#ifdef Q_OS_LINUX
    StopLeftovers();
#endif
}

bool ReapNotifyLeftovers() {
#ifdef Q_OS_LINUX
    bool remain = false;
    for (const Child& child : Leftovers()) {
        if (!child.zombie || ::waitpid(child.pid, nullptr, WNOHANG) != child.pid)
            remain = true;
    }
    return remain;
#else
    return false;
#endif
}

} // namespace kevrola
