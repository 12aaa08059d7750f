/*
 * Checks how an image button takes its four state pictures and its caption colour from a colour
 * scheme. A picture list is filled with solid images whose colour encodes scheme and state, so a
 * single pixel read back from the button tells which picture arrived. The tests first attach the
 * list, then choose a scheme, then read the pictures, caption colour and size. That order matters,
 * because attaching a list sets the scheme back to blue.
 */
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclimagebuttonpiclist.h"
#include "skin/wincolor.h"

#include <QTest>

namespace {

QImage solid(QRgb colour, QSize size = {40, 20}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Every scheme's pictures in their own colour, one shade per state.
QRgb schemeRgb(TButtonColor scheme, TButtonPicture which) {
    // Scheme 2 in state 1 gives qRgb(90, 60, 200). The largest values are 170 and 160, so nothing
    // overflows a channel and no two of the twenty pairs share a colour.
    return qRgb(10 + 40 * int(scheme), 10 + 50 * int(which), 200);
}

void fill(TRdVclImageButtonPicList &list, QSize size = {40, 20}) {
    // The casts rely on the schemes being numbered 0 to 4 and the states 0 to 3 without gaps.
    for (int s = 0; s < 5; ++s)
        for (int w = 0; w < 4; ++w)
            list.setPicture(TButtonColor(s), TButtonPicture(w),
                            solid(schemeRgb(TButtonColor(s), TButtonPicture(w)), size));
}

} // namespace

class TstColorButton : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void newButtonIsBlue();
    void captionColourFollowsTheScheme_data();
    void captionColourFollowsTheScheme();
    void ownCaptionColourIsKept();
    void schemeChangeKeepsTheButtonSize();
    void schemeChangeStretchesWithNeedStretch();
    void assigningAListSelectsBlue();
    void listChangesShowOnlyWhenTheSchemeIsApplied();
    void withoutAListOnlyTheSchemeIsRecorded();
};

void TstColorButton::newButtonIsBlue() {
    TRdVclImageButtonColor b;
    QCOMPARE(b.buttonColor(), TButtonColor::fBlue);
    QCOMPARE(b.fontColor(), skin::winColor(0x9D4700));
    QVERIFY(!b.picImageList());
}

void TstColorButton::captionColourFollowsTheScheme_data() {
    QTest::addColumn<int>("scheme");
    // The column type must match the streamed values exactly, hence the u suffix on the literals
    // below and the int casts on the scheme.
    QTest::addColumn<quint32>("caption");
    QTest::newRow("blue") << int(TButtonColor::fBlue) << 0x9D4700u;
    QTest::newRow("green") << int(TButtonColor::fGreen) << 0x116D0Du;
    QTest::newRow("black") << int(TButtonColor::fBlack) << 0xFEFEFEu;
    QTest::newRow("yellow") << int(TButtonColor::fYellow) << 0x002D7Fu;
    QTest::newRow("red") << int(TButtonColor::fRed) << 0x0000B4u;
}

void TstColorButton::captionColourFollowsTheScheme() {
    QFETCH(int, scheme);
    QFETCH(quint32, caption);
    // Declared before the button, so the list is destroyed after the button that points to it.
    TRdVclImageButtonPicList list;
    fill(list);
    TRdVclImageButtonColor b;
    b.setPicImageList(&list);
    b.setButtonColor(TButtonColor(scheme));
    QCOMPARE(b.fontColor(), skin::winColor(caption));
    QCOMPARE(b.picNormal().pixel(0, 0), schemeRgb(TButtonColor(scheme), TButtonPicture::Normal));
    QCOMPARE(b.picMouseOn().pixel(0, 0), schemeRgb(TButtonColor(scheme), TButtonPicture::MouseOn));
    QCOMPARE(b.picMouseDown().pixel(0, 0), schemeRgb(TButtonColor(scheme), TButtonPicture::MouseDown));
    QCOMPARE(b.picDisabled().pixel(0, 0), schemeRgb(TButtonColor(scheme), TButtonPicture::Disabled));
    // The composed picture of a button at rest is the normal one, so it has to change together
    // with the stored state pictures.
    QCOMPARE(b.picture().pixel(0, 0), schemeRgb(TButtonColor(scheme), TButtonPicture::Normal));
    // Back to blue: the caption follows again.
    b.setButtonColor(TButtonColor::fBlue);
    QCOMPARE(b.fontColor(), skin::winColor(0x9D4700));
}

void TstColorButton::ownCaptionColourIsKept() {
    TRdVclImageButtonPicList list;
    fill(list);
    TRdVclImageButtonColor b;
    b.setPicImageList(&list);
    // Black is no scheme's caption colour, so a scheme that overwrote it would show up at once.
    b.setFontColor(Qt::black);
    b.setButtonColor(TButtonColor::fRed);
    QCOMPARE(b.fontColor(), QColor(Qt::black));
    QCOMPARE(b.picNormal().pixel(0, 0), schemeRgb(TButtonColor::fRed, TButtonPicture::Normal));
    b.setButtonColor(TButtonColor::fBlue);
    QCOMPARE(b.fontColor(), QColor(Qt::black));
}

void TstColorButton::schemeChangeKeepsTheButtonSize() {
    TRdVclImageButtonPicList list;
    fill(list, {40, 20});
    QWidget window;
    auto *b = new TRdVclImageButtonColor(&window);
    window.show();
    b->setPicImageList(&list);
    // The size differs from the 40 x 20 pictures on purpose. Setting a normal picture directly
    // resizes a button to that picture, and a scheme change must not have that effect.
    b->resize(120, 30);
    b->setButtonColor(TButtonColor::fGreen);
    QCOMPARE(b->size(), QSize(120, 30));
}

void TstColorButton::schemeChangeStretchesWithNeedStretch() {
    TRdVclImageButtonPicList list;
    fill(list, {40, 20});
    QWidget window;
    auto *b = new TRdVclImageButtonColor(&window);
    window.show();
    b->setNeedStretch(true);
    b->setPicImageList(&list);
    b->resize(120, 20);
    b->setButtonColor(TButtonColor::fYellow);
    QCOMPARE(b->size(), QSize(120, 20));
    QCOMPARE(b->picNormal().size(), QSize(120, 20));
    QCOMPARE(b->picDisabled().size(), QSize(120, 20));
    // Column 100 lies beyond the 40 columns of the source picture, so it is only filled if the
    // stretched picture is the one being shown.
    QCOMPARE(b->picture().pixel(100, 10), schemeRgb(TButtonColor::fYellow, TButtonPicture::Normal));
}

void TstColorButton::assigningAListSelectsBlue() {
    TRdVclImageButtonPicList list;
    fill(list);
    TRdVclImageButtonColor b;
    b.setButtonColor(TButtonColor::fGreen); // recorded only: no list yet
    QCOMPARE(b.buttonColor(), TButtonColor::fGreen);
    b.setPicImageList(&list);
    // The green chosen earlier is lost here, so a caller who wants another scheme has to choose it
    // after attaching the list.
    QCOMPARE(b.buttonColor(), TButtonColor::fBlue);
    QCOMPARE(b.picNormal().pixel(0, 0), schemeRgb(TButtonColor::fBlue, TButtonPicture::Normal));
}

void TstColorButton::listChangesShowOnlyWhenTheSchemeIsApplied() {
    TRdVclImageButtonPicList list;
    fill(list);
    TRdVclImageButtonColor b;
    b.setPicImageList(&list);
    list.setPicture(TButtonColor::fBlue, TButtonPicture::Normal, solid(qRgb(1, 2, 3)));
    QCOMPARE(b.picNormal().pixel(0, 0), schemeRgb(TButtonColor::fBlue, TButtonPicture::Normal));
    // Blue is already the current scheme. Setting it again must still reload the pictures, so the
    // setter cannot return early when the value is unchanged.
    b.setButtonColor(TButtonColor::fBlue);
    QCOMPARE(b.picNormal().pixel(0, 0), qRgb(1, 2, 3));
}

void TstColorButton::withoutAListOnlyTheSchemeIsRecorded() {
    TRdVclImageButtonColor b;
    b.setPicNormal(solid(qRgb(9, 9, 9)));
    b.setButtonColor(TButtonColor::fRed);
    QCOMPARE(b.buttonColor(), TButtonColor::fRed);
    QCOMPARE(b.picNormal().pixel(0, 0), qRgb(9, 9, 9));
    // The caption also stays at blue's colour although the recorded scheme is red, since colours
    // and pictures are applied together and only with a list.
    QCOMPARE(b.fontColor(), skin::winColor(0x9D4700));
}

QTEST_MAIN(TstColorButton)
#include "tst_colorbutton.moc"
