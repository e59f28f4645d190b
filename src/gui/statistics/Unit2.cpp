#include "gui/statistics/Unit2.h"

#include "gui/Pictures.h"
#include "gui/statistics/OnlineTips.h"
#include "gui/statistics/WatchMenu.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <utility>

namespace kevrola {

TForm2* Form2 = nullptr;

namespace {

// The tab widget lays out its pages only once it is shown; this tells the
// size of their area beforehand.
class PageControl : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    QSize PageSize() {
        ensurePolished();
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).size();
    }
};

// Delivers the resize event a hidden widget would otherwise get when it is
// first shown.
void SettleSize(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    QResizeEvent event(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &event);
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
}

MemoView* MakeMemo(QWidget* page, const QSize& size, const char* name) {
    auto* memo = new MemoView(page);
    memo->setObjectName(QLatin1String(name));
    // The pane gets its final size now rather than when its tab is first
    // shown: the window has a fixed size and the pane fills its page.
    memo->ensurePolished();
    memo->setGeometry(QRect(QPoint(0, 0), size));
    SettleSize(memo);
    SettleSize(memo->viewport());
    return memo;
}

} // namespace

TForm2::TForm2(StatisticsSources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(sources_.profile.isEmpty()
                       ? QStringLiteral("Statistics")
                       : QStringLiteral("Statistics \u2014 ") + sources_.profile);
    setWindowIcon(ApplicationIcon());
    setFixedSize(ClientWidth, ClientHeight);
    move(DesignLeft, DesignTop);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->move(16, 17);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

    auto* pages = new PageControl(this);
    PageControl1 = pages;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 40, 257, 257);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Users"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Games"));
    PageControl1->addTab(TabSheet3, QStringLiteral("History"));
    const QSize pageSize = pages->PageSize();
    Memo2 = MakeMemo(TabSheet1, pageSize, "Memo2");
    Memo3 = MakeMemo(TabSheet2, pageSize, "Memo3");
    Memo1 = MakeMemo(TabSheet3, pageSize, "Memo1");
    PageControl1->setCurrentIndex(0);
    // The Activity chart has a window of its own; the tab bar's menu opens it,
    // so that the window keeps the design's three tabs and its size.
    tabMenu_ = new QMenu(this);
    tabMenu_->setObjectName(QStringLiteral("TabMenu"));
    QAction* activity = tabMenu_->addAction(tr("Activity…"), this, &TForm2::activityRequested);
    activity->setObjectName(QStringLiteral("ActivityEntry"));
    QTabBar* tabBar = PageControl1->tabBar();
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar, &QWidget::customContextMenuRequested, this,
            [this, tabBar](const QPoint& at) { tabMenu_->popup(tabBar->mapToGlobal(at)); });

    userLines_ = new RosterLines(this);
    gameLines_ = new RosterLines(this);
    Memo2->SetSource(userLines_);
    Memo3->SetSource(gameLines_);
    HistorySource = new HistoryLines(this);
    Memo1->SetFollowEnd(true);
    Memo1->SetSource(HistorySource);
    if (!sources_.logFile.isEmpty())
        HistorySource->Open(sources_.logFile);
    if (sources_.watch) {
        auto* watchMenu = new WatchMenu(Memo2, userLines_, sources_.watch, this);
        connect(watchMenu, &WatchMenu::failed, this, [this](const QString& message) {
            if (sources_.warn)
                sources_.warn(message);
        });
        connect(watchMenu, &WatchMenu::sessionsRequested, this, &TForm2::OpenSessions);
        new OnlineTips(
            Memo2, [watchMenu](qsizetype line) { return watchMenu->NameAt(line); }, sources_.online,
            this);
    }

    const std::array<std::pair<QWidget*, MemoView*>, 3> tabs{
        {{TabSheet1, Memo2}, {TabSheet2, Memo3}, {TabSheet3, Memo1}}};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        tabs[i].first->resize(pageSize);
        finders_[i] = new FindBar(tabs[i].second, tabs[i].first);
    }
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        const int tab = PageControl1->currentIndex();
        if (tab >= 0 && tab < int(finders_.size()))
            finders_[std::size_t(tab)]->Open();
    });
}

TForm2::~TForm2() {
    if (Form2 == this)
        Form2 = nullptr;
}

SessionsWindow* TForm2::OpenSessions(const std::string& name) {
    if (sources_.sessions.sessionsFile.isEmpty())
        return nullptr;
    for (auto it = sessionsWindows_.begin(); it != sessionsWindows_.end();)
        it = it->second ? std::next(it) : sessionsWindows_.erase(it);
    QPointer<SessionsWindow>& window = sessionsWindows_[name];
    if (!window) {
        window = new SessionsWindow(name, sources_.sessions, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->Open();
    return window;
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous ones come from the window system (say, un-minimising), not
    // from the window turning visible.
    if (!event->spontaneous())
        FormShow();
}

FindBar* TForm2::Finder(const MemoView* memo) const {
    const std::array<const MemoView*, 3> memos{Memo2, Memo3, Memo1};
    for (std::size_t i = 0; i < memos.size(); ++i)
        if (memos[i] == memo)
            return finders_[i];
    return nullptr;
}

void TForm2::FormShow() {
    if (!sources_.state)
        return;
    emit refreshed(isVisible());
    userLines_->Clear();
    gameLines_->Clear();
    ShowSummary();
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm2::ShowSummary() {
    if (!sources_.state || !sources_.summary)
        return;
    const RosterState& state = *sources_.state;
    Label1->setText(sources_.summary->Text(state.UserCount, state.GameCount));
    // The line keeps the window's size; why the server is away is a hover away.
    Label1->setToolTip(sources_.summary->ToolTip());
    Label1->adjustSize();
}

void TForm2::Timer1Timer() {
    if (!sources_.state)
        return;
    // The tabs read the tables where they are, as they draw; nothing is copied.
    const RosterState& state = *sources_.state;
    userLines_->Show(&state.Users, state.UserCount);
    gameLines_->Show(&state.Games, state.GameCount);
}

void TForm2::AppendHistory(const std::shared_ptr<const PollLines>& poll) {
    HistorySource->Append(poll);
}

} // namespace kevrola
