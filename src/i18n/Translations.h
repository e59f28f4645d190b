#pragma once

class QCoreApplication;

namespace kevrola {

// Installs into `app` the program's translation for the user's language (the
// system locale's UI languages: LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and Qt's
// own, where there are any. English is the source and needs none.
void InstallTranslations(QCoreApplication& app);

} // namespace kevrola
