#include "app/Autostart.h"
#include "app/ConsoleFrontEnd.h"
#include "app/HiddenPassword.h"
#include "app/Options.h"
#include "app/ProfileList.h"
#include "app/SeenQuery.h"
#include "app/SessionsQuery.h"
#include "app/Settings.h"
#include "gui/Desktop.h"
#include "gui/MessageBoxes.h"
#include "gui/tray/SecondLaunch.h"
#include "i18n/Translations.h"
#include "monitor/AppFolder.h"
#include "monitor/DataFolderCheck.h"
#include "monitor/FolderLock.h"
#include "monitor/TerminationSignals.h"
#include "net/VisibleText.h"
#include "platform/WideArguments.h"
#include "platform/WindowsConsole.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

int Fail(std::FILE* err, const QString& message, int code) {
    // A message may quote a value from the settings file or the command line.
    std::fprintf(err, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 kevrola::net::Visible(message, -1, kevrola::net::LineBreaks::Keep)
                     .toLocal8Bit()
                     .constData());
    return code;
}

int Tell(std::FILE* out, const QString& message) {
    std::fprintf(out, "%s\n", message.toLocal8Bit().constData());
    return 0;
}

// Writes or removes the log-in entry, which repeats this run's other options.
int SetAutostart(const kevrola::Options& options, const kevrola::ConsoleStreams& streams) {
    const std::unique_ptr<kevrola::AutostartPlace> place =
        kevrola::NativeAutostartPlace(options.profile);
    QString error;
    if (!*options.autostart) {
        const std::optional<QString> removed = place->Remove(&error);
        return removed ? Tell(streams.out,
                              QCoreApplication::translate("kevrola", "Autostart entry removed: %1")
                                  .arg(*removed))
                       : Fail(streams.err, error, 2);
    }
    const QStringList command =
        QStringList{QCoreApplication::applicationFilePath()} + options.autostartArguments;
    const std::optional<QString> written = place->Write(command, &error);
    return written ? Tell(streams.out,
                          QCoreApplication::translate("kevrola", "Autostart entry written: %1")
                              .arg(*written))
                   : Fail(streams.err, error, 2);
}

// The data folder a run polls on: its profile's, made on first use, else the one of
// ResolveDataDir.
std::optional<QString> PollingDataDir(const kevrola::Options& options, QString* error) {
    if (!options.profile.isEmpty())
        return kevrola::MakeProfileFolder(options.profile, error);
    return kevrola::ResolveDataDir(options.dataDir, QCoreApplication::applicationDirPath(), error);
}

// The data folder a run only reads: a profile's is not made for it, and one that is not there
// is most likely a name mistyped.
std::optional<QString> ReadingDataDir(const kevrola::Options& options, QString* error) {
    if (options.profile.isEmpty())
        return kevrola::ResolveDataDir(options.dataDir, QCoreApplication::applicationDirPath(),
                                       error);
    const QString folder = kevrola::ProfileFolder(options.profile);
    if (QFileInfo(folder).isDir())
        return folder;
    if (error)
        *error = QCoreApplication::translate("kevrola",
                                             "There is no profile %1 (kevrola --profiles lists "
                                             "them)")
                     .arg(options.profile);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    kevrola::IgnoreFileSizeSignal();
    QCoreApplication::setApplicationName(QStringLiteral("kevrola"));
    QCoreApplication::setOrganizationName(QStringLiteral("kevrola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KEVROLA_VERSION));

    // Which application object this run needs depends on the options, and the
    // options' help and errors can be translated only once one exists: a first
    // reading picks the object, and a second, translated one, with the settings
    // when the run polls, is the one the run goes by. The rest of a reading is
    // the same in every language.
    // --help, a bad option and the console mode must all work without a display.
    QStringList arguments;
    for (const std::string& argument : kevrola::WideArguments())
        arguments << QString::fromStdString(argument);
    if (arguments.isEmpty()) {
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Read once, and from here on out of sight of other users. The application object below
    // reads argv again, but only for the options of Qt's own.
    kevrola::HideProxyPasswords(argc, argv);
    const QString defaultServer = QStringLiteral(KEVROLA_DEFAULT_SERVER);
    const std::optional<kevrola::Options> first = kevrola::ParseOptions(arguments, defaultServer);
    // The Windows program starts without a console; whatever the command line
    // makes it print must still reach the window it was typed in. The desktop
    // program prints nothing and must open no console.
    const bool prints = !first || first->help || first->version || first->console ||
                        first->autostart || first->seen || first->sessionsName || first->profiles;
    const kevrola::ConsoleStreams streams =
        prints ? kevrola::ConnectConsole() : kevrola::StandardStreams();
    std::unique_ptr<QCoreApplication> app = prints ? std::make_unique<QCoreApplication>(argc, argv)
                                                   : std::make_unique<QApplication>(argc, argv);
    kevrola::InstallTranslations(*app);

    // Only a run that polls takes its settings from the data folder, and only
    // it tells of their faults in a box: started from a menu, the desktop
    // program has no terminal to say it in.
    const bool polls = first && !first->help && !first->version && !first->autostart &&
                       !first->seen && !first->sessionsName && !first->profiles;
    QString error;
    auto failSettings = [&] {
        if (!first->console) {
            kevrola::MessageRequest box;
            box.text = error;
            box.caption = kevrola::ApplicationTitle(first->profile);
            box.icon = QMessageBox::Critical;
            kevrola::ShowMessageBox(box);
        }
        return Fail(streams.err, error, 2);
    };
    std::optional<QString> dataDir;
    std::optional<kevrola::DataFolder> folder;
    kevrola::SettingsFile settings;
    if (polls) {
        dataDir = PollingDataDir(*first, &error);
        if (!dataDir)
            return Fail(streams.err, error, 2);
        // Whoever else may write the folder, or one on the way to it, decides what its
        // settings run: it is looked at, and held from then on, before anything in it is read.
        folder = kevrola::TrustedDataFolder(*dataDir, &error);
        if (!folder)
            return failSettings();
        // The settings fill in what the command line leaves out. Whatever is
        // wrong with them ends the program before it writes anything.
        std::optional<kevrola::SettingsFile> read = kevrola::ReadSettings(*folder, &error);
        if (!read)
            return failSettings();
        settings = *read;
    }
    std::optional<kevrola::Options> parsed =
        kevrola::ParseOptions(arguments, defaultServer, settings, &error);
    if (!parsed)
        return polls ? failSettings() : Fail(streams.err, error, 2);
    kevrola::Options options = *parsed;
    if (options.help) {
        std::fputs(options.helpText.toLocal8Bit().constData(), streams.out);
        return 0;
    }
    if (options.version) {
        std::fprintf(streams.out, "kevrola %s\n", KEVROLA_VERSION);
        return 0;
    }

    if (options.autostart)
        return SetAutostart(options, streams);
    // Only ask and read: they leave the folders and their locks to the monitors. What --seen
    // and --sessions read is looked at as the monitor looks at it.
    if (options.profiles)
        return kevrola::PrintProfiles(defaultServer, streams);
    if (options.seen) {
        dataDir = ReadingDataDir(options, &error);
        if (dataDir)
            folder = kevrola::TrustedDataFolder(*dataDir, &error);
        return folder ? kevrola::PrintSeen(*folder, options.seenNames, streams)
                      : Fail(streams.err, error, 2);
    }
    if (options.sessionsName) {
        dataDir = ReadingDataDir(options, &error);
        if (dataDir)
            folder = kevrola::TrustedDataFolder(*dataDir, &error);
        return folder ? kevrola::PrintSessions(*folder, *options.sessionsName, options.sessionDays,
                                               streams)
                      : Fail(streams.err, error, 2);
    }
    options.config.folder = *folder;

    // One monitor per data folder, held for the program's life; a desktop
    // launch on a folder in use hands over to the monitor that has it.
    std::optional<kevrola::FolderHolder> holder;
    const std::unique_ptr<kevrola::FolderLock> folderLock =
        kevrola::FolderLock::Acquire(*folder, &holder, &error);
    if (!folderLock && (options.console || !holder))
        return Fail(streams.err, error, holder ? 3 : 2);
    if (!folderLock)
        return kevrola::HandOverToHolder(
            *dataDir, *holder, error, [&options](kevrola::MessageRequest request) {
                request.caption = kevrola::ApplicationTitle(options.profile);
                kevrola::ShowMessageBox(request);
            });
    // Only the run that holds the folder writes its settings.
    if (options.saveSettings && !kevrola::WriteSettings(*folder, options.settings, &error))
        return failSettings();

    if (!options.console)
        return kevrola::RunDesktop(options.config);

    kevrola::ConsoleFrontEnd frontEnd(options.config, streams);
    QTimer::singleShot(0, &frontEnd, &kevrola::ConsoleFrontEnd::Start);
    return app->exec();
}
