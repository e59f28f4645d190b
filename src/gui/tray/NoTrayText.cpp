/*
 * Builds the translated message for a desktop without a tray, ending with the data folder in the
 * platform's native separators.
 */
#include "gui/tray/NoTrayText.h"

#include <QCoreApplication>
#include <QDir>

namespace kevrola {

namespace {

// Exists only to give tr() a translation context for this text.
struct NoTrayWords {
    Q_DECLARE_TR_FUNCTIONS(kevrola::NoTrayWords)
};

} // namespace

QString NoTrayText(const QString& dataDir) {
    return NoTrayWords::tr(
               "There is no notification area on this desktop for the program's icon, so "
               "the Statistics window stays open in its place. Closing the window ends "
               "the program.\n\nThe history log, log.txt, is kept in the data folder:\n%1")
        .arg(QDir::toNativeSeparators(dataDir));
}

} // namespace kevrola
