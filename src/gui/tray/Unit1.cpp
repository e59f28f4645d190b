#include "gui/tray/Unit1.h"

#include "gui/tray/NoTrayText.h"
#include "gui/Pictures.h"
#include "gui/tray/TrayProbe.h"
#include "gui/statistics/Unit2.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLocale>
#include <QRegularExpression>
#include <utility>

namespace kevrola {

TForm1* Form1 = nullptr;

TForm1::TForm1(const MonitorConfig& config, DesktopSeams seams)
    : QWidget(nullptr), seams_(std::move(seams)), dataDir_(config.dataDir),
      historyWarnings_([this](const MessageRequest& request) { seams_.message(request); }) {
    // The statistics window gives the icon its normal picture through the
    // global, and may be made while this constructor still runs.
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    if (!seams_.exit)
        seams_.exit = [](int code) { QCoreApplication::exit(code); };
    if (!seams_.message)
        seams_.message = ShowMessageBox;
    if (!seams_.trayAvailable)
        seams_.trayAvailable = SystemTrayAvailable;
    if (!seams_.showNotification)
        seams_.showNotification = [this](const QString& title, const QString& text) {
            if (!TrayIcon || !TrayIcon->isVisible())
                return;
            // Qt hands the text to the notification service as it is, and the
            // service renders markup: a name like "<a href=...>" would show as
            // a link. Qt's own balloon shows plain text, and "&amp;" as such.
            const bool markup = TrayIsStatusNotifierItem();
            TrayIcon->showMessage(title, markup ? text.toHtmlEscaped() : text,
                                  QSystemTrayIcon::Information, 10000);
        };

    Monitor1 = new Monitor(config, this);
    // Before the form's own handlers: the watch list is read again before the
    // window shows the poll.
    notifier_ = new Notifier(Monitor1, config.notify, this);
    activity_ = new ActivityFile(Monitor1, this);
    look_ = config.tray;
    notifier_->SetCountWatched(look_.count == IconCount::Watched);
    ImageList1 = TrayPictures(look_.style);
    if (look_.style == IconStyle::Auto)
        qApp->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    Open = PopupMenu1->addAction(QStringLiteral("Открыть"), this, &TForm1::OpenClick);
    Hide = PopupMenu1->addAction(QStringLiteral("Скрыть"), this, &TForm1::HideClick);
    mute_ = PopupMenu1->addAction(QString(), this, &TForm1::MuteClick);
    mute_->setObjectName(QStringLiteral("Mute"));
    ShowMuteState();
    N1 = PopupMenu1->addSeparator();
    Close = PopupMenu1->addAction(QStringLiteral("Выход"), this, &TForm1::CloseClick);
    Open->setObjectName(QStringLiteral("Open"));
    Hide->setObjectName(QStringLiteral("Hide"));
    N1->setObjectName(QStringLiteral("N1"));
    Close->setObjectName(QStringLiteral("Close"));

    connect(Monitor1, &Monitor::startupFinished, this, &TForm1::StartupFinished);
    connect(Monitor1, &Monitor::serverNotFound, this, [this](const QString& reason) {
        qWarning("kevrola: %s", qPrintable(tr("status server not found: %1").arg(reason)));
        ServerNotFound(reason);
    });
    connect(Monitor1, &Monitor::pollLinesReady, this,
            [](const std::shared_ptr<const PollLines>& poll) {
                // The History tab keeps this poll's own lines, shared with the
                // rest of the poll's: those queued earlier it has shown already.
                if (Form2)
                    Form2->AppendHistory(std::shared_ptr<const StringList>(poll, &poll->lines),
                                         poll->writtenAt);
            });
    connect(Monitor1, &Monitor::initialPollCompleted, this, &TForm1::InitialPollCompleted);
    connect(Monitor1, &Monitor::periodicPollCompleted, this, &TForm1::PeriodicPollCompleted);
    connect(Monitor1, &Monitor::pollFailed, this, &TForm1::PollFailed);
    connect(Monitor1, &Monitor::historyWriteFailed, this,
            [this](const QString& message) { historyWarnings_.WriteFailed(message); });
    connect(Monitor1, &Monitor::historyLinesDropped, this, [this](qint64, const QString& message) {
        // Said where a terminal or the journal keeps it, too: the box
        // goes away.
        qWarning("kevrola: %s", qPrintable(message));
        Warn(message);
    });

    trayWatch_ = new TrayWatch(seams_.trayAvailable, seams_.trayGrace, seams_.trayRecheck, this);
    connect(trayWatch_, &TrayWatch::trayAvailable, this, &TForm1::TrayAvailable);
    connect(trayWatch_, &TrayWatch::trayMissing, this, &TForm1::TrayMissing);
    trayWatch_->Start();
    connect(Monitor1, &Monitor::serverUnreachable, this, &TForm1::ServerUnreachable);
    connect(
        Monitor1, &Monitor::serverUnreachable, this, [](const QDateTime&, const QString& reason) {
            // A refused certificate, say, is nothing the grey icon can tell.
            qWarning("kevrola: %s", qPrintable(tr("status server not reachable: %1").arg(reason)));
        });
    connect(Monitor1, &Monitor::serverBack, this, &TForm1::ServerBack);
    connect(Monitor1, &Monitor::serverNotice, this, [this](const QString& message) {
        qWarning("kevrola: %s", qPrintable(message));
        Warn(message);
    });
    connect(notifier_, &Notifier::summaryReady, this,
            [this](const QString& text) { seams_.showNotification(ApplicationTitle(), text); });
    connect(notifier_->Gate(), &MessageGate::muteChanged, this, &TForm1::ShowMuteState);
    // The expiry timer may be late after a suspend; the menu reads the clock.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::ShowMuteState);
    connect(notifier_, &Notifier::commandFailed, this, &TForm1::Warn);
    connect(notifier_, &Notifier::watchListFailed, this, &TForm1::Warn);
    connect(activity_, &ActivityFile::writeFailed, this, &TForm1::Warn);
    connect(notifier_->Online(), &Presence::writeFailed, this, &TForm1::Warn);
    connect(notifier_->Online(), &Presence::readFailed, this, &TForm1::Warn);
    Monitor1->Start();
}

TForm1::~TForm1() {
    form2_.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::StartupFinished() {
    StatisticsSources sources;
    sources.state = &Monitor1->State();
    sources.summary = &summary_;
    sources.logFile = Monitor1->LogFilePath();
    sources.activityFile = activity_->Path();
    sources.interval = std::chrono::duration_cast<std::chrono::seconds>(Monitor1->Interval());
    sources.watch = notifier_->Watch();
    sources.online = notifier_->Online();
    sources.activity = activity_;
    sources.warn = [this](const QString& message) { Warn(message); };
    form2_ = std::make_unique<TForm2>(std::move(sources));
    Form2 = form2_.get();
    Form2->installEventFilter(this);
    if (windowIsFace_)
        SayNoTray();
    const QString unreadable = Form2->PendingLines->ErrorString();
    if (!unreadable.isEmpty())
        historyWarnings_.ReadFailed(unreadable);
}

void TForm1::InitialPollCompleted() {
    RefreshTrayIcon(NormalPicture, Add);
    NoteHistoryLogWorks();
}

void TForm1::PeriodicPollCompleted(bool changed) {
    if (changed && Form2 && !Form2->isVisible())
        RefreshTrayIcon(NewsPicture, Change);
    if (Form2)
        Form2->FormShow();
    NoteHistoryLogWorks();
}

void TForm1::PollFailed(const QString& message) {
    // Modal on purpose: the monitor skips its ticks until this returns, so the
    // next poll starts afresh once the user has read the message.
    seams_.message({message, ApplicationTitle(), QMessageBox::Critical, true, {}});
}

void TForm1::NoteHistoryLogWorks() {
    historyWarnings_.PollLogged(!Monitor1->Log().Failed());
}

void TForm1::Warn(const QString& message) {
    // Nothing waits for it: the polls and the window go on.
    seams_.message({message, ApplicationTitle(), QMessageBox::Warning, false, {}});
}

void TForm1::ServerUnreachable(const QDateTime& since, const QString& reason) {
    summary_.ServerUnreachable(since, reason);
    // There may be no icon yet: the server was gone at start-up.
    RefreshTrayIcon(OfflinePicture, iconAdded_ ? Change : Add);
    ShowSummary();
}

void TForm1::ServerBack() {
    summary_.ServerBack();
    RefreshTrayIcon(NormalPicture, Change);
    ShowSummary();
}

void TForm1::ShowSummary() {
    if (Form2)
        Form2->ShowSummary();
}

void TForm1::RefreshTrayIcon(int imageIndex, int action) {
    const RosterState& state = Monitor1->State();
    UpdateTrayIcon(state.UserCount, state.GameCount, imageIndex, action);
}

void TForm1::RemoveTrayIcon() {
    UpdateTrayIcon(0, 0, NormalPicture, Remove);
}

void TForm1::UpdateTrayIcon(int users, int games, int imageIndex, int action) {
    // While the server cannot be reached the icon says so, whoever updates it.
    const bool offline = summary_.Offline() && action != Remove;
    const int shown = offline ? OfflinePicture : imageIndex;
    const QIcon picture = PictureFor(shown, users, games);
    if (action != Remove) {
        shownPicture_ = shown;
        shownUsers_ = users;
        shownGames_ = games;
    }
    const QString tip = summary_.Text(users, games);
    switch (action) {
    case Add:
        iconAdded_ = true;
        iconPicture_ = picture;
        iconTip_ = tip;
        // Without a tray yet the icon waits, and comes with the tray.
        if (trayWatch_->Available())
            ShowIcon();
        break;
    case Change:
        // A waiting icon will show the latest; like the shell, a change to an
        // icon that is not there does nothing.
        if (iconAdded_) {
            iconPicture_ = picture;
            iconTip_ = tip;
        }
        if (TrayIcon && TrayIcon->isVisible()) {
            TrayIcon->setIcon(picture);
            TrayIcon->setToolTip(tip);
        }
        break;
    case Remove:
        iconAdded_ = false;
        if (TrayIcon)
            TrayIcon->hide();
        break;
    default:
        break;
    }
}

QIcon TForm1::PictureFor(int imageIndex, int users, int games) const {
    if (look_.count == IconCount::None || imageIndex < 0 || imageIndex >= ImageList1.size())
        return ImageList1.value(imageIndex);
    const int count = look_.count == IconCount::Users   ? users
                      : look_.count == IconCount::Games ? games
                                                        : notifier_->WatchedOnline();
    return CountedPicture(look_.style, static_cast<kevrola::TrayPicture>(imageIndex), count);
}

void TForm1::ColoursChanged() {
    ImageList1 = TrayPictures(look_.style);
    UpdateTrayIcon(shownUsers_, shownGames_, shownPicture_, Change);
}

void TForm1::ShowIcon() {
    if (!TrayIcon) {
        TrayIcon = new QSystemTrayIcon(this);
        TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
        // Set before the icon shows, so that a StatusNotifier item registers
        // with its menu exported.
        TrayIcon->setContextMenu(PopupMenu1);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, &TForm1::TrayMessage);
    }
    TrayIcon->setIcon(iconPicture_);
    TrayIcon->setToolTip(iconTip_);
    TrayIcon->show();
}

void TForm1::TrayAvailable() {
    if (iconAdded_)
        ShowIcon();
    // The window goes back to hiding when closed; it stays open for now.
    windowIsFace_ = false;
}

void TForm1::TrayMissing() {
    windowIsFace_ = true;
    // Not before the server check has passed: a server that is gone at
    // start-up is all the user hears of then, and not once the program ends.
    if (Form2 && !ending_)
        SayNoTray();
}

void TForm1::SayNoTray() {
    seams_.message({NoTrayText(dataDir_), ApplicationTitle(), QMessageBox::Information, true, {}});
    // The box waited for the user; a tray may have come meanwhile.
    if (windowIsFace_ && !ending_)
        OpenClick();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A desktop that switches between light and dark tells the program by a
    // new palette, sent to the application alone: this form, never shown, has
    // no window to hear it through.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        ColoursChanged();
    // The close box hides the window, as the design has it, unless the window
    // is all there is of the program: then it ends the program as "Выход" does.
    if (watched == Form2 && event->type() == QEvent::Close && windowIsFace_)
        CloseClick();
    return QWidget::eventFilter(watched, event);
}

void TForm1::TrayMessage(QSystemTrayIcon::ActivationReason reason) {
    // A double click has already opened the window with its first click.
    if (reason == QSystemTrayIcon::Trigger)
        OpenClick();
    // The X11 tray has opened the menu by itself before it reports the right
    // click; a StatusNotifier host that asks the item for its menu (its
    // ContextMenu call, where the host does not show the exported menu itself)
    // gets nothing but this reason from Qt.
    if (reason == QSystemTrayIcon::Context && !PopupMenu1->isVisible())
        PopupMenu1->popup(QCursor::pos());
}

void TForm1::OpenClick() {
    if (!Form2)
        return;
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
    RefreshTrayIcon(NormalPicture, Change);
}

void TForm1::HideClick() {
    if (Form2)
        Form2->hide();
}

void TForm1::MuteClick() {
    MessageGate* gate = notifier_->Gate();
    if (gate->Muted())
        gate->Unmute();
    else
        gate->Mute();
}

void TForm1::ShowMuteState() {
    const QDateTime until = notifier_->Gate()->MutedUntil();
    if (!until.isValid()) {
        mute_->setText(tr("Mute for 1 hour"));
        return;
    }
    // Some locales' short format has seconds, which say nothing here.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    mute_->setText(tr("Unmute (until %1)").arg(QLocale().toString(until.time(), format)));
}

void TForm1::CloseClick() {
    EndProgram(1);
}

void TForm1::ServerNotFound(const QString& reason) {
    // Already while the box waits: a tray that goes missing meanwhile says nothing.
    ending_ = true;
    seams_.message({QString::fromUtf8(ServerNotFoundText), ApplicationTitle(), QMessageBox::NoIcon,
                    true, reason});
    EndProgram(1);
}

void TForm1::EndSession() {
    EndProgram(0);
}

void TForm1::EndProgram(int code) {
    ending_ = true;
    RemoveTrayIcon();
    seams_.exit(code);
}

} // namespace kevrola
