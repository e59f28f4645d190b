#pragma once

#include "gui/lines/LineSource.h"
#include "gui/memo/MemoView.h"

#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QTest>
#include <set>

namespace kevrola::test {

// Lines held in a list, for views under test; lines can be added as a log's
// are, and some marked bold.
class ListLines : public LineSource {
    Q_OBJECT
public:
    explicit ListLines(QStringList lines = {}) : lines_(std::move(lines)) {}
    qsizetype Count() const override { return lines_.size(); }
    bool IsBold(qsizetype line) const override { return bold_.count(line) > 0; }
    void Add(const QStringList& more) {
        const qsizetype from = lines_.size();
        lines_ += more;
        emit appended(from);
    }
    void Replace(QStringList lines) {
        lines_ = std::move(lines);
        emit reset();
    }
    void SetBold(qsizetype line) {
        bold_.insert(line);
        emit reset();
    }

protected:
    QString LineText(qsizetype line) const override { return lines_.value(line); }

private:
    QStringList lines_;
    std::set<qsizetype> bold_;
};

inline QStringList Numbered(int count, const QString& prefix = QStringLiteral("line ")) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// A view the size of the window's memos, shown in a window of its own.
struct ShownView {
    ShownView() {
        window.resize(249, 225);
        view.setGeometry(0, 0, 249, 225);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    MemoView view{&window};
};

inline QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

} // namespace kevrola::test
