#pragma once

#include "net/HttpClient.h"
#include "support/TestHttpServer.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kevrola::test {

// Fresh for every test function: a temporary folder for the body file, a listening server and a
// client that resolves only localhost. QtTest looks init() and cleanup() up by name, through the
// base classes too, so the derived test classes declare neither.
class ClientTestBase : public QObject {
    Q_OBJECT

protected:
    QString BodyPath() const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestHttpServer> server_;
    std::unique_ptr<net::HttpClient> client_;

private slots:
    void init();
    void cleanup();
};

} // namespace kevrola::test
