#include "app/ProfileList.h"

#include "app/Settings.h"
#include "monitor/AppFolder.h"
#include "net/ChannelName.h"
#include "net/InstanceChannel.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <QList>
#include <chrono>
#include <cstdio>
#include <optional>

namespace kevrola {

namespace {

struct ProfileListText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::ProfileListText)
};

// A monitor answers at once, even while a box of its waits for the user: its event loop runs.
// Ten profiles that all hang cost ten times this, which no hang of one should cost more.
constexpr std::chrono::milliseconds HolderTimeout{2000};

struct Row {
    QString name;
    QString server;
    QString state;
};

void Print(std::FILE* out, const QString& text) {
    std::fprintf(out, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int PrintProfiles(const QString& defaultServer, const ConsoleStreams& streams) {
    const QStringList names = ProfileNames();
    if (names.isEmpty()) {
        Print(streams.out,
              ProfileListText::tr("There are no profiles yet. One is set up with: kevrola "
                                  "--profile NAME --server HOST --save-settings"));
        std::fflush(streams.out);
        return 0;
    }
    QList<Row> rows;
    qsizetype nameWidth = 0;
    qsizetype serverWidth = 0;
    for (const QString& name : names) {
        const QString folder = ProfileFolder(name);
        Row row{name, defaultServer, ProfileListText::tr("not running")};
        // Only read: a profile whose settings are broken is listed all the same, and says
        // what is wrong with them when it is started.
        const std::optional<SettingsFile> settings = ReadSettings(DataFolder(folder));
        if (!settings)
            row.server =
                ProfileListText::tr("(unreadable %1)").arg(QLatin1String(SettingsFileName));
        else if (settings->values.contains(QStringLiteral("server")))
            row.server = settings->values.value(QStringLiteral("server"));
        // What runs is what it polls, whatever the settings say since.
        const std::optional<net::ChannelStatus> status =
            net::AskStatus(net::InstanceChannelName(folder), HolderTimeout);
        if (status) {
            row.server = QString::fromUtf8(status->server);
            // The counts as its tooltip has them.
            const QString counts =
                status->users
                    ? QStringLiteral("Users:%1 Games:%2").arg(*status->users).arg(*status->games)
                    : ProfileListText::tr("no poll yet");
            row.state = ProfileListText::tr("running (pid %1)").arg(status->pid) +
                        QStringLiteral("  ") + counts;
        }
        row.server = net::Visible(row.server, net::QuotedValueChars);
        nameWidth = std::max(nameWidth, row.name.size());
        serverWidth = std::max(serverWidth, row.server.size());
        rows << row;
    }
    for (const Row& row : rows)
        Print(streams.out, row.name.leftJustified(nameWidth) + QStringLiteral("  ") +
                               row.server.leftJustified(serverWidth) + QStringLiteral("  ") +
                               row.state);
    std::fflush(streams.out);
    return 0;
}

} // namespace kevrola
