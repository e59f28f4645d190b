#include "monitor/NotifyCommand.h"

#include "monitor/BatchCommandLine.h"
#include "monitor/NotifyCommandTree.h"
#include "net/VisibleText.h"

#include <QProcessEnvironment>
#include <algorithm>
#include <utility>

#ifdef Q_OS_WIN
#include <QDir>
#endif

namespace kevrola {

NotifyCommand::NotifyCommand(QString program, std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent), program_(std::move(program)), timeLimit_(timeLimit) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        Kill();
    });
    // Often enough that nothing outlives its limit by much; only while something is left.
    leftovers_.setInterval(std::chrono::milliseconds(250));
    connect(&leftovers_, &QTimer::timeout, this, &NotifyCommand::WatchLeftovers);
}

NotifyCommand::~NotifyCommand() {
    // Nothing may outlive the program that started it for good.
    if (process_) {
        disconnect(process_, nullptr, this, nullptr);
        Kill();
        process_->waitForFinished(1000);
        delete process_;
    }
    // What the killed process leaves comes back to the program only once it has ended.
    if (tree_) {
        tree_->Ended();
        tree_->Stop();
    }
    for (Lingering& run : lingering_)
        run.tree->Stop();
    StopNotifyLeftovers();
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
    tree_ = std::make_unique<NotifyCommandTree>();
    started_ = Clock::now();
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
    tree_->Prepare(*process_);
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
    QProcess* const process = process_;
    process->start();
    // A start that failed at once has ended the run already.
    if (process_ == process && tree_ && process->state() != QProcess::NotRunning)
        tree_->Started(*process);
}

void NotifyCommand::Kill() {
    if (!process_)
        return;
    if (tree_)
        tree_->Stop();
    process_->kill();
}

void NotifyCommand::Ended(bool ok, const QString& error) {
    limit_.stop();
    if (process_) {
        process_->deleteLater();
        process_ = nullptr;
    }
    if (tree_) {
        tree_->Ended();
        const Clock::time_point deadline = started_ + timeLimit_;
        if (timedOut_ || deadline <= Clock::now()) {
            // The limit has passed; what the process left came back as it ended.
            tree_->Stop();
            tree_.reset();
        } else {
            lingering_.push_back({std::move(tree_), deadline});
        }
        WatchLeftovers();
    }
    emit finished(ok, error);
    if (!process_ && !waiting_.isEmpty())
        Start(waiting_.takeFirst());
}

void NotifyCommand::WatchLeftovers() {
    const Clock::time_point now = Clock::now();
    const auto due =
        std::stable_partition(lingering_.begin(), lingering_.end(),
                              [now](const Lingering& run) { return run.deadline > now; });
    for (auto it = due; it != lingering_.end(); ++it)
        it->tree->Stop();
    lingering_.erase(due, lingering_.end());
    // Past every limit, nothing of any run may stay, whatever found its way back late.
    if (lingering_.empty() && !process_)
        StopNotifyLeftovers();
    const bool remain = ReapNotifyLeftovers();
    if (lingering_.empty() && !remain)
        leftovers_.stop();
    else if (!leftovers_.isActive())
        leftovers_.start();
}

} // namespace kevrola
