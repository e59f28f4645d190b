#include "gui/MessageBoxes.h"

#include <QLabel>
#include <QPointer>

namespace kevrola {

QString ApplicationTitle(const QString& profile) {
    return QStringLiteral("Kevrola ") + profile;
}

namespace {

void Prepare(QMessageBox& box, const MessageRequest& request) {
    box.setIcon(request.icon);
    box.setWindowTitle(request.caption);
    // Never rich text: a box may quote a server's answer, and Qt would render
    // one that looks like HTML as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setInformativeText(request.detail);
    // The detail quotes a server and its certificate: plain text as well.
    if (auto* detail = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        detail->setTextFormat(Qt::PlainText);
    // What a box says, a folder's path say, can be copied out of it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
}

} // namespace

void ShowMessageBox(const MessageRequest& request) {
    if (request.modal) {
        // Without a parent the dialog centres itself on the screen.
        QMessageBox box;
        Prepare(box, request);
        box.exec();
        return;
    }
    static QPointer<QMessageBox> open;
    // A different warning while one is still up joins it, so neither hides
    // the other.
    QString text = request.text;
    if (open && open->isVisible() && !open->text().contains(request.text))
        text = open->text() + QStringLiteral("\n\n") + request.text;
    if (!open) {
        open = new QMessageBox;
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->setModal(false);
    }
    Prepare(*open, request);
    open->setText(text);
    open->show();
    open->raise();
}

} // namespace kevrola
