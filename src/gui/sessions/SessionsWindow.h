#pragma once

#include "core/LocalDays.h"
#include "core/Sessions.h"
#include "gui/sessions/SessionsChart.h"
#include "gui/sessions/SessionsLoader.h"
#include "gui/sessions/SessionsModel.h"

#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace kevrola {

class Presence;
class SessionsFile;

// What a sessions window reads. Everything it points at outlives it.
struct SessionsSources {
    QString sessionsFile;
    // This run's record, which knows whose sessions go on, and says when it
    // has written lines.
    const SessionsFile* record = nullptr;
    // The last poll known to have seen a user, for a session a killed run left open.
    const Presence* presence = nullptr;
    // The profile whose window it is, named in the caption; empty for none.
    QString profile;
};

// "Sessions of anna": a bar for each of the last 30 days (time played, local
// time), the sessions of those days in a table, the latest first, and the
// longest and the total. The record is read in the background when the
// window opens and again when a line about the user is written; one going on
// counts up to now, every half minute.
class SessionsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int Days = 30;
    static constexpr int DefaultWidth = 460;
    static constexpr int DefaultHeight = 440;

    SessionsWindow(std::string name, SessionsSources sources, QWidget* parent = nullptr);
    ~SessionsWindow() override;

    const std::string& Name() const { return name_; }
    void Open();

    // Tests: the moment taken for now, and the zone of the days.
    void SetNow(std::function<std::int64_t()> now) { now_ = std::move(now); }
    void SetDays(std::unique_ptr<LocalDays> days) { days_ = std::move(days); }
    // Reads the record again, as when a line about the user is written.
    void Reload();

    bool Loaded() const { return loaded_; }
    SessionsChart* Chart() const { return chart_; }
    QTableView* Table() const { return table_; }
    SessionsModel* Model() const { return model_; }
    QLabel* Longest() const { return longest_; }
    QLabel* Total() const { return total_; }
    QLabel* Note() const { return note_; }

signals:
    // The record has been read, and what it says is shown.
    void loaded();

private:
    void Take(std::shared_ptr<const SessionsReader::Result> result);
    void Show();

    std::string name_;
    QString shownName_;
    SessionsSources sources_;
    std::function<std::int64_t()> now_;
    std::unique_ptr<LocalDays> days_;
    SessionsLoader* loader_;
    std::shared_ptr<const SessionsReader::Result> result_;
    bool loaded_ = false;
    SessionsChart* chart_;
    SessionsModel* model_;
    QTableView* table_;
    QLabel* longest_;
    QLabel* total_;
    QLabel* note_;
    QTimer* tick_;
};

} // namespace kevrola
