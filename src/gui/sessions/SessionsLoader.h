#pragma once

#include "monitor/SessionsReader.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>

namespace kevrola {

// Reads one user's part of "sessions.csv" on a thread of its own, so that a
// record of years costs the window's thread nothing, and says when it has.
// A reading asked for while one runs follows it, once.
class SessionsLoader : public QObject {
    Q_OBJECT
public:
    SessionsLoader(QString path, std::string name, QObject* parent = nullptr);
    // Stops the reading, within a slice, and waits for it.
    ~SessionsLoader() override;

    void Load();
    bool Busy() const { return bool(thread_); }

signals:
    void loaded(std::shared_ptr<const kevrola::SessionsReader::Result> result);

private:
    void Finished(std::shared_ptr<const SessionsReader::Result> result);

    QString path_;
    std::string name_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stop_{false};
    bool again_ = false;
};

} // namespace kevrola
