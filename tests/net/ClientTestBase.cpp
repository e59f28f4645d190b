#include "net/ClientTestBase.h"

#include "net/NetTestTools.h"

#include <QtTest>

namespace kevrola::test {

QString ClientTestBase::BodyPath() const {
    return dir_->filePath(QStringLiteral("status.txt"));
}

void ClientTestBase::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    server_ = std::make_unique<TestHttpServer>();
    QVERIFY(server_->Listen());
    client_ = std::make_unique<net::HttpClient>();
    client_->SetResolver(LoopbackResolver());
}

void ClientTestBase::cleanup() {
    client_.reset();
    server_.reset();
    dir_.reset();
}

} // namespace kevrola::test
