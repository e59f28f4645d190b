#include "gui/activity/ActivityWindow.h"

#include "gui/Pictures.h"
#include "gui/activity/ActivityPlace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace kevrola {

namespace {

// Of a window put back where it was, at least this much must show on a
// screen, so that it can be taken by its title and moved.
constexpr int MinimumShown = 48;

} // namespace

ActivityWindow::ActivityWindow(ActivitySources sources, QWidget* parent)
    : QWidget(parent, Qt::Window), sources_(std::move(sources)),
      panel_(new ActivityPanel(sources_.activityFile, sources_.interval, this)) {
    setObjectName(QStringLiteral("ActivityWindow"));
    setWindowTitle(sources_.profile.isEmpty()
                       ? tr("Activity")
                       : tr("Activity") + QStringLiteral(" \u2014 ") + sources_.profile);
    setWindowIcon(ApplicationIcon());
    setMinimumSize(MinimumWidth, MinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel_);
    if (sources_.activity)
        connect(sources_.activity, &ActivityFile::sampleAdded, panel_, &ActivityPanel::Add);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    const ActivityPlace place = ActivityPlace::Read(sources_.settingsFile);
    if (place.range)
        panel_->SetRange(*place.range);
    Place(place.geometry);
    connect(panel_, &ActivityPanel::rangeChanged, this, &ActivityWindow::SavePlace);
    // The program may end with the window open: its place is kept all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            SavePlace();
    });
}

ActivityWindow::~ActivityWindow() = default;

void ActivityWindow::Place(const std::optional<QRect>& stored) {
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect desk = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    if (stored) {
        const QSize size = stored->size()
                               .expandedTo(minimumSize())
                               .boundedTo(QSize(std::max(desk.width(), MinimumWidth),
                                                std::max(desk.height(), MinimumHeight)));
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect shown =
                screen->availableGeometry().intersected(QRect(stored->topLeft(), size));
            if (shown.width() >= MinimumShown && shown.height() >= MinimumShown) {
                resize(size);
                move(stored->topLeft());
                return;
            }
        }
    }
    // Not stored, or off every screen there is now (a monitor unplugged).
    resize(DefaultWidth, DefaultHeight);
    move(desk.center() - QPoint(DefaultWidth / 2, DefaultHeight / 2));
}

void ActivityWindow::Open() {
    show();
    raise();
    activateWindow();
}

void ActivityWindow::SavePlace() {
    ActivityPlace place;
    place.geometry = QRect(pos(), size());
    place.range = panel_->CurrentRange();
    // A settings file that cannot take it costs the window its place next
    // time, and nothing else.
    ActivityPlace::Write(sources_.settingsFile, place);
}

void ActivityWindow::closeEvent(QCloseEvent* event) {
    SavePlace();
    QWidget::closeEvent(event);
}

} // namespace kevrola
