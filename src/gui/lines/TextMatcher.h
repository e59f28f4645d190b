#pragma once

#include <QString>
#include <QStringView>

namespace kevrola {

// Whether a line contains a text, ignoring case as QString does (Unicode
// simple case folding), but fast on the lines a log is mostly made of: a line
// of ASCII is compared a byte's worth at a time, and skipped at once when the
// folded text is not ASCII itself, since it then cannot match.
class TextMatcher {
public:
    explicit TextMatcher(const QString& needle = QString());
    bool Matches(QStringView text) const;

private:
    QString needle_;
    QString folded_;
    bool asciiNeedle_ = true;
};

} // namespace kevrola
