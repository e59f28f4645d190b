#include "gui/Unit2.h"

#include "gui/Pictures.h"
#include "gui/Unit1.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTextDocument>
#include <algorithm>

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

QPlainTextEdit* MakeMemo(QWidget* page, const QSize& size, const char* name) {
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nobody edits it; an undo record of a million lines would only cost memory.
    memo->document()->setUndoRedoEnabled(false);
    // A text pane lays out all its lines again whenever its width changes, and
    // it would learn its width only when its tab is first shown: with a million
    // lines of history that froze the program for seconds and kept a layout
    // per line. So each pane gets its final size now, while it is empty, and
    // keeps it: the window has a fixed size, the pane no layout that could
    // resize it, and its scroll bar is always there.
    memo->ensurePolished();
    memo->setGeometry(QRect(QPoint(0, 0), size));
    SettleSize(memo);
    SettleSize(memo->viewport());
    return memo;
}

QString NamesText(const NameTable& names, int count) {
    const auto n = static_cast<std::size_t>(std::clamp<int>(count, 0, int(names.size())));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        lines << QString::fromLocal8Bit(names[i].data(), static_cast<qsizetype>(names[i].size()));
    return lines.join(QLatin1Char('\n'));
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

    // The designed empty first line is the document's empty first block; every
    // batch goes below it.
    historyEnd_ = QTextCursor(Memo1->document());
    PendingLines = new HistoryFeed(this);
    connect(PendingLines, &HistoryFeed::batchReady, this, &TForm2::AppendHistoryBatch);
    if (Form1)
        PendingLines->Open(Form1->Monitor1->LogFilePath());
    PendingLines->Start();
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

void TForm2::FormShow() {
    if (!Form1)
        return;
    const RosterState& state = Form1->Monitor1->State();
    if (isVisible())
        Form1->UpdateTrayIcon(state.UserCount, state.GameCount, NormalPicture, TForm1::Change);
    Memo2->clear();
    Memo3->clear();
    Label1->setText(CountsText(state.UserCount, state.GameCount));
    Label1->adjustSize();
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm2::Timer1Timer() {
    if (!Form1)
        return;
    const RosterState& state = Form1->Monitor1->State();
    Memo2->setPlainText(NamesText(state.Users, state.UserCount));
    Memo3->setPlainText(NamesText(state.Games, state.GameCount));
}

void TForm2::AppendHistory(const StringList& lines) {
    PendingLines->Append(lines);
}

void TForm2::AppendHistoryBatch(const QByteArray& text, qsizetype) {
    // One insertion per batch: the document then lays out and signals once,
    // not once per line.
    QString block;
    block.reserve(text.size() + 1);
    block += QLatin1Char('\n');
    block += QString::fromLocal8Bit(text);
    historyEnd_.movePosition(QTextCursor::End);
    historyEnd_.insertText(block);
}

} // namespace kevrola
