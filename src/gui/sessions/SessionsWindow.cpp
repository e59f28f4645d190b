/*
 * Shows one user's sessions. The loader reads the record in the background, `Take` keeps each
 * result, and `Show` rebuilds the chart, the totals, the notes and the table from that result and
 * the current time. `Show` also runs every `TickMs` from the timer, so a session still going on is
 * measured against a fresh now without reading the file again. `Reload` runs once at construction
 * and again whenever the shared record reports lines written for this user.
 */
#include "gui/sessions/SessionsWindow.h"

#include "core/DataFiles.h"
#include "gui/Pictures.h"
#include "monitor/LocalText.h"
#include "monitor/NewsText.h"
#include "monitor/Presence.h"
#include "monitor/SessionsFile.h"
#include "monitor/SessionsText.h"
#include "net/VisibleText.h"

#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

namespace kevrola {

namespace {

// How often a session that goes on counts up to now.
constexpr int TickMs = 30000;

} // namespace

// `shownName_` and `loader_` are built from `name_` and `sources_`, which depends on those members
// being declared before them.
SessionsWindow::SessionsWindow(std::string name, SessionsSources sources, QWidget* parent)
    : QWidget(parent, Qt::Window), name_(std::move(name)),
      shownName_(net::Visible(LocalText(name_), NewsText::MaxNameChars)),
      sources_(std::move(sources)), now_([] { return QDateTime::currentSecsSinceEpoch(); }),
      days_(std::make_unique<SystemDays>()),
      loader_(new SessionsLoader(sources_.sessionsFile, name_, this)),
      chart_(new SessionsChart(this)), model_(new SessionsModel(this)),
      table_(new QTableView(this)), longest_(new QLabel(this)), total_(new QLabel(this)),
      note_(new QLabel(this)), tick_(new QTimer(this)) {
    setObjectName(QStringLiteral("SessionsWindow"));
    const QString title = tr("Sessions of %1").arg(shownName_);
    setWindowTitle(
        sources_.profile.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + sources_.profile);
    setWindowIcon(ApplicationIcon());
    setMinimumSize(320, 300);
    resize(DefaultWidth, DefaultHeight);

    table_->setObjectName(QStringLiteral("SessionsTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setWordWrap(false);
    longest_->setObjectName(QStringLiteral("SessionsLongest"));
    total_->setObjectName(QStringLiteral("SessionsTotal"));
    note_->setObjectName(QStringLiteral("SessionsNote"));
    // Plain text, so user names and messages are never read as markup.
    for (QLabel* label : {longest_, total_, note_})
        label->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    // Stays until the first result replaces or hides it.
    note_->setText(tr("Reading %1…").arg(QLatin1String(SessionsFileName)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(chart_, 2);
    layout->addWidget(total_);
    layout->addWidget(longest_);
    layout->addWidget(table_, 3);
    layout->addWidget(note_);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(loader_, &SessionsLoader::loaded, this, &SessionsWindow::Take);
    // Without a record, the window reads the file only at construction and on explicit `Reload`
    // calls.
    if (sources_.record)
        connect(sources_.record, &SessionsFile::recorded, this,
                [this](const QList<QByteArray>& names) {
                    for (const QByteArray& n : names)
                        if (std::string_view(n.constData(), std::size_t(n.size())) == name_) {
                            Reload();
                            return;
                        }
                });
    tick_->setInterval(TickMs);
    connect(tick_, &QTimer::timeout, this, &SessionsWindow::Show);
    tick_->start();
    // The first reading starts after `loaded` is connected.
    Reload();
}

SessionsWindow::~SessionsWindow() = default;

void SessionsWindow::Open() {
    show();
    raise();
    activateWindow();
}

void SessionsWindow::Reload() {
    loader_->Load();
}

void SessionsWindow::Take(std::shared_ptr<const SessionsReader::Result> result) {
    result_ = std::move(result);
    Show();
    // `loaded` is emitted only for the first result; later readings just redraw.
    if (!std::exchange(loaded_, true))
        emit loaded();
}

void SessionsWindow::Show() {
    // Until the first result arrives, timer ticks draw nothing.
    if (!result_)
        return;
    const std::int64_t now = now_();
    const SessionBuilder& events = result_->events;
    OpenEnd open;
    open.now = now;
    // Whether the session the record leaves open goes on is this run's to say.
    if (events.OpenSince() && sources_.record)
        open.online = sources_.record->OpenSince(name_).has_value();
    // A session that is not online takes its last-seen time from the presence poll when there is
    // one.
    if (events.OpenSince() && !open.online && sources_.presence)
        if (const auto seen = sources_.presence->LastSeen(name_))
            open.lastSeen = seen->lastSeen;
    const std::vector<Session> sessions = events.Finish(open);
    const std::vector<std::int64_t> bounds = LastDays(*days_, now, Days);
    chart_->Show(bounds, Playtime(sessions, bounds));
    SpanSessions span = Within(sessions, bounds.front(), now + 1);

    // With no events at all, the total names the missing record and the longest line is cleared.
    if (events.Empty()) {
        total_->setText(SessionsText::NoRecord(shownName_));
        longest_->setText(QString());
    } else {
        total_->setText(
            tr("Last %1 days: %2")
                .arg(Days)
                .arg(SessionsText::Total(shownName_, span.total, qsizetype(span.sessions.size()))));
        longest_->setText(span.sessions.empty()
                              ? QString()
                              : tr("Longest: %1").arg(NewsText::Duration(span.longest)));
    }
    QStringList notes;
    if (!result_->error.isEmpty())
        notes << result_->error;
    // The user may have been added to the watch list within the days shown.
    if (!events.Empty() && *events.FirstTime() > bounds.front())
        notes << SessionsText::RecordedSince(shownName_, *events.FirstTime());
    // The only-watched note appears both when the record is empty and when it starts inside the
    // days shown.
    if (events.Empty() || *events.FirstTime() > bounds.front())
        notes << SessionsText::OnlyWatched();
    if (result_->olderLeftOut)
        notes << SessionsText::OlderLeftOut(QLatin1String(SessionsFileName));
    // Lines damaged in the file and events skipped by the builder are reported together as one
    // count.
    if (result_->damaged + events.Skipped() > 0)
        notes << SessionsText::Damaged(QLatin1String(SessionsFileName),
                                       result_->damaged + events.Skipped());
    note_->setText(notes.join(u'\n'));
    // Hiding an empty note also removes the "Reading…" text once a result is shown.
    note_->setVisible(!notes.isEmpty());
    // Moved last, because the total above still reads `span.sessions.size()`.
    model_->Show(std::move(span.sessions));
}

} // namespace kevrola
