/*
 * Checks the pixel operations behind the image button: blending two pictures by a weight, widening
 * a picture while keeping its edges, painting without touching the alpha channel, and placing a
 * caption. Each result is compared pixel by pixel or point by point with a small model computed in
 * the test. The inputs are seeded noise or columns that carry their own number, so a wrong channel
 * or a shifted column is visible. The tests are independent of each other and open no window.
 */
#include "skin/imageops.h"
#include "skin/rdvclimagebutton.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

QImage randomImage(int w, int h, quint32 seed) {
    // The fixed seed gives the same picture on every run, so a failure can be repeated. The random
    // 32 bits cover the alpha channel as well.
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, rng.generate());
    return image;
}

int blendSample(int from, int to, int weight) {
    // Both products are divided and cut to whole numbers before they are added, so the sum can
    // fall one short. Blending 200 with 200 at weight 128 gives 99 + 100 = 199. Rounding once at
    // the end would give 200 and fail the test. Weights 0 and 255 are exact.
    return ((255 - weight) * from) / 255 + (weight * to) / 255;
}

// Columns told apart by their colour, alpha varying too.
QImage numberedColumns(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 0xff, x >> 8, y, 55 + x % 200));
    return image;
}

} // namespace

class TstImageOps : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void blendAppliesTheFormulaToColourAndAlpha_data();
    void blendAppliesTheFormulaToColourAndAlpha();
    void blendWithoutTargetDoesNothing();
    void stretchKeepsEdgesAndRepeatsOneColumn_data();
    void stretchKeepsEdgesAndRepeatsOneColumn();
    void stretchOfATwinKeepsPhysicalColumns();
    void stretchNarrowerThanBothEdgesKeepsTheLeftEdge();
    void paintOverColourKeepsAlpha();
    void captionPosition_data();
    void captionPosition();
};

void TstImageOps::blendAppliesTheFormulaToColourAndAlpha_data() {
    QTest::addColumn<int>("weight");
    for (int w : {0, 1, 4, 127, 128, 252, 254, 255})
        QTest::addRow("weight %d", w) << w;
}

void TstImageOps::blendAppliesTheFormulaToColourAndAlpha() {
    QFETCH(int, weight);
    const QImage from = randomImage(37, 11, 1);
    const QImage to = randomImage(37, 11, 2);
    // The target is given the size and format of the inputs beforehand, because the blend writes
    // into an existing image and does not create one.
    QImage target = from.copy();
    skin::blendImages(from, to, target, weight);
    // The reference blends the colour channels and the alpha channel apart, channel by channel.
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 37; ++x) {
            const QRgb a = from.pixel(x, y), b = to.pixel(x, y), t = target.pixel(x, y);
            QCOMPARE(qRed(t), blendSample(qRed(a), qRed(b), weight));
            QCOMPARE(qGreen(t), blendSample(qGreen(a), qGreen(b), weight));
            QCOMPARE(qBlue(t), blendSample(qBlue(a), qBlue(b), weight));
            QCOMPARE(qAlpha(t), blendSample(qAlpha(a), qAlpha(b), weight));
        }
    }
    if (weight == 0)
        QCOMPARE(target, from);
    if (weight == 255)
        QCOMPARE(target, to);
}

void TstImageOps::blendWithoutTargetDoesNothing() {
    QImage target;
    skin::blendImages(randomImage(4, 4, 1), randomImage(4, 4, 2), target, 100);
    QVERIFY(target.isNull());
}

void TstImageOps::stretchKeepsEdgesAndRepeatsOneColumn_data() {
    QTest::addColumn<int>("sourceWidth");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("keep");
    QTest::newRow("161 to 201, keep 40") << 161 << 201 << 40;
    QTest::newRow("161 to 161, keep 40") << 161 << 161 << 40;
    QTest::newRow("83 to 300, keep 20") << 83 << 300 << 20;
    // Narrowing works by the same rule as long as both edges fit: columns 0 to 39 stay, 40 to 79
    // repeat column 40, and 80 to 119 come from 121 to 160.
    QTest::newRow("161 to 120, keep 40") << 161 << 120 << 40;
}

void TstImageOps::stretchKeepsEdgesAndRepeatsOneColumn() {
    QFETCH(int, sourceWidth);
    QFETCH(int, newWidth);
    QFETCH(int, keep);
    const QImage source = numberedColumns(sourceWidth, 3);
    const QImage out = skin::stretchPngWidth(source, newWidth, keep, keep);
    QCOMPARE(out.size(), QSize(newWidth, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            // The right edge is counted from the end. Going from 161 to 201 with 40 kept, column
            // 161 comes from 161 - (201 - 161) = 121, the first of the last 40 columns.
            int from = keep; // the repeated column
            if (x < keep)
                from = x;
            else if (x >= newWidth - keep)
                from = sourceWidth - (newWidth - x);
            QCOMPARE(out.pixel(x, y), source.pixel(from, y));
        }
    }
}

void TstImageOps::stretchOfATwinKeepsPhysicalColumns() {
    QImage source = numberedColumns(2 * 161, 4);
    source.setDevicePixelRatio(2);
    // Width and edges are given in logical pixels and doubled by the ratio of 2: 402 columns in
    // all, with 80 kept on each side. The right edge starts at 402 - 80 = 322 and comes from
    // source column 322 - 80 = 242.
    const QImage out = skin::stretchPngWidth(source, 201, 40, 40);
    QCOMPARE(out.width(), 402);
    QCOMPARE(out.devicePixelRatio(), 2.0);
    QCOMPARE(out.pixel(79, 0), source.pixel(79, 0));
    QCOMPARE(out.pixel(80, 0), source.pixel(80, 0));
    QCOMPARE(out.pixel(321, 0), source.pixel(80, 0));
    QCOMPARE(out.pixel(322, 0), source.pixel(242, 0));
    QCOMPARE(out.pixel(401, 0), source.pixel(321, 0));
}

void TstImageOps::stretchNarrowerThanBothEdgesKeepsTheLeftEdge() {
    const QImage source = numberedColumns(161, 2);
    const QImage out = skin::stretchPngWidth(source, 60, 40, 40);
    QCOMPARE(out.width(), 60);
    QCOMPARE(out.pixel(39, 0), source.pixel(39, 0));
    // Two edges of 40 do not fit into 60 columns. The left one stays whole, and the 20 columns
    // that remain show the end of the right one, starting at source column 161 - 20 = 141.
    QCOMPARE(out.pixel(40, 0), source.pixel(141, 0));
    QCOMPARE(out.pixel(59, 0), source.pixel(160, 0));
}

void TstImageOps::paintOverColourKeepsAlpha() {
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgba(10, 20, 30, x * 20)); // left half fades in
    // QImage shares its data until one side is written to, so this keeps the old pixels while
    // picture changes.
    const QImage before = picture;
    skin::paintOverColour(picture, [](QPainter &p) { p.fillRect(QRect(0, 0, 20, 10), QColor(200, 0, 0)); });
    for (int x = 0; x < 20; ++x) {
        QCOMPARE(qAlpha(picture.pixel(x, 5)), qAlpha(before.pixel(x, 5)));
        // The painted red must be there in full even in column 0, where alpha is 0. A
        // premultiplied pixel would have lost its colour there, so the result has to be stored
        // with colour and alpha apart.
        QCOMPARE(qRed(picture.pixel(x, 5)), 200);
    }
}

void TstImageOps::captionPosition_data() {
    QTest::addColumn<int>("align");
    QTest::addColumn<QSize>("button");
    QTest::addColumn<QSize>("caption");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QPoint>("expected");
    const QSize b(129, 29), c(50, 13);
    // With taCustom the offset is the position itself, and only this alignment moves by one pixel
    // when pressed.
    QTest::newRow("custom") << int(TTextAlign::taCustom) << b << c << QPoint(40, 5) << false << QPoint(40, 5);
    QTest::newRow("custom pressed") << int(TTextAlign::taCustom) << b << c << QPoint(40, 5) << true
                                    << QPoint(41, 6);
    // The caption keeps one pixel from the left edge and is centred vertically: (29 - 13) / 2 = 8.
    QTest::newRow("left") << int(TTextAlign::taLeft) << b << c << QPoint(0, 0) << false << QPoint(1, 8);
    QTest::newRow("left with offset, pressed")
        << int(TTextAlign::taLeft) << b << c << QPoint(3, -2) << true << QPoint(4, 6);
    // Horizontally (129 - 50) / 2 = 39.5, which integer division cuts to 39.
    QTest::newRow("centre") << int(TTextAlign::taCenter) << b << c << QPoint(0, 0) << false << QPoint(39, 8);
    QTest::newRow("centre with 40, 8")
        << int(TTextAlign::taCenter) << b << c << QPoint(40, 8) << false << QPoint(79, 16);
    QTest::newRow("centre pressed") << int(TTextAlign::taCenter) << b << c << QPoint(0, 0) << true
                                    << QPoint(39, 8);
    // The differences are -5 and -3, and C++ division cuts towards zero, giving -2 and -1.
    // Rounding down would give -3 and -2.
    QTest::newRow("centre, caption wider than button")
        << int(TTextAlign::taCenter) << QSize(20, 10) << QSize(25, 13) << QPoint(0, 0) << false
        << QPoint(-2, -1);
    // One pixel is kept free on the right as well: 129 - 50 - 1 = 78.
    QTest::newRow("right") << int(TTextAlign::taRight) << b << c << QPoint(0, 0) << false << QPoint(78, 8);
}

void TstImageOps::captionPosition() {
    QFETCH(int, align);
    QFETCH(QSize, button);
    QFETCH(QSize, caption);
    QFETCH(QPoint, offset);
    QFETCH(bool, pressed);
    QFETCH(QPoint, expected);
    QCOMPARE(TRdVclImageButton::captionPosition(TTextAlign(align), button, caption, offset, pressed),
             expected);
}

// A core application is enough, since images and filled rectangles need no window system. A test
// here that draws text or creates a widget would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TstImageOps)
#include "tst_imageops.moc"
