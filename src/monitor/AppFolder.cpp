#include "monitor/AppFolder.h"

#include "platform/HeldFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

namespace kevrola {

bool IsWritableFolder(const QString& dir) {
    // Asking for permission bits says nothing for root or on network shares;
    // creating a file says it all.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".kevrola-probe-XXXXXX")));
    return probe.open();
}

QString InstalledCopyMarker() {
#ifdef KEVROLA_INSTALLED_MARKER
    return QStringLiteral(KEVROLA_INSTALLED_MARKER);
#else
    return {};
#endif
}

namespace {

// A system folder such as /usr/bin is writable for root, and a program started
// there by root must not leave its log among the programs.
bool IsInstalledCopy(const QString& executableDir) {
    const QString marker = InstalledCopyMarker();
    return !marker.isEmpty() && QFileInfo::exists(QDir(executableDir).filePath(marker));
}

struct ProfileText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::ProfileText)
};

// Windows opens the device for any of these names, with or without an extension, whatever
// folder it stands in; so it does for COM and LPT with a digit.
constexpr const char* DeviceNames[] = {"CON", "PRN", "AUX", "NUL"};

bool IsWindowsDeviceName(const QString& name) {
    const QString upper = name.toUpper();
    for (const char* device : DeviceNames)
        if (upper == QLatin1String(device))
            return true;
    return upper.size() == 4 &&
           (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))) &&
           upper.at(3).isDigit();
}

std::optional<QString> CannotCreate(const QString& dir, QString* error) {
    if (error)
        *error = QCoreApplication::translate("kevrola", "Cannot create the data folder %1")
                     .arg(QDir::toNativeSeparators(dir));
    return std::nullopt;
}

// Whatever the umask: a folder made for the monitor's files is the user's alone (0700).
bool MakeFolders(const QString& dir) {
    return HeldFolder::MakeFolders(QDir::toNativeSeparators(dir).toStdString(), nullptr);
}

} // namespace

QString ProfileNameFault(const QString& name) {
    const auto allowed = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-' || c == u'_';
    };
    if (name.isEmpty() || name.size() > MaxProfileNameChars ||
        !std::all_of(name.begin(), name.end(), allowed))
        return ProfileText::tr("expected 1 to %1 of the letters A to Z and a to z, the digits, "
                               "- and _")
            .arg(MaxProfileNameChars);
    if (IsWindowsDeviceName(name))
        return ProfileText::tr("%1 is the name of a device on Windows; expected another name")
            .arg(name);
    return QString();
}

QString ProfilesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QLatin1String("/profiles");
}

QString ProfileFolder(const QString& name) {
    return ProfilesFolder() + u'/' + name;
}

std::optional<QString> MakeProfileFolder(const QString& name, QString* error) {
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (perUser.isEmpty() || !MakeFolders(perUser))
        return CannotCreate(perUser, error);
    // Made as any data folder is made: the user's alone, whatever the umask.
    for (const QString& dir : {ProfilesFolder(), ProfileFolder(name)}) {
        if (!MakeFolders(dir))
            return CannotCreate(dir, error);
    }
    return ProfileFolder(name);
}

QStringList ProfileNames() {
    QStringList names;
    const QStringList entries =
        QDir(ProfilesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (ProfileNameFault(entry).isEmpty())
            names << entry;
    }
    return names;
}

QString AbsoluteDataDir(const QString& option, const QString& base) {
    return QDir::cleanPath(QDir(base).absoluteFilePath(option));
}

std::optional<QString> ResolveDataDir(const QString& dataDirOption, const QString& executableDir,
                                      QString* error) {
    if (!dataDirOption.isEmpty()) {
        const QString dir = AbsoluteDataDir(dataDirOption, QDir::currentPath());
        if (!MakeFolders(dir))
            return CannotCreate(dir, error);
        return dir;
    }
    if (!IsInstalledCopy(executableDir) && IsWritableFolder(executableDir))
        return executableDir;
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (perUser.isEmpty() || !MakeFolders(perUser))
        return CannotCreate(perUser, error);
    return perUser;
}

} // namespace kevrola
