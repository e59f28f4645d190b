#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace kevrola::test {

// A small HTTP proxy on 127.0.0.1 for tests: absolute-URI requests are passed on in origin form,
// CONNECT opens a tunnel. Whatever host a request names, it goes to 127.0.0.1 on the port it
// names, so no name is ever looked up.
class TestProxy : public QObject {
    Q_OBJECT

public:
    explicit TestProxy(QObject* parent = nullptr);
    ~TestProxy() override;

    bool Listen();
    quint16 Port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>" with the credentials, when given, before the address.
    QString Url(const QString& credentials = QString()) const;

    // From now on a request without this Proxy-Authorization value is answered 407.
    void RequireAuthorization(QByteArray value) { required_ = std::move(value); }

    // Every request header received, byte for byte.
    QList<QByteArray> Requests() const { return requests_; }

private:
    void Accept();
    void Read(QTcpSocket* client);
    void Forward(QTcpSocket* client, const QByteArray& header, quint16 port, bool tunnel);

    QTcpServer server_;
    QByteArray required_;
    QList<QByteArray> requests_;
    QList<QPointer<QTcpSocket>> sockets_;
};

} // namespace kevrola::test
