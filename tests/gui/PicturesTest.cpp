#include "gui/Pictures.h"

#include "gui/DesktopRig.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QtTest>

using kevrola::IconCount;
using kevrola::IconStyle;
using kevrola::TrayPicture;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;

Q_DECLARE_METATYPE(kevrola::IconStyle)
Q_DECLARE_METATYPE(kevrola::TrayPicture)

namespace {

QImage Argb(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The distinct colours of an image's visible pixels, and how many pixels of each.
QMap<QRgb, int> Colours(const QImage& image) {
    QMap<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++colours[image.pixel(x, y) | 0xff000000];
    return colours;
}

// What a badge says, as a reader sees it: the runs of columns that hold ink,
// the characters, parted by clear columns. Returns their count, and the
// badge's bounds in `badge`.
int InkRuns(const QImage& image, QRgb ink, QRect* badge) {
    *badge = QRect();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000) == (ink | 0xff000000) && qAlpha(image.pixel(x, y)))
                *badge |= QRect(x, y, 1, 1);
    int runs = 0;
    bool inRun = false;
    for (int x = badge->left(); x <= badge->right(); ++x) {
        bool inked = false;
        for (int y = badge->top(); y <= badge->bottom(); ++y)
            inked = inked || (image.pixel(x, y) | 0xff000000) == (ink | 0xff000000);
        if (inked && !inRun)
            ++runs;
        inRun = inked;
    }
    return runs;
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void styles_data();
    void styles();
    void countLabels_data();
    void countLabels();
    void counts_data();
    void counts();
    void autoFollowsThePalette();
    void theTrayDrawsTheChosenCount();
};

void PicturesTest::styles_data() {
    QTest::addColumn<IconStyle>("style");
    QTest::addColumn<QRgb>("normal");
    QTest::newRow("color") << IconStyle::Color << QRgb(0xff000000);
    QTest::newRow("dark") << IconStyle::Dark << kevrola::DarkGlyph;
    QTest::newRow("light") << IconStyle::Light << kevrola::LightGlyph;
}

void PicturesTest::styles() {
    QFETCH(IconStyle, style);
    QFETCH(QRgb, normal);
    const QList<QIcon> pictures = kevrola::TrayPictures(style);
    const QList<QIcon> design = kevrola::TrayPictures(IconStyle::Color);
    QCOMPARE(pictures.size(), 3);
    const QRgb expected[] = {normal, kevrola::NewsRed, kevrola::OfflineGrey};
    for (const int size : {32, 64})
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pictures[i].availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
            const QImage image = Argb(pictures[i], size);
            const QImage shape = Argb(design[i], size);
            // The design's glyph, pixel for pixel, in the style's one colour.
            QCOMPARE(Colours(image).keys(), QList<QRgb>{expected[i]});
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    QCOMPARE(qAlpha(image.pixel(x, y)), qAlpha(shape.pixel(x, y)));
        }
    // Offline is grey, and not the style's normal colour.
    QVERIFY(normal != kevrola::OfflineGrey);
}

void PicturesTest::countLabels_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << 0 << 4 << "0";
    QTest::newRow("below zero") << -3 << 4 << "0";
    QTest::newRow("full") << 9999 << 4 << "9999";
    QTest::newRow("thousands") << 12345 << 4 << "12k";
    QTest::newRow("rounded down") << 999999 << 4 << "999k";
    QTest::newRow("millions") << 1000000 << 4 << "1M";
    QTest::newRow("wider icon") << 12345 << 5 << "12345";
    QTest::newRow("three places") << 1500 << 3 << "1k";
    QTest::newRow("beyond") << 2147483647 << 4 << "999+";
}

void PicturesTest::countLabels() {
    QFETCH(int, count);
    QFETCH(int, chars);
    QFETCH(QString, label);
    QCOMPARE(kevrola::CountLabel(count, chars), label);
}

void PicturesTest::counts_data() {
    QTest::addColumn<IconStyle>("style");
    QTest::addColumn<TrayPicture>("picture");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("characters");
    for (const int size : {16, 22, 24, 32})
        for (const auto& [style, styleName] :
             {std::pair{IconStyle::Color, "color"}, std::pair{IconStyle::Dark, "dark"},
              std::pair{IconStyle::Light, "light"}})
            for (const auto& [picture, pictureName] :
                 {std::pair{kevrola::NormalPicture, "normal"},
                  std::pair{kevrola::NewsPicture, "news"},
                  std::pair{kevrola::OfflinePicture, "offline"}}) {
                const QByteArray row =
                    QByteArray::number(size) + " " + styleName + " " + pictureName;
                QTest::newRow(row + " 7") << style << picture << 7 << size << 1;
                // 16 and 32 pixels hold four characters, 22 five and 24 six.
                QTest::newRow(row + " 12345")
                    << style << picture << 12345 << size << (size == 22 || size == 24 ? 5 : 3);
            }
}

void PicturesTest::counts() {
    QFETCH(IconStyle, style);
    QFETCH(TrayPicture, picture);
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, characters);
    const QIcon icon = kevrola::CountedPicture(style, picture, count);
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = Argb(icon, size);
    QCOMPARE(image.size(), QSize(size, size));
    const QRgb glyph = kevrola::GlyphColour(style, picture);
    // The glyph keeps its colour; the badge is in it, its ink black or white.
    const QMap<QRgb, int> colours = Colours(image);
    QVERIFY2(colours.contains(glyph), qPrintable(QString::number(glyph, 16)));
    const QRgb ink = qGray(glyph) >= 128 ? 0xff000000 : 0xffffffff;
    QVERIFY(colours.contains(ink));
    QVERIFY(qAbs(qGray(ink) - qGray(glyph)) >= 100);
    QRect badge;
    QCOMPARE(InkRuns(image, ink, &badge), characters);
    // In the lower right, the glyph's other pixels left in sight.
    QVERIFY(badge.bottom() < size && badge.right() < size);
    QVERIFY2(badge.top() >= size / 2, qPrintable(QString::number(badge.top())));
    const int scale = size >= 32 ? 2 : 1;
    QCOMPARE(badge.height(), 5 * scale);
    QVERIFY(colours.value(glyph) > colours.value(ink));
}

void PicturesTest::autoFollowsThePalette() {
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xf0, 0xf1));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    QCOMPARE(kevrola::ResolveStyle(IconStyle::Auto, light), IconStyle::Dark);
    QCOMPARE(kevrola::ResolveStyle(IconStyle::Auto, dark), IconStyle::Light);
    // The chosen styles stand whatever the desktop says.
    for (IconStyle style : {IconStyle::Color, IconStyle::Dark, IconStyle::Light})
        QCOMPARE(kevrola::ResolveStyle(style, dark), style);

    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    QCOMPARE(kevrola::GlyphColour(IconStyle::Auto, kevrola::NormalPicture), kevrola::LightGlyph);
    QApplication::setPalette(light);
    QCOMPARE(kevrola::GlyphColour(IconStyle::Auto, kevrola::NormalPicture), kevrola::DarkGlyph);
    QCOMPARE(kevrola::GlyphColour(IconStyle::Auto, kevrola::NewsPicture), kevrola::NewsRed);
    QApplication::setPalette(before);
}

void PicturesTest::theTrayDrawsTheChosenCount() {
    // The watched count follows the roster and the list; the tooltip keeps its text.
    DesktopRig rig;
    rig.configure = [](kevrola::MonitorConfig& config) {
        config.tray.count = IconCount::Watched;
        config.tray.style = IconStyle::Auto;
    };
    rig.WriteFile("watch.txt", "Ann\nBob\n");
    rig.server.SetStatusBody(Roster({}, {"Ann", "Cid", "Dan"}));
    QVERIFY(rig.StartAndPoll());
    auto shows = [&](TrayPicture picture, int count) {
        return Argb(rig.form->TrayIcon->icon(), 16) ==
               Argb(kevrola::CountedPicture(IconStyle::Auto, picture, count), 16);
    };
    QVERIFY(shows(kevrola::NormalPicture, 1));
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:3 Games:0"));

    rig.server.SetStatusBody(Roster({}, {"Ann", "Bob", "Cid"}));
    QVERIFY(rig.Poll());
    QVERIFY(shows(kevrola::NewsPicture, 2));
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:3 Games:0"));
    // A name added by hand who is online already counts from the next poll.
    rig.WriteFile("watch.txt", "Ann\nBob\nCid\n");
    rig.server.SetStatusBody(Roster({"Duel"}, {"Ann", "Bob", "Cid"}));
    QVERIFY(rig.Poll());
    QVERIFY(shows(kevrola::NewsPicture, 3));

    // A dark desktop: auto draws the glyph light at once.
    rig.form->OpenClick();
    QVERIFY(shows(kevrola::NormalPicture, 3));
    const QPalette before = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    QApplication::setPalette(dark);
    QCOMPARE(kevrola::GlyphColour(IconStyle::Auto, kevrola::NormalPicture), kevrola::LightGlyph);
    QVERIFY(shows(kevrola::NormalPicture, 3));
    QVERIFY(Colours(Argb(rig.form->TrayIcon->icon(), 16)).contains(kevrola::LightGlyph));
    QApplication::setPalette(before);
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
