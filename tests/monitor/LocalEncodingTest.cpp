// The Qt-free conversion must give exactly the bytes of QString::toLocal8Bit(),
// which the desktop program writes its stamps with: UTF-8 on Linux, the ANSI
// code page on Windows. The Windows cross build checks the code page itself.
#include "support/LocalEncoding.h"

#include <QTest>

class LocalEncodingTest : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsQt_data();
    void sameBytesAsQt();
};

void LocalEncodingTest::sameBytesAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII stamp") << QStringLiteral("12/15/2026[6:41:25 PM");
    QTest::newRow("Korean stamp") << QStringLiteral("2026. 12. 15.[오후 6시 41분 25초");
    QTest::newRow("Greek stamp") << QStringLiteral("15/12/2026[9:05:07 Π.Μ.");
    QTest::newRow("Cyrillic") << QStringLiteral("Сервер не найден.");
    QTest::newRow("outside the BMP") << QStringLiteral("game 🎲 night");
    const char16_t unpaired[] = {u'a', 0xD83C, u'b', 0xDFB2, u'c', 0xD83C};
    QTest::newRow("unpaired surrogates") << QString(reinterpret_cast<const QChar*>(unpaired), 6);
}

void LocalEncodingTest::sameBytesAsQt() {
    QFETCH(QString, text);
    const std::string bytes = kevrola::test::ToLocal8Bit(text.toStdU16String());
    QCOMPARE(QByteArray::fromStdString(bytes), text.toLocal8Bit());
}

QTEST_GUILESS_MAIN(LocalEncodingTest)
#include "LocalEncodingTest.moc"
