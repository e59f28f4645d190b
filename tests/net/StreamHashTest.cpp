#include "net/StreamHash.h"

#include <QtTest>
#include <set>

using kevrola::net::StreamHash;

namespace {

quint64 HashOf(const QByteArray& bytes, qsizetype slice) {
    StreamHash hash;
    for (qsizetype at = 0; at < bytes.size(); at += slice)
        hash.Add(bytes.constData() + at, static_cast<std::size_t>(qMin(slice, bytes.size() - at)));
    return hash.Value();
}

} // namespace

class StreamHashTest : public QObject {
    Q_OBJECT
private slots:
    void sameForEverySlicing();
    void oneByteChangedAnywhereDiffers();
    void zeroPaddingIsNoSameBody();
};

// A socket cuts a body anywhere: the words carried over between slices must hash as whole ones.
void StreamHashTest::sameForEverySlicing() {
    QByteArray body;
    for (int i = 0; i < 100; ++i)
        body += "7,100,Player " + QByteArray::number(i) + "\r\n";
    const quint64 whole = HashOf(body, body.size());
    for (qsizetype slice : {1, 3, 7, 8, 9, 15, 16, 17, 1000})
        QCOMPARE(HashOf(body, slice), whole);
}

// The unchanged poll trusts the hash: a body of the same length with one byte changed,
// wherever it is, must never pass for the old one.
void StreamHashTest::oneByteChangedAnywhereDiffers() {
    const QByteArray body = "[GAMES]\r\n1,2,Duel\r\n[USERS]\r\n7,100,Ann\r\n7,100,Bob\r\n";
    std::set<quint64> seen{HashOf(body, body.size())};
    for (qsizetype at = 0; at < body.size(); ++at) {
        for (char flip : {'\x01', '\x20', '\x80'}) {
            QByteArray changed = body;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            QVERIFY2(seen.insert(HashOf(changed, 5)).second, qPrintable(QString::number(at)));
        }
    }
}

void StreamHashTest::zeroPaddingIsNoSameBody() {
    std::set<quint64> seen;
    QByteArray body = "ab";
    for (int i = 0; i < 17; ++i, body += '\0')
        QVERIFY(seen.insert(HashOf(body, body.size())).second);
    QVERIFY(seen.insert(HashOf(QByteArray(), 1)).second);
}

QTEST_GUILESS_MAIN(StreamHashTest)
#include "StreamHashTest.moc"
