#pragma once

#include "gui/activity/ActivityPanel.h"
#include "monitor/ActivityFile.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <chrono>

namespace kevrola {

// What the Activity window reads. Everything it points at outlives it.
struct ActivitySources {
    // "activity.csv", and the samples of the polls as they come.
    QString activityFile;
    const ActivityFile* activity = nullptr;
    // The poll interval: a gap is what is longer than two.
    std::chrono::seconds interval{60};
    // "kevrola.ini", where the window keeps its place; none, nothing is kept.
    QString settingsFile;
    // The profile whose window it is, named in the caption; empty for none.
    QString profile;
};

// The Activity chart in a window of its own, resizable, opened from the tray
// menu and from the statistics window. It starts reading "activity.csv" when
// it is made and keeps what it read while hidden; Esc or the close box hide
// it. It comes back where it was, as large, with the range it showed, also
// in the next run.
class ActivityWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 640;
    static constexpr int DefaultHeight = 420;
    static constexpr int MinimumWidth = 320;
    static constexpr int MinimumHeight = 240;

    explicit ActivityWindow(ActivitySources sources, QWidget* parent = nullptr);
    ~ActivityWindow() override;

    // Shows the window, raised, in front.
    void Open();
    ActivityPanel* Panel() const { return panel_; }
    // Writes where the window is and its range into the settings file.
    void SavePlace();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The stored place, where a screen shows enough of it; else the default.
    void Place(const std::optional<QRect>& stored);

    ActivitySources sources_;
    ActivityPanel* panel_;
};

} // namespace kevrola
