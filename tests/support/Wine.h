#pragma once

#include <QString>
#include <QStringList>

namespace kevrola::test {

// Whether the test runs under Wine rather than on Windows itself: Wine differs from Windows in
// a few things a test meets, and such a test says so where it skips them.
bool UnderWine();

// Under Wine: starts a program of the machine Wine runs on, not a Windows one, and does not wait
// for it; the arguments are that machine's (UTF-8, Unix paths). False where it cannot.
bool StartHostProgram(const QStringList& arguments);

// Under Wine: the host's path of a Windows path ("Z:/work/x" is "/work/x"); elsewhere the path.
QString HostPath(const QString& path);

} // namespace kevrola::test
