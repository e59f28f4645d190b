#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kevrola::test {

// The certificates of make-test-pki.sh, made afresh in a temporary folder: an authority the
// test trusts and server certificates that are good, expired, for another host, from an
// unknown authority, or self-signed (see the script).
class TestPki {
public:
    // False, with the reason, when openssl is missing or fails.
    bool Make(QString* error) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            *error = QStringLiteral("openssl is not installed");
            return false;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("sh"),
                      {QStringLiteral(KEVROLA_TEST_PKI_SCRIPT), dir_->path()});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            *error = QStringLiteral("make-test-pki.sh failed: ") +
                     QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    // "ca.pem", "good.pem", ... in the folder.
    QString Path(const QString& name) const { return dir_->filePath(name); }
    QString Key() const { return Path(QStringLiteral("server.key")); }
    QString Authority() const { return Path(QStringLiteral("ca.pem")); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace kevrola::test
