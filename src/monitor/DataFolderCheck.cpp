#include "monitor/DataFolderCheck.h"

#include "core/DataFiles.h"
#include "platform/FileTrust.h"

#include <QDir>
#include <QFileInfo>

namespace kevrola {

namespace {

struct DataFolderText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::DataFolderText)
};

#if !defined(Q_OS_WIN)
QString ModeText(unsigned mode) {
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}
#endif

std::optional<QString> Refusal(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
#if defined(Q_OS_WIN)
    // Not judged on Windows: Qt reads Everyone's write permission from the ACL, and under Wine
    // it reports that for every folder, the user's own included. A refusal on a reading that
    // cannot be told from a wrong one would stop the program where nothing is wrong; the
    // per-user data folder under %LOCALAPPDATA% is the user's alone by default.
    Q_UNUSED(shown);
    return std::nullopt;
#else
    const FileTrust trust = CheckFileTrust(QFile::encodeName(path).toStdString());
    const QString owner = QString::fromLocal8Bit(trust.owner.c_str());
    const QString group = QString::fromLocal8Bit(trust.group.c_str());
    const QString mode = ModeText(trust.mode);
    switch (trust.verdict) {
    case FileTrust::Verdict::Missing:
    case FileTrust::Verdict::Trusted:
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
        return DataFolderText::tr("Refusing %1: the group %4 can write it (owner %2, mode %3). "
                                  "Another user could change what the monitor runs and logs. "
                                  "Take the permission away (chmod g-w), or use a data folder "
                                  "of your own (--data-dir).")
            .arg(shown, owner, mode, group);
    }
    return std::nullopt;
#endif
}

} // namespace

std::optional<QString> UntrustedDataFile(const QString& dataDir) {
    const QDir dir(dataDir);
    for (const QString& path : {dataDir, dir.filePath(QLatin1String(SettingsFileName)),
                                dir.filePath(QLatin1String(WatchFileName))}) {
        if (std::optional<QString> refusal = Refusal(path))
            return refusal;
    }
    return std::nullopt;
}

} // namespace kevrola
