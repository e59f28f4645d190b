#include "monitor/SessionsText.h"

#include "core/DataFiles.h"
#include "monitor/NewsText.h"
#include "monitor/QtClock.h"
#include "monitor/SessionsReader.h"

#include <QDateTime>
#include <QLocale>

namespace kevrola {

namespace {

QDateTime Local(qint64 time) {
    return QDateTime::fromSecsSinceEpoch(time).toLocalTime();
}

QString TimeOfDay(qint64 time) {
    const QLocale locale;
    return locale.toString(Local(time).time(), QtClock::TimeFormat(locale));
}

} // namespace

QString SessionsText::Stamp(qint64 time) {
    const QLocale locale;
    const QDateTime moment = Local(time);
    return locale.toString(moment.date(), QtClock::DateFormat(locale)) + u' ' +
           locale.toString(moment.time(), QtClock::TimeFormat(locale));
}

QString SessionsText::Start(const Session& session) {
    return Stamp(session.start);
}

QString SessionsText::End(const Session& session) {
    const bool sameDay = Local(session.start).date() == Local(session.end).date();
    const QString end = sameDay ? TimeOfDay(session.end) : Stamp(session.end);
    switch (session.how) {
    case Session::End::Online:
        return tr("online now");
    case Session::End::NotKnown:
        // Not even a later poll is known to have seen them.
        if (session.end == session.start)
            return tr("end not known");
        return tr("end not known, after %1").arg(end);
    case Session::End::Left:
        break;
    }
    return end;
}

QString SessionsText::Duration(const Session& session) {
    const QString duration = NewsText::Duration(session.Duration());
    return session.how == Session::End::NotKnown ? tr("at least %1").arg(duration) : duration;
}

QString SessionsText::Line(const Session& session) {
    if (session.how == Session::End::NotKnown && session.end == session.start)
        return tr("%1 – %2").arg(Start(session), End(session));
    return tr("%1 – %2, %3").arg(Start(session), End(session), Duration(session));
}

QString SessionsText::Total(const QString& name, qint64 seconds, qsizetype sessions) {
    const QString total = NewsText::Duration(seconds);
    // English has one plural, Russian two: a catalogue entry with forms.
    if (sessions == 1)
        return tr("%1: %2 in 1 session").arg(name, total);
    return tr("%1: %2 in %n sessions", nullptr, int(sessions)).arg(name, total);
}

QString SessionsText::NoRecord(const QString& name) {
    return tr("%1: no sessions recorded").arg(name);
}

QString SessionsText::OnlyWatched() {
    return tr("Only the users in %1 are recorded, from the time they are added to it.")
        .arg(QLatin1String(WatchFileName));
}

QString SessionsText::RecordedSince(const QString& name, qint64 since) {
    return tr("%1: recorded since %2").arg(name, Stamp(since));
}

QString SessionsText::Damaged(const QString& file, qint64 lines) {
    return tr("%1: damaged lines skipped: %2").arg(file, QLocale().toString(lines));
}

QString SessionsText::OlderLeftOut(const QString& file) {
    return tr("%1 is larger than %2 MiB: only its latest lines were read")
        .arg(file)
        .arg(SessionsReader::MaxBytes >> 20);
}

} // namespace kevrola
