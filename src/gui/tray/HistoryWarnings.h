#pragma once

#include "gui/MessageBoxes.h"

#include <QCoreApplication>
#include <QString>

namespace kevrola {

// The boxes that say "log.txt" has failed, and how often they come. Neither
// holds anything up: the polls go on, and the lines are kept.
class HistoryWarnings {
    Q_DECLARE_TR_FUNCTIONS(kevrola::HistoryWarnings)
public:
    explicit HistoryWarnings(MessagePresenter present);

    // A log that will not take lines fails every poll the same way: one box,
    // and the next only once the log has taken lines again and failed anew.
    void WriteFailed(const QString& message);
    // Once, at start-up: the History tab's first line keeps saying it.
    void ReadFailed(const QString& message);
    // After each completed poll, whether the log took its lines.
    void PollLogged(bool logWorks);

private:
    MessagePresenter present_;
    bool writeFailureShown_ = false;
};

} // namespace kevrola
