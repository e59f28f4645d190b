#pragma once

#include <QProcess>

namespace kevrola {

// Everything one run of the notify command starts, its own process and what comes of it, held
// so that the run's time limit reaches all of it:
//
// - on Unix the run's own process group, which background jobs of a script stay in;
// - on Linux also what leaves the group or the session (setsid, a daemon's double fork): the
//   program makes itself the child subreaper of its descendants, so such a process comes back
//   to it as a child once the process that started it has ended, and is found there, stopped
//   and reaped. Every child of the program's own that is neither a run's own process nor one
//   it started on purpose to go on by itself (KeepStartedProcess) is something a run left
//   behind;
// - on Windows a job object that the run's process is put into before it runs a single
//   instruction, and which takes every process it starts; closing it ends them all.
class NotifyCommandTree {
public:
    NotifyCommandTree() = default;
    NotifyCommandTree(const NotifyCommandTree&) = delete;
    NotifyCommandTree& operator=(const NotifyCommandTree&) = delete;
    // Windows: closes the job, which ends what is still in it.
    ~NotifyCommandTree();

    // Before process.start().
    void Prepare(QProcess& process);
    // Right after process.start(), when the process runs (on Windows still held at its first
    // instruction until here).
    void Started(QProcess& process);
    // Once the run's own process has ended and QProcess has reaped it.
    void Ended();
    // Stops at once whatever of the run is still there, as far as the system lets it be found;
    // on Linux with everything any run left behind.
    void Stop();

private:
    qint64 process_ = 0;
    void* job_ = nullptr;                // Windows: the job's handle
    void* processInformation_ = nullptr; // Windows: where QProcess keeps the new process's handles
};

// A process the program started to go on by itself, another profile's monitor from the tray
// menu: once detached it comes back to the program as a child as well (on Linux, when the
// program is the subreaper), and is never taken for what a run left behind; it is only reaped
// once it has ended.
void KeepStartedProcess(qint64 pid);

// Linux: stops every process that runs left behind, whatever run it came from, and reaps it.
// Elsewhere nothing.
void StopNotifyLeftovers();

// Linux: reaps what runs left behind and has ended since (the program is their parent now, and
// QProcess knows nothing of them); true while any of them is still there, running or not yet
// reaped. Elsewhere false.
bool ReapNotifyLeftovers();

} // namespace kevrola
