/*
 * Starts the program: picks a console or widget application object from the raw arguments, names
 * the application, parses options, then either prints help or version, or resolves the data folder
 * and hands over to the desktop window or to a console front end run on the event loop. Exit code
 * 2 marks bad options or a folder that could not be resolved.
 */
#include "AppFolder.h"
#include "ConsoleFrontEnd.h"
#include "Desktop.h"
#include "Options.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Prints "name: message" on standard error in the local encoding and hands back `code`, so a
// caller can return it at once.
int Fail(const QString& message, int code) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 message.toLocal8Bit().constData());
    return code;
}

bool WantsConsole(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--console") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    kevrola::IgnoreFileSizeSignal();
    // The console mode must run without a display, so the kind of application
    // object is chosen before Qt looks at one.
    const bool console = WantsConsole(argc, argv);
    std::unique_ptr<QCoreApplication> app = console ? std::make_unique<QCoreApplication>(argc, argv)
                                                    : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kevrola"));
    QCoreApplication::setOrganizationName(QStringLiteral("kevrola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KEVROLA_VERSION));

    kevrola::Options options;
    QString error;
    if (!kevrola::ParseOptions(QCoreApplication::arguments(),
                               QStringLiteral(KEVROLA_DEFAULT_SERVER), &options, &error))
        return Fail(error, 2);
    if (options.help) {
        std::fputs(options.helpText.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kevrola %s\n", KEVROLA_VERSION);
        return 0;
    }
    options.config.appDir =
        kevrola::ResolveAppDir(options.dataDir, QCoreApplication::applicationDirPath(), &error);
    if (options.config.appDir.isEmpty())
        return Fail(error, 2);

    if (!options.console)
        return kevrola::RunDesktop(options);

    kevrola::ConsoleFrontEnd frontEnd(options.config);
    // Start() runs only once exec() below has the event loop going, not before it.
    QTimer::singleShot(0, &frontEnd, &kevrola::ConsoleFrontEnd::Start);
    return app->exec();
}
