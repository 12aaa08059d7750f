/*
 * Checks the progress bar's geometry, text, clamping and colours. The static layout() gives the
 * numbers for a size, position and maximum, and picture() gives the finished image, so the tests
 * compare the arithmetic and the painted pixels separately. Most of the numbers rest on a bar of
 * 195 x 13 pixels: a frame of one pixel, one pixel of background, then a bar of at most 191
 * columns. Pictures and frame colour come from a list, from which the bar takes the scheme of its
 * skin colour.
 */
#include "skin/rdvclprocessbar.h"
#include "skin/rdvclprocessbarpiclist.h"
#include "skin/wincolor.h"

#include <QPainter>
#include <QTest>

namespace {

// Three clearly different colours, so that one pixel is enough to tell the bar, the background and
// the frame apart.
const QRgb Bar = qRgb(0, 200, 0), Bottom = qRgb(0, 0, 128), Frame = qRgb(0x66, 0x66, 0x66);

QImage solid(QRgb colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A list whose blue scheme has a grey frame, a green bar and a navy background.
void fill(TRdVclProcessBarPicList &list) {
    list.setBorderColor(TButtonColor::fBlue, QColor(Frame));
    list.setBarPicture(TButtonColor::fBlue, solid(Bar, {18, 11}));
    list.setBottomPicture(TButtonColor::fBlue, solid(Bottom, {10, 15}));
}

// Pixels within `tolerance` of `colour`, as a bounding box.
QRect boxOf(const QImage &image, QRgb colour, int tolerance) {
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. An image
    // without the colour therefore returns QRect(), which the 0% row relies on. The result is only
    // a bounding box: it does not show gaps inside.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) <= tolerance && qAbs(qGreen(p) - qGreen(colour)) <= tolerance &&
                qAbs(qBlue(p) - qBlue(colour)) <= tolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

struct Fixture {
    QWidget window;
    TRdVclProcessBarPicList list;
    TRdVclProcessBar *bar;

    Fixture() {
        // The list is filled before the bar gets it, because the bar takes on the scheme in
        // setPicImageList().
        fill(list);
        bar = new TRdVclProcessBar(&window);
        // The fixed size behind the numbers in this file: 195 - 2 * 2 gives 191 columns for a full
        // bar, and 13 - 2 * 2 gives its 9 rows.
        bar->setGeometry(18, 31, 195, 13);
        bar->setPicImageList(&list);
        window.show();
    }
};

} // namespace

class TstProcessBar : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void defaults();
    void barAndText_data();
    void barAndText();
    void textSitsLeftOfTheMiddleWithAShadow();
    void positionIsClampedToTheRange_data();
    void positionIsClampedToTheRange();
    void maxBelowPositionShowsAFullBarAndMoreThan100Percent();
    void degenerateRangesDrawNothingWrong();
    void schemeComesFromTheList();
};

void TstProcessBar::defaults() {
    TRdVclProcessBar bar;
    QCOMPARE(bar.size(), QSize(30, 16));
    QCOMPARE(bar.position(), 0);
    QCOMPARE(bar.max(), 100);
    QCOMPARE(bar.skinColor(), TButtonColor::fBlue);
    QCOMPARE(bar.frameColor(), skin::winColor(0xF3C38F));
    QCOMPARE(bar.picture().size(), QSize(30, 16));
    // Without a list: the frame in its default colour and the percentage.
    QCOMPARE(bar.picture().pixel(0, 0), skin::winColor(0xF3C38F).rgb());
}

void TstProcessBar::barAndText_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 0 << "0%";
    // Half of 191 is 95.5, and the width is cut to 95, not rounded up.
    QTest::newRow("50") << 50 << 95 << "50%";
    QTest::newRow("100") << 100 << 191 << "100%";
}

void TstProcessBar::barAndText() {
    QFETCH(int, position);
    QFETCH(int, barWidth);
    QFETCH(QString, text);
    Fixture f;
    // A one-pixel font keeps the text out of the rows looked at below.
    QFont tiny = f.bar->percentFont();
    tiny.setPixelSize(1);
    f.bar->setPercentFont(tiny);
    f.bar->setPosition(position);

    const TRdVclProcessBar::Layout l = TRdVclProcessBar::layout(f.bar->size(), position, 100);
    QCOMPARE(l.text, text);
    QCOMPARE(l.bar.width(), barWidth);

    const QImage picture = f.bar->picture();
    QCOMPARE(picture.size(), QSize(195, 13));
    // Frame on all four edges.
    for (int x : {0, 97, 194}) {
        QCOMPARE(picture.pixel(x, 0), Frame);
        QCOMPARE(picture.pixel(x, 12), Frame);
    }
    QCOMPARE(picture.pixel(0, 6), Frame);
    QCOMPARE(picture.pixel(194, 6), Frame);
    // The background inside the frame, the bar from column 2 on, rows 2 .. 10.
    QCOMPARE(picture.pixel(1, 6), Bottom);
    QCOMPARE(picture.pixel(193, 1), Bottom);
    // The copy starts at row 2, so the bar's rows 2 to 10 appear as 0 to 8 and the expected box
    // has top 0. Tolerance 0 accepts the exact bar colour only.
    QCOMPARE(boxOf(picture.copy(0, 2, 195, 9), Bar, 0), barWidth ? QRect(2, 0, barWidth, 9) : QRect());
    // The first column after the bar: 2 + 95 = 97 at 50%. At 100% it is 193, the background column
    // just inside the right frame.
    QCOMPARE(picture.pixel(2 + barWidth, 6), Bottom);
    QCOMPARE(picture.pixel(50, 1), Bottom);
    QCOMPARE(picture.pixel(50, 11), Bottom);
}

void TstProcessBar::textSitsLeftOfTheMiddleWithAShadow() {
    Fixture f;
    f.list.setBarPicture(TButtonColor::fBlue, QImage()); // only the navy background behind the text
    // Sets the colour the bar already has, so that it goes back to the list after the bar picture
    // there was emptied.
    f.bar->setSkinColor(TButtonColor::fBlue);
    f.bar->setPosition(50);
    const TRdVclProcessBar::Layout l = TRdVclProcessBar::layout(f.bar->size(), 50, 100);
    QCOMPARE(l.textPos, QPoint(86, 0));
    QCOMPARE(l.shadowPos, QPoint(87, 1));

    // The same picture drawn by hand: frame, background, the white text with its top-left corner at
    // (87, 1), the black text at (86, 0). Any other placement gives other pixels.
    auto reference = [&f](QPoint black, QPoint white) {
        // The same format as the converted picture below, since QImage compares images of
        // different formats as unequal.
        QImage image(195, 13, QImage::Format_ARGB32_Premultiplied);
        image.fill(Frame);
        QPainter p(&image);
        p.fillRect(QRect(1, 1, 193, 11), QColor(Bottom));
        p.setFont(f.bar->percentFont());
        // drawText() takes the baseline, while the positions here are top-left corners; adding the
        // ascent turns one into the other.
        const int ascent = QFontMetrics(f.bar->percentFont()).ascent();
        // White goes first, so the black text covers it where the two overlap. The other order
        // would give different pixels.
        p.setPen(Qt::white);
        p.drawText(white + QPoint(0, ascent), QStringLiteral("50%"));
        p.setPen(Qt::black);
        p.drawText(black + QPoint(0, ascent), QStringLiteral("50%"));
        return image;
    };
    const QImage shown = f.bar->picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown, reference({86, 0}, {87, 1}));
    // Moving both texts one pixel right, or one pixel down, has to change the picture; otherwise
    // the equality above would not prove the position.
    QVERIFY(shown != reference({87, 0}, {88, 1}));
    QVERIFY(shown != reference({86, 1}, {87, 2}));
}

void TstProcessBar::positionIsClampedToTheRange_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("kept");
    QTest::newRow("inside") << 42 << 42;
    // The bar is new, so its maximum is the default of 100.
    QTest::newRow("above max") << 150 << 100;
    QTest::newRow("negative") << -5 << 0;
}

void TstProcessBar::positionIsClampedToTheRange() {
    QFETCH(int, set);
    QFETCH(int, kept);
    TRdVclProcessBar bar;
    bar.setPosition(set);
    QCOMPARE(bar.position(), kept);
}

void TstProcessBar::maxBelowPositionShowsAFullBarAndMoreThan100Percent() {
    Fixture f;
    f.bar->setPosition(80);
    f.bar->setMax(50);
    // Lowering the maximum does not clamp the position again: 80 stays above 50. The bar is capped
    // at its full 191 columns, while the text is not capped and shows 80 * 100 / 50 = 160%.
    QCOMPARE(f.bar->position(), 80);
    const TRdVclProcessBar::Layout l = TRdVclProcessBar::layout(f.bar->size(), 80, 50);
    QCOMPARE(l.bar.width(), 191);
    QCOMPARE(l.text, QStringLiteral("160%"));
    // Column 192 is the last one of a full bar, 2 + 191 - 1.
    QCOMPARE(f.bar->picture().pixel(192, 6), Bar);
}

void TstProcessBar::degenerateRangesDrawNothingWrong() {
    // Large values do not overflow into a wrong bar.
    TRdVclProcessBar::Layout l = TRdVclProcessBar::layout({195, 13}, 50'000'000, 100'000'000);
    QCOMPARE(l.bar.width(), 95);
    QCOMPARE(l.text, QStringLiteral("50%"));
    // A range of 0 or less shows an empty bar.
    l = TRdVclProcessBar::layout({195, 13}, 0, 0);
    QVERIFY(l.bar.isEmpty());
    QCOMPARE(l.text, QStringLiteral("0%"));
    l = TRdVclProcessBar::layout({195, 13}, 5, -10);
    QVERIFY(l.bar.isEmpty());
    // A bar too small for its frame.
    l = TRdVclProcessBar::layout({3, 3}, 50, 100);
    QVERIFY(l.bar.isEmpty());
    TRdVclProcessBar bar;
    // With a maximum of 0 the range holds only 0, so position 10 is clamped to 0.
    bar.setMax(0);
    bar.setPosition(10);
    bar.resize(2, 2);
    QCOMPARE(bar.position(), 0);
}

void TstProcessBar::schemeComesFromTheList() {
    TRdVclProcessBarPicList list;
    // The border colours a new list starts with, read before the loop below replaces them.
    QCOMPARE(list.borderColor(TButtonColor::fRed), skin::winColor(0xA8A8F4));
    QCOMPARE(list.borderColor(TButtonColor::fGreen), skin::winColor(0xABDAA8));
    QCOMPARE(list.borderColor(TButtonColor::fBlue), skin::winColor(0xF3C38F));
    QCOMPARE(list.borderColor(TButtonColor::fYellow), skin::winColor(0xA8CBF4));
    QCOMPARE(list.borderColor(TButtonColor::fBlack), skin::winColor(0xC1C1C1));
    for (int s = 0; s < 5; ++s) {
        // The scheme's number goes into the colours, so a value taken from the wrong scheme shows
        // up as a different red part.
        list.setBorderColor(TButtonColor(s), QColor(s, s, s));
        list.setBarPicture(TButtonColor(s), solid(qRgb(s, 100, 0), {18, 11}));
        list.setBottomPicture(TButtonColor(s), solid(qRgb(s, 0, 100), {10, 15}));
    }
    TRdVclProcessBar bar;
    bar.setSkinColor(TButtonColor::fGreen); // no list yet: recorded only
    QCOMPARE(bar.frameColor(), skin::winColor(0xF3C38F));
    bar.setSkinColor(TButtonColor::fBlue);
    bar.setPicImageList(&list);
    // The loop stored QColor(s, s, s), and fBlue has the value 0, hence black. Attaching the list
    // was enough to apply the recorded colour.
    QCOMPARE(bar.frameColor(), QColor(0, 0, 0));
    QCOMPARE(bar.barPicture().pixel(0, 0), qRgb(int(TButtonColor::fBlue), 100, 0));
    QCOMPARE(bar.bottomPicture().pixel(0, 0), qRgb(int(TButtonColor::fBlue), 0, 100));
    bar.setSkinColor(TButtonColor::fRed);
    const int red = int(TButtonColor::fRed);
    // With a list attached, a change of skin colour takes effect at once, in the frame colour, the
    // pictures and the painted image.
    QCOMPARE(bar.frameColor(), QColor(red, red, red));
    QCOMPARE(bar.barPicture().pixel(0, 0), qRgb(red, 100, 0));
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(red, red, red));
}

QTEST_MAIN(TstProcessBar)
#include "tst_processbar.moc"
