#include "monitor/NotifyCommand.h"

#include "monitor/BatchCommandLine.h"
#include "net/VisibleText.h"

#include <QProcessEnvironment>
#include <utility>

#ifdef Q_OS_WIN
#include <QDir>
#endif

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace kevrola {

NotifyCommand::NotifyCommand(QString program, std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent), program_(std::move(program)), timeLimit_(timeLimit) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        Kill();
    });
}

NotifyCommand::~NotifyCommand() {
    if (!process_)
        return;
    // Nothing may outlive the program that started it for good.
    disconnect(process_, nullptr, this, nullptr);
    Kill();
    process_->waitForFinished(1000);
    delete process_;
}

void NotifyCommand::Run(const QString& summary) {
    if (!process_) {
        Start(summary);
    } else if (waiting_.size() < MaxWaiting) {
        waiting_ << summary;
    } else {
        emit finished(false, tr("%1 is still busy with earlier summaries; \"%2\" was not "
                                "passed to it")
                                 .arg(program_, net::Visible(summary, net::QuotedValueChars)));
    }
}

void NotifyCommand::Start(const QString& summary) {
    process_ = new QProcess(this);
#ifdef Q_OS_WIN
    if (IsBatchFile(program_)) {
        // Started as Windows would start it, through cmd.exe, but with a
        // command line in which no name from the server can end the quoting.
        const std::optional<QString> line =
            BatchCommandLine(QDir::toNativeSeparators(program_), {summary});
        if (!line) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    Ended(false, tr("Cannot run %1: the message cannot be passed to a batch "
                                    "file safely")
                                     .arg(program_));
                },
                Qt::QueuedConnection);
            return;
        }
        const QString shell = QProcessEnvironment::systemEnvironment().value(
            QStringLiteral("ComSpec"), QStringLiteral("cmd.exe"));
        process_->setProgram(shell);
        process_->setNativeArguments(*line);
    } else {
        process_->setProgram(program_);
        process_->setArguments({summary});
    }
#else
    process_->setProgram(program_);
    process_->setArguments({summary});
#endif
    // One script can serve several profiles. One the program inherited says nothing of the
    // profile it runs for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString variable = QStringLiteral("KEVROLA_PROFILE");
    if (profile_.isEmpty())
        environment.remove(variable);
    else
        environment.insert(variable, profile_);
    process_->setProcessEnvironment(environment);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_UNIX
    // A group of its own, so that the time limit reaches what it starts too.
    process_->setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (timedOut_)
            Ended(false, tr("%1 did not end within %2 s and was stopped")
                             .arg(program_)
                             .arg(static_cast<double>(timeLimit_.count()) / 1000.0));
        else if (status == QProcess::CrashExit)
            Ended(false, tr("%1 ended abnormally").arg(program_));
        else if (code != 0)
            Ended(false, tr("%1 ended with exit code %2").arg(program_).arg(code));
        else
            Ended(true, QString());
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // The other errors end in finished() as well.
        if (error == QProcess::FailedToStart)
            Ended(false, tr("Cannot run %1: %2").arg(program_, process_->errorString()));
    });
    timedOut_ = false;
    limit_.start(timeLimit_);
    process_->start();
}

void NotifyCommand::Kill() {
    if (!process_)
        return;
#ifdef Q_OS_UNIX
    const qint64 pid = process_->processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
    process_->kill();
}

void NotifyCommand::Ended(bool ok, const QString& error) {
    limit_.stop();
    if (process_) {
        process_->deleteLater();
        process_ = nullptr;
    }
    emit finished(ok, error);
    if (!process_ && !waiting_.isEmpty())
        Start(waiting_.takeFirst());
}

} // namespace kevrola
