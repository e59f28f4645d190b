#pragma once

#include <QDateTime>
#include <QString>

namespace kevrola {

// "Users:12 Games:3": the tray's tooltip and the statistics window's summary.
QString CountsText(int users, int games);

// What the tray's tooltip and the window's summary line say. The counts, as
// the design has them; but while the server cannot be reached the counts are
// stale, so the line says since when instead, and its tooltip why.
class SummaryLine {
public:
    void ServerUnreachable(const QDateTime& since, const QString& reason);
    void ServerBack();
    bool Offline() const { return offline_; }

    QString Text(int users, int games) const;
    // Empty while the server answers.
    QString ToolTip() const { return offline_ ? offlineReason_ : QString(); }

private:
    bool offline_ = false;
    QString offlineText_;
    QString offlineReason_;
};

} // namespace kevrola
