/*
 * Turns the platform's trust verdicts (FileTrust, FolderRefusal) into refusals in the user's
 * words. Windows messages name the owner and the account that may write; others name the owner,
 * the group and the octal mode. TrustedDataFolder runs the whole check in order: DataFolder::Hold
 * refuses the folder itself or a folder above it, through FolderRefusalText. Only after that
 * succeeds are the settings file and then the watch list checked. The QString overload of
 * UntrustedDataFile runs the same path and keeps only the message.
 */
#include "monitor/DataFolderCheck.h"

#include "core/DataFiles.h"

#include <QDir>

namespace kevrola {

namespace {

// Exists only to give tr() a translation context for the free functions below.
struct DataFolderText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::DataFolderText)
};

QString Text(const std::string& name) {
    return QString::fromStdString(name);
}

#if !defined(Q_OS_WIN)
QString ModeText(unsigned mode) {
    // Four octal digits, zero-padded: 493 (0755) shows as "0755" and 01777 as "1777". The width is
    // a minimum, so a wider mode keeps all its digits.
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}
#endif

// The folder itself, or one of its files.
std::optional<QString> Refusal(const QString& path, const FileTrust& trust) {
    const QString shown = QDir::toNativeSeparators(path);
    const QString owner = Text(trust.owner);
#if defined(Q_OS_WIN)
    const QString writer = Text(trust.writer);
    // Missing, Trusted and Unchecked give no refusal, so a file that does not exist passes.
    switch (trust.verdict) {
    case FileTrust::Verdict::Missing:
    case FileTrust::Verdict::Trusted:
    case FileTrust::Verdict::Unchecked:
        return std::nullopt;
    case FileTrust::Verdict::OtherOwner:
        return DataFolderText::tr("Refusing %1: it belongs to another user, %2. The monitor takes "
                                  "its settings, its watch list and its folder only from you, "
                                  "SYSTEM or Administrators. Use a data folder of your own "
                                  "(--data-dir).")
            .arg(shown, owner);
    case FileTrust::Verdict::WritableByAll:
    case FileTrust::Verdict::WritableByGroup:
        // arg() fills placeholders by number, not by where they stand in the text, so `writer`
        // lands in %3 although %3 comes first in the sentence.
        return DataFolderText::tr("Refusing %1: %3 may change it (owner %2). Another user could "
                                  "change what the monitor runs and logs. Take that permission "
                                  "away (Properties, Security), or use a data folder of your own "
                                  "(--data-dir).")
            .arg(shown, owner, writer);
    }
#else
    const QString group = Text(trust.group);
    const QString mode = ModeText(trust.mode);
    switch (trust.verdict) {
    case FileTrust::Verdict::Missing:
    case FileTrust::Verdict::Trusted:
    case FileTrust::Verdict::Unchecked:
        return std::nullopt;
    case FileTrust::Verdict::OtherOwner:
        return DataFolderText::tr("Refusing %1: it belongs to another user, %2 (mode %3). The "
                                  "monitor takes its settings, its watch list and its folder "
                                  "only from you or root. Use a data folder of your own "
                                  "(--data-dir).")
            .arg(shown, owner, mode);
    case FileTrust::Verdict::WritableByAll:
        return DataFolderText::tr("Refusing %1: every user can write it (owner %2, mode %3). "
                                  "Another user could change what the monitor runs and logs. "
                                  "Take the permission away (chmod o-w), or use a data folder "
                                  "of your own (--data-dir).")
            .arg(shown, owner, mode);
    case FileTrust::Verdict::WritableByGroup:
        // The group fills %4, the fourth argument, though it is the first placeholder in the text.
        return DataFolderText::tr("Refusing %1: the group %4 can write it (owner %2, mode %3). "
                                  "Another user could change what the monitor runs and logs. "
                                  "Take the permission away (chmod g-w), or use a data folder "
                                  "of your own (--data-dir).")
            .arg(shown, owner, mode, group);
    }
#endif
    // Reached only for a verdict outside the enum.
    return std::nullopt;
}

// A folder on the way to the data folder.
QString AboveRefusal(const QString& dataDir, const QString& above, const FileTrust& trust,
                     const QString& entryOwner) {
    const QString owner = Text(trust.owner);
#if defined(Q_OS_WIN)
    // Windows has no sticky folders.
    Q_UNUSED(entryOwner);
    // Every verdict other than OtherOwner gets the text about who may remove or rename.
    if (trust.verdict == FileTrust::Verdict::OtherOwner)
        return DataFolderText::tr("Refusing %1: the folder %2 on the way to it belongs to another "
                                  "user, %3, who could put a folder of their own in its place. "
                                  "Every folder on the way must be yours, SYSTEM's or "
                                  "Administrators'. Use a data folder elsewhere (--data-dir).")
            .arg(dataDir, above, owner);
    return DataFolderText::tr("Refusing %1: %4 may remove or rename what the folder %2 on the "
                              "way to it holds, or change who may (owner %3), and so put a "
                              "folder of their own in its place. Take that permission away "
                              "(Properties, Security), or use a data folder elsewhere "
                              "(--data-dir).")
        .arg(dataDir, above, owner, Text(trust.writer));
#else
    const QString mode = ModeText(trust.mode);
    // WritableByAll falls to the default branch, which also covers any verdict not named here.
    switch (trust.verdict) {
    case FileTrust::Verdict::OtherOwner:
        return DataFolderText::tr("Refusing %1: the folder %2 on the way to it belongs to another "
                                  "user, %3 (mode %4), who could put a folder of their own in "
                                  "its place. Every folder on the way must be yours or root's. "
                                  "Use a data folder elsewhere (--data-dir).")
            .arg(dataDir, above, owner, mode);
    case FileTrust::Verdict::WritableByGroup:
        return DataFolderText::tr("Refusing %1: the group %5 can write the folder %2 on the way "
                                  "to it (owner %3, mode %4), and another user could put a "
                                  "folder of their own in its place. Take the permission away "
                                  "(chmod g-w), or use a data folder elsewhere (--data-dir).")
            .arg(dataDir, above, owner, mode, Text(trust.group));
    default:
        // A non-empty `entryOwner` names the owner of the entry that leads on in a folder every
        // user can write. The message then blames that entry instead of asking to take the
        // folder's permission away.
        if (!entryOwner.isEmpty())
            return DataFolderText::tr(
                       "Refusing %1: in the folder %2 on the way to it, which every "
                       "user can write (owner %3, mode %4), what leads on belongs to "
                       "another user, %5, who could put something else in its "
                       "place. Use a data folder of your own and a path through "
                       "folders of your own (--data-dir).")
                .arg(dataDir, above, owner, mode, entryOwner);
        return DataFolderText::tr("Refusing %1: every user can write the folder %2 on the way "
                                  "to it (owner %3, mode %4), and another user could put a "
                                  "folder of their own in its place. Take the permission away "
                                  "(chmod o-w), make it sticky as /tmp is (chmod +t), or use a "
                                  "data folder elsewhere (--data-dir).")
            .arg(dataDir, above, owner, mode);
    }
#endif
}

} // namespace

QString FolderRefusalText(const QString& dataDir, const FolderRefusal& refusal) {
    // `above` chooses between the two message sets. Here both paths are made native, while
    // Refusal() makes its own.
    if (refusal.above)
        return AboveRefusal(QDir::toNativeSeparators(dataDir),
                            QDir::toNativeSeparators(Text(refusal.path)), refusal.trust,
                            Text(refusal.entryOwner));
    // A verdict that needs no refusal gives an empty text. DataFolder::Hold uses this only when
    // the refusal names a path.
    return Refusal(dataDir, refusal.trust).value_or(QString());
}

std::optional<QString> UntrustedDataFile(const DataFolder& folder) {
    // The settings file is checked before the watch list, and the first refusal is returned. Files
    // reported Missing pass.
    for (const char* name : {SettingsFileName, WatchFileName}) {
        if (std::optional<QString> refusal = Refusal(folder.FilePath(name), folder.Trust(name)))
            return refusal;
    }
    return std::nullopt;
}

std::optional<DataFolder> TrustedDataFolder(const QString& dataDir, QString* error) {
    // On failure Hold() has already filled `error`.
    std::optional<DataFolder> folder = DataFolder::Hold(dataDir, error);
    if (!folder)
        return std::nullopt;
    // The files are checked only once the folder is held, so their trust is read through the held
    // folder.
    if (std::optional<QString> refusal = UntrustedDataFile(*folder)) {
        if (error)
            *error = *refusal;
        return std::nullopt;
    }
    return folder;
}

std::optional<QString> UntrustedDataFile(const QString& dataDir) {
    QString error;
    // Both failure paths fill `error`, so this returns a message whenever the check fails. The
    // held folder is not kept.
    if (!TrustedDataFolder(dataDir, &error))
        return error;
    return std::nullopt;
}

} // namespace kevrola
