#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace kevrola::test {

// The certificates of make-test-pki.sh, which the build makes once on the build machine: an
// authority the tests trust and server certificates that are good, expired, for another host,
// from an unknown authority, self-signed, and with their names in the wrong places (see the
// script). The test programs of a cross build get the same files, so no test needs openssl
// where it runs.
class TestPki {
public:
    // False, with the reason, when the build made no certificates.
    bool Load(QString* error) {
        dir_ = QStringLiteral(KEVROLA_TEST_PKI_DIR);
        if (dir_.isEmpty()) {
            *error = QStringLiteral("no test certificates: openssl was not found when the build "
                                    "was configured");
            return false;
        }
        if (!QFileInfo::exists(Authority())) {
            *error = QStringLiteral("no test certificates in %1: the build did not make them")
                         .arg(QDir::toNativeSeparators(dir_));
            return false;
        }
        return true;
    }

    // "ca.pem", "good.pem", ... in the folder.
    QString Path(const QString& name) const { return QDir(dir_).filePath(name); }
    QString Key() const { return Path(QStringLiteral("server.key")); }
    QString Authority() const { return Path(QStringLiteral("ca.pem")); }

private:
    QString dir_;
};

} // namespace kevrola::test
