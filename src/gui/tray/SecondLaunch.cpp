#include "gui/tray/SecondLaunch.h"

#include "gui/tray/Unit1.h"
#include "gui/statistics/Unit2.h"
#include "monitor/SeenAnswers.h"
#include "net/InstanceChannel.h"

#include <QCoreApplication>
#include <QDir>

namespace kevrola {

namespace {

// The catalogue's context for a second launch's texts.
struct SecondLaunch {
    Q_DECLARE_TR_FUNCTIONS(kevrola::SecondLaunch)
};

} // namespace

int HandOverToHolder(const QString& dataDir, const FolderHolder& holder, const QString& inUse,
                     MessagePresenter message) {
    QString why;
    const std::optional<net::InstanceAnswer> answer =
        net::AskToShow(net::InstanceChannelName(dataDir), HolderAnswerTimeout, &why);
    if (answer == net::InstanceAnswer::Shown)
        return 0;

    QString text;
    if (answer == net::InstanceAnswer::Console) {
        const QString process =
            holder.pid == 0 ? QString()
            : holder.appName.isEmpty()
                ? SecondLaunch::tr(", process %1").arg(holder.pid)
                : SecondLaunch::tr(", process %1 (%2)").arg(holder.pid).arg(holder.appName);
        text = SecondLaunch::tr("The data folder %1 is in use by a console monitor%2, which has no "
                                "window to open. One monitor per data folder: end that one, or use "
                                "another data folder.")
                   .arg(QDir::toNativeSeparators(dataDir), process);
    } else {
        text = inUse + SecondLaunch::tr("\n\nIt did not open its window when asked: %1.").arg(why);
    }
    qWarning("kevrola: %s", qPrintable(text));
    message({text, ApplicationTitle(), QMessageBox::Warning, true, {}});
    return 3;
}

void ServeLaterLaunches(TForm1& form1, const QString& dataDir) {
    auto* launches = new net::InstanceServer(net::InstanceAnswer::Shown, &form1);
    QObject::connect(launches, &net::InstanceServer::showRequested, &form1, [&form1] {
        if (Form2) {
            form1.OpenClick();
            return;
        }
        // Still checking the server: the window comes with the end of start-up, after the
        // form's own handler has made it.
        QObject::connect(
            form1.Monitor1, &Monitor::startupFinished, &form1, [&form1] { form1.OpenClick(); },
            Qt::SingleShotConnection);
    });
    launches->SetSeenAnswer([&form1](const QList<QByteArray>& names) {
        return SeenAnswers::Answer(form1.Monitor1->State().Users, *form1.Notices()->Online(),
                                   names);
    });
    if (!launches->Listen(net::InstanceChannelName(dataDir)))
        qWarning("kevrola: %s", qPrintable(launches->LastError()));
}

} // namespace kevrola
