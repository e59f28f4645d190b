#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>

namespace kevrola {

// The program of --notify-command, run for a summary: directly, never through
// a shell, with the summary as its one argument, so that whatever the names
// in it hold stays text. Its output is dropped and its errors go to the
// program's own stderr. A run that has not ended within the time limit is
// killed, on Unix with every process it started.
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
    void Start(const QString& summary);
    void Ended(bool ok, const QString& error);
    void Kill();

    QString program_;
    QString profile_;
    std::chrono::milliseconds timeLimit_;
    QProcess* process_ = nullptr;
    QStringList waiting_;
    QTimer limit_;
    bool timedOut_ = false;
};

} // namespace kevrola
