/*
 * Asks the monitor that holds the data folder, over its instance channel, to show its window. Any
 * outcome but Shown becomes a warning line, a modal box and exit code 3.
 */
#include "gui/tray/SecondLaunch.h"

#include "monitor/Backend.h"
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
    // The holder opened its window, so this launch ends quietly with 0.
    if (answer == net::InstanceAnswer::Shown)
        return 0;

    QString text;
    if (answer == net::InstanceAnswer::Console) {
        // Nothing when the pid is 0, the pid alone without an app name, and both otherwise; e.g.
        // pid 4711 with no name gives ", process 4711".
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
        // No answer at all, or any answer other than Shown or Console, ends up here, with
        // AskToShow's reason appended.
        text = inUse + SecondLaunch::tr("\n\nIt did not open its window when asked: %1.").arg(why);
    }
    qWarning("kevrola: %s", qPrintable(ShownText(text)));
    message({text, ApplicationTitle(), QMessageBox::Warning, true, {}});
    return 3;
}

} // namespace kevrola
