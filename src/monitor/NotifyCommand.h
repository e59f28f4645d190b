#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

namespace kevrola {

class NotifyCommandTree;

// The program of --notify-command, run for a summary: directly, never through
// a shell, with the summary as its one argument, so that whatever the names
// in it hold stays text. Its output is dropped and its errors go to the
// program's own stderr. The time limit covers the run and everything it
// started: what of it still runs when the limit is reached is stopped, its
// own process, what it left behind after it ended (a sound played in the
// background, say) and, as far as the system lets them be found
// (NotifyCommandTree), processes that left its process group or session.
// The next run need not wait for those.
class NotifyCommand : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{10000};
    // Summaries that wait for the run before them to end; one more is not
    // passed on.
    static constexpr qsizetype MaxWaiting = 8;

    explicit NotifyCommand(QString program, std::chrono::milliseconds timeLimit = DefaultTimeLimit,
                           QObject* parent = nullptr);
    ~NotifyCommand() override;

    QString Program() const { return program_; }
    // The profile the program is run for, which it finds in its environment as
    // KEVROLA_PROFILE; empty, the default program's, it finds none there.
    void SetProfile(const QString& profile) { profile_ = profile; }
    bool IsRunning() const { return process_ != nullptr; }

    // Runs the program with `summary`, once the runs before it have ended.
    // With MaxWaiting summaries waiting already, this one is not passed on,
    // and finished() says so at once.
    void Run(const QString& summary);

signals:
    // Once per Run(): the program ended with exit code 0, or why it did not.
    void finished(bool ok, const QString& error);

private:
    using Clock = std::chrono::steady_clock;
    // A run whose own process has ended while its time limit still runs.
    struct Lingering {
        std::unique_ptr<NotifyCommandTree> tree;
        Clock::time_point deadline;
    };

    void Start(const QString& summary);
    void Ended(bool ok, const QString& error);
    void Kill();
    // Stops what runs past their limits left, reaps what has ended.
    void WatchLeftovers();

    QString program_;
    QString profile_;
    std::chrono::milliseconds timeLimit_;
    QProcess* process_ = nullptr;
    std::unique_ptr<NotifyCommandTree> tree_; // of the run under way
    Clock::time_point started_;
    std::vector<Lingering> lingering_;
    QStringList waiting_;
    QTimer limit_;
    QTimer leftovers_;
    bool timedOut_ = false;
};

} // namespace kevrola
