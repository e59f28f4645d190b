#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>

namespace kevrola {

// What a memo view shows: numbered lines of text that stay where they are and
// are read only when drawn, copied or searched, so that what the view costs
// does not grow with the number of lines.
class LineSource : public QObject {
    Q_OBJECT
public:
    // Gets each line in turn; false stops the reading.
    // The text is only good during the call.
    using Visitor = std::function<bool(qsizetype line, QStringView text)>;

    using QObject::QObject;

    virtual qsizetype Count() const = 0;
    // One line, decoded for the screen.
    QString Text(qsizetype line) const;
    // The lines [from, to) in order. Sources that read a file read it in
    // blocks here rather than a line at a time.
    void Read(qsizetype from, qsizetype to, const Visitor& visit) const;
    // A line that should stand out; drawn bold.
    virtual bool IsBold(qsizetype line) const;

    // How many lines have been read through Text() and Read() since the
    // source was made: what a view has cost it.
    qint64 Reads() const { return reads_; }

signals:
    // Lines [from, Count()) have been added at the end; the others stay.
    void appended(qsizetype from);
    // `count` lines have been added at the start; the others move down.
    void prepended(qsizetype count);
    // Any line may have changed, and the count.
    void reset();
    // Only how lines look may have changed (which are bold): their text and
    // number are the same, and a view stays where it is.
    void restyled();

protected:
    virtual QString LineText(qsizetype line) const = 0;
    // Calls LineText() for each line unless a source knows better.
    virtual void ReadLines(qsizetype from, qsizetype to, const Visitor& visit) const;

private:
    mutable qint64 reads_ = 0;
};

} // namespace kevrola
