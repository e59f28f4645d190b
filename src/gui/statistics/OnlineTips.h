#pragma once

#include "core/RosterState.h"
#include "monitor/Presence.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string_view>

namespace kevrola {

class MemoView;

// The Users tab's tooltip over a name: since when that user has been on.
class OnlineTips : public QObject {
    Q_OBJECT
public:
    using NameAt = std::function<std::optional<std::string_view>(qsizetype line)>;

    OnlineTips(MemoView* memo, NameAt nameAt, const Presence* presence, QObject* parent = nullptr);

    // "online since 14:05 (2 h 10 min)", or for a lower bound "online at
    // least 2 h 10 min, since 14:05"; a date too when it was not today.
    static QString Text(const Presence::Since& since, const QDateTime& now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<MemoView> memo_;
    NameAt nameAt_;
    QPointer<const Presence> presence_;
};

} // namespace kevrola
