/*
 * Turns "log.txt" failures into warning boxes that do not wait, through the presenter given at
 * construction. A write failure shows a box only once until PollLogged(true) rearms it; a read
 * failure shows one on each call.
 */
#include "gui/tray/HistoryWarnings.h"

#include <utility>

namespace kevrola {

HistoryWarnings::HistoryWarnings(MessagePresenter present) : present_(std::move(present)) {}

void HistoryWarnings::WriteFailed(const QString& message) {
    if (writeFailureShown_)
        return;
    // Set before presenting: every later WriteFailed returns at once until a poll the log took
    // clears it.
    writeFailureShown_ = true;
    const QString text = message + tr("\n\nThe history lines are kept and written to the log as "
                                      "soon as it can take them.");
    present_({text, ApplicationTitle(), QMessageBox::Warning, false, {}});
}

void HistoryWarnings::ReadFailed(const QString& message) {
    const QString text = message + tr("\n\nThe History tab shows only the lines of this session; "
                                      "polling goes on.");
    present_({text, ApplicationTitle(), QMessageBox::Warning, false, {}});
}

void HistoryWarnings::PollLogged(bool logWorks) {
    if (logWorks)
        writeFailureShown_ = false;
}

} // namespace kevrola
