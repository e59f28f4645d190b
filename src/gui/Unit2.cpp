#include "gui/Unit2.h"

#include "gui/OnlineTips.h"
#include "gui/Pictures.h"
#include "gui/Unit1.h"
#include "gui/WatchMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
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

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Statistics"));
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
    TabSheet4 = new QWidget;
    PageControl1->addTab(TabSheet4, QStringLiteral("Activity"));
    const QSize pageSize = pages->PageSize();
    Memo2 = MakeMemo(TabSheet1, pageSize, "Memo2");
    Memo3 = MakeMemo(TabSheet2, pageSize, "Memo3");
    Memo1 = MakeMemo(TabSheet3, pageSize, "Memo1");
    PageControl1->setCurrentIndex(0);
    TabSheet4->resize(pageSize);
    const auto interval =
        Form1 ? std::chrono::duration_cast<std::chrono::seconds>(Form1->Monitor1->Interval())
              : std::chrono::seconds(60);
    Activity1 = new ActivityTab(
        Form1 ? QDir(Form1->Monitor1->AppDir()).filePath(QLatin1String(ActivityFileName))
              : QString(),
        interval, TabSheet4);
    Activity1->setGeometry(QRect(QPoint(0, 0), pageSize));
    if (Form1)
        connect(Form1->Activity(), &ActivityFile::sampleAdded, Activity1, &ActivityTab::Add);

    userLines_ = new RosterLines(this);
    gameLines_ = new RosterLines(this);
    Memo2->SetSource(userLines_);
    Memo3->SetSource(gameLines_);
    PendingLines = new HistoryLines(this);
    Memo1->SetFollowEnd(true);
    Memo1->SetSource(PendingLines);
    if (Form1) {
        PendingLines->Open(Form1->Monitor1->LogFilePath());
        auto* watchMenu = new WatchMenu(Memo2, userLines_, Form1->Notices()->Watch(), this);
        connect(watchMenu, &WatchMenu::failed, Form1, &TForm1::Warn);
        new OnlineTips(
            Memo2, [watchMenu](qsizetype line) { return watchMenu->NameAt(line); },
            Form1->Notices()->Online(), this);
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
    if (!Form1)
        return;
    const RosterState& state = Form1->Monitor1->State();
    if (isVisible())
        Form1->UpdateTrayIcon(state.UserCount, state.GameCount, NormalPicture, TForm1::Change);
    userLines_->Clear();
    gameLines_->Clear();
    Label1->setText(Form1->SummaryText(state.UserCount, state.GameCount));
    Label1->setToolTip(Form1->SummaryToolTip());
    Label1->adjustSize();
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm2::Timer1Timer() {
    if (!Form1)
        return;
    // The tabs read the tables where they are, as they draw; nothing is copied.
    const RosterState& state = Form1->Monitor1->State();
    userLines_->Show(&state.Users, state.UserCount);
    gameLines_->Show(&state.Games, state.GameCount);
}

void TForm2::AppendHistory(std::shared_ptr<const StringList> lines, qint64 writtenAt) {
    PendingLines->Append(std::move(lines), writtenAt);
}

} // namespace kevrola
