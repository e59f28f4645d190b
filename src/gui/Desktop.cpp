#include "gui/Desktop.h"

#include "gui/Pictures.h"
#include "monitor/TerminationSignals.h"

#include <QApplication>
#include <QSessionManager>
#include <utility>

namespace kevrola {

int RunDesktop(const MonitorConfig& config, DesktopSeams seams) {
    // The statistics window may close while the program keeps running in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ApplicationIcon());

    TerminationSignals termination;
    TForm1 form1(config, std::move(seams));
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &form1,
                     [&form1](int) { form1.EndSession(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form1,
                     [&form1](QSessionManager&) { form1.EndSession(); });
    // Whatever else ends the loop, the icon must not outlive the process.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form1,
                     [&form1] { form1.RemoveTrayIcon(); });
    return QApplication::exec();
}

} // namespace kevrola
