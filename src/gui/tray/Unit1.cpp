#include "gui/tray/Unit1.h"

#include "gui/Pictures.h"
#include "gui/statistics/Unit2.h"
#include "gui/tray/NoTrayText.h"
#include "gui/tray/TrayProbe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QLocale>
#include <QRegularExpression>
#include <utility>

namespace kevrola {

TForm1* Form1 = nullptr;

TForm1::TForm1(const MonitorConfig& config, DesktopSeams seams)
    : QWidget(nullptr), seams_(std::move(seams)), folder_(config.folder), profile_(config.profile),
      title_(ApplicationTitle(config.profile)), historyWarnings_([this](MessageRequest request) {
          request.caption = title_;
          seams_.message(request);
      }) {
    // The design's global names the form from the start of its construction.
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

    // What the desktop shows of the poll cycle it connects to below, after the back end's own
    // handlers: the watch list is read again, and the records have taken the poll in, before
    // the window shows the poll.
    Backend1 = new Backend(config, net::InstanceAnswer::Shown, this);
    Monitor1 = Backend1->Cycle();
    Notifier* notifier = Backend1->Messages();
    look_ = new TrayIconLook(
        config.tray, [notifier] { return notifier->WatchedOnline(); }, this);
    notifier->SetCountWatched(look_->CountsWatched());
    ImageList1 = look_->Pictures();
    connect(look_, &TrayIconLook::picturesChanged, this, &TForm1::PicturesChanged);

    PopupMenu1 = new QMenu(this);
    Open = PopupMenu1->addAction(QStringLiteral("Открыть"), this, &TForm1::OpenClick);
    Hide = PopupMenu1->addAction(QStringLiteral("Скрыть"), this, &TForm1::HideClick);
    ActivityItem = PopupMenu1->addAction(tr("Activity"), this, &TForm1::ActivityClick);
    ActivityItem->setObjectName(QStringLiteral("Activity"));
    mute_ = PopupMenu1->addAction(QString(), this, &TForm1::MuteClick);
    mute_->setObjectName(QStringLiteral("Mute"));
    ShowMuteState();
    N1 = PopupMenu1->addSeparator();
    Close = PopupMenu1->addAction(QStringLiteral("Выход"), this, &TForm1::CloseClick);
    Open->setObjectName(QStringLiteral("Open"));
    Hide->setObjectName(QStringLiteral("Hide"));
    N1->setObjectName(QStringLiteral("N1"));
    Close->setObjectName(QStringLiteral("Close"));
    servers_ = new ServersMenu(profile_, PopupMenu1, N1, seams_.startProgram);
    connect(servers_, &ServersMenu::ownChosen, this, &TForm1::OpenClick);
    connect(servers_, &ServersMenu::failed, this, &TForm1::Warn);
    // Profiles come and go while the program runs.
    connect(PopupMenu1, &QMenu::aboutToShow, servers_, &ServersMenu::Refresh);

    connect(Monitor1, &Monitor::startupFinished, this, &TForm1::StartupFinished);
    connect(Monitor1, &Monitor::serverNotFound, this, [this](const QString& reason) {
        qWarning("kevrola: %s",
                 qPrintable(ShownText(tr("status server not found: %1").arg(reason))));
        ServerNotFound(reason);
    });
    connect(Monitor1, &Monitor::pollLinesReady, this,
            [this](const std::shared_ptr<const PollLines>& poll) {
                // Only this poll's own lines: those queued earlier the History tab has
                // shown already.
                if (form2_)
                    form2_->AppendHistory(poll);
            });
    connect(Monitor1, &Monitor::initialPollCompleted, this, &TForm1::InitialPollCompleted);
    connect(Monitor1, &Monitor::periodicPollCompleted, this, &TForm1::PeriodicPollCompleted);
    connect(Monitor1, &Monitor::pollFailed, this, &TForm1::PollFailed);
    connect(Backend1, &Backend::historyWriteFailed, this,
            [this](const QString& message) { historyWarnings_.WriteFailed(message); });
    connect(Backend1, &Backend::warning, this, &TForm1::Warn);
    connect(Backend1, &Backend::showRequested, this, &TForm1::ShowRequested);

    trayWatch_ = new TrayWatch(seams_.trayAvailable, seams_.trayGrace, seams_.trayRecheck, this);
    connect(trayWatch_, &TrayWatch::trayAvailable, this, &TForm1::TrayAvailable);
    connect(trayWatch_, &TrayWatch::trayMissing, this, &TForm1::TrayMissing);
    trayWatch_->Start();
    connect(Monitor1, &Monitor::serverUnreachable, this, &TForm1::ServerUnreachable);
    connect(Monitor1, &Monitor::serverUnreachable, this,
            [](const QDateTime&, const QString& reason) {
                // A refused certificate, say, is nothing the grey icon can tell.
                qWarning("kevrola: %s",
                         qPrintable(ShownText(tr("status server not reachable: %1").arg(reason))));
            });
    connect(Monitor1, &Monitor::serverBack, this, &TForm1::ServerBack);
    connect(notifier, &Notifier::summaryReady, this,
            [this](const QString& text) { seams_.showNotification(title_, text); });
    connect(notifier->Gate(), &MessageGate::muteChanged, this, &TForm1::ShowMuteState);
    // The expiry timer may be late after a suspend; the menu reads the clock.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::ShowMuteState);
    Backend1->Start();
}

TForm1::~TForm1() {
    activityWindow_.reset();
    form2_.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::StartupFinished() {
    StatisticsSources sources;
    sources.state = &Monitor1->State();
    sources.summary = &summary_;
    sources.logFile = Monitor1->LogFilePath();
    sources.watch = Backend1->Watch();
    sources.online = Backend1->PresenceRecord();
    sources.sessions = {Backend1->Sessions()->Path(), Backend1->Sessions(),
                        Backend1->PresenceRecord(), profile_};
    sources.warn = [this](const QString& message) { Warn(message); };
    sources.profile = profile_;
    form2_ = std::make_unique<TForm2>(std::move(sources));
    Form2 = form2_.get();
    form2_->installEventFilter(this);
    connect(form2_.get(), &TForm2::refreshed, this, &TForm1::WindowRefreshed);
    connect(form2_.get(), &TForm2::activityRequested, this, &TForm1::ActivityClick);
    if (windowIsFace_)
        SayNoTray();
    const QString unreadable = form2_->HistorySource->ErrorString();
    if (!unreadable.isEmpty())
        historyWarnings_.ReadFailed(unreadable);
}

void TForm1::InitialPollCompleted() {
    RefreshTrayIcon(NormalPicture, Add);
    NoteHistoryLogWorks();
}

void TForm1::PeriodicPollCompleted(bool changed) {
    if (form2_) {
        // The window's refresh tells whether it is on screen, and the picture follows.
        pollChanged_ = changed;
        form2_->FormShow();
        pollChanged_ = false;
    }
    NoteHistoryLogWorks();
}

void TForm1::WindowRefreshed(bool visible) {
    UpdatePicture(visible, pollChanged_);
}

void TForm1::UpdatePicture(bool windowShows, bool pollChanged) {
    if (windowShows)
        RefreshTrayIcon(NormalPicture, Change);
    else if (pollChanged)
        RefreshTrayIcon(NewsPicture, Change);
}

void TForm1::ShowRequested() {
    if (form2_) {
        OpenClick();
        return;
    }
    // Still checking the server: the window comes with the end of start-up, after the form's
    // own handler has made it.
    connect(Monitor1, &Monitor::startupFinished, this, &TForm1::OpenClick,
            Qt::SingleShotConnection);
}

void TForm1::PollFailed(const QString& message) {
    // Modal on purpose: the monitor skips its ticks until this returns, so the
    // next poll starts afresh once the user has read the message.
    seams_.message({message, title_, QMessageBox::Critical, true, {}});
}

void TForm1::NoteHistoryLogWorks() {
    historyWarnings_.PollLogged(!Monitor1->Log().Failed());
}

void TForm1::Warn(const QString& message) {
    // Said where a terminal or the journal keeps it, too: the box goes away. What comes from
    // the back end is text already; what the desktop words itself becomes text here.
    const QString text = ShownText(message);
    qWarning("kevrola: %s", qPrintable(text));
    // Nothing waits for it: the polls and the window go on.
    seams_.message({text, title_, QMessageBox::Warning, false, {}});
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
    if (form2_)
        form2_->ShowSummary();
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
    const QIcon picture = look_->Picture(shown, users, games);
    if (action != Remove) {
        shownPicture_ = shown;
        shownUsers_ = users;
        shownGames_ = games;
    }
    // A profile's icon says whose it is, below the design's line.
    const QString tip = profile_.isEmpty() ? summary_.Text(users, games)
                                           : summary_.Text(users, games) + u'\n' + profile_;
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

void TForm1::PicturesChanged() {
    ImageList1 = look_->Pictures();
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
    if (form2_ && !ending_)
        SayNoTray();
}

void TForm1::SayNoTray() {
    const QString text = NoTrayText(QDir::cleanPath(folder_.QtFilePath("")));
    seams_.message({text, title_, QMessageBox::Information, true, {}});
    // The box waited for the user; a tray may have come meanwhile.
    if (windowIsFace_ && !ending_)
        OpenClick();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The close box hides the window, as the design has it, unless the window
    // is all there is of the program: then it ends the program as "Выход" does.
    if (watched == form2_.get() && event->type() == QEvent::Close && windowIsFace_)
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
    if (!form2_)
        return;
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
    UpdatePicture(true, false);
}

void TForm1::HideClick() {
    if (form2_)
        form2_->hide();
}

void TForm1::ActivityClick() {
    if (!activityWindow_) {
        ActivitySources sources;
        sources.activityFile = Backend1->Activity()->Path();
        sources.activity = Backend1->Activity();
        sources.interval = std::chrono::duration_cast<std::chrono::seconds>(Monitor1->Interval());
        sources.settingsFile = folder_.QtFilePath(SettingsFileName);
        sources.profile = profile_;
        activityWindow_ = std::make_unique<ActivityWindow>(std::move(sources));
    }
    activityWindow_->Open();
}

void TForm1::MuteClick() {
    MessageGate* gate = Backend1->Messages()->Gate();
    if (gate->Muted())
        gate->Unmute();
    else
        gate->Mute();
}

void TForm1::ShowMuteState() {
    const QDateTime until = Backend1->Messages()->Gate()->MutedUntil();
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
    seams_.message(
        {QString::fromUtf8(ServerNotFoundText), title_, QMessageBox::NoIcon, true, reason});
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
