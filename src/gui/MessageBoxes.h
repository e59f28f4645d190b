#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace kevrola {

// The program's title, blank included: the caption of every message box. A profile's adds its
// name after the blank, "Kevrola eu", so that its messages are told from another profile's.
QString ApplicationTitle(const QString& profile = QString());

struct MessageRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A modal box holds up its caller, and with it the polls, until dismissed;
    // the other kind stays on screen while the program goes on.
    bool modal = true;
    // Below the text, smaller: what went wrong in the system's words, where the
    // text itself must stay as it is.
    QString detail;
};

using MessagePresenter = std::function<void(const MessageRequest&)>;

// A box with only an OK button, centred on the screen. A non-modal request
// while an earlier one is still open goes into that box instead of stacking:
// the same text once, a different one below it.
void ShowMessageBox(const MessageRequest& request);

} // namespace kevrola
