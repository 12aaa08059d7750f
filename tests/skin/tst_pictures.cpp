/*
 * Checks the skin's pictures and the settings that buttons and the progress bar list take from
 * them. Each data-driven slot is fed by the slot of the same name ending in _data, which fills a
 * table whose rows Qt Test runs one at a time. Pictures are fetched by name and scale and compared
 * with sizes written out here, so resizing a picture means changing its row too. Buttons and the
 * bar list are built bare, given their skin by one call, and then read back. The last test also
 * reads the application icon from the source tree, so that tree must be present at run time.
 */
#include "skin/imageops.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclpopupmenupiclist.h"
#include "skin/rdvclprocessbarpiclist.h"
#include "skin/skinpictures.h"
#include "skin/skinpresets.h"
#include "skin/wincolor.h"

#include <QApplication>
#include <QTest>

namespace {

// The order matters: the index lists given to states() below pick suffixes by position, so {0, 2,
// 3} means normal, pressed and disabled, without the hover picture.
const char *const States[] = {"_normal", "_mouseon", "_mousedown", "_disabled"};

} // namespace

class TstPictures : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void everyPictureHasItsSizeAtBothScales_data();
    void everyPictureHasItsSizeAtBothScales();
    void everyPictureHasATwin();
    void stretchedButtonsKeepTheirLookAtTheirOwnWidth_data();
    void stretchedButtonsKeepTheirLookAtTheirOwnWidth();
    void buttonsGetTheirInstanceSettings_data();
    void buttonsGetTheirInstanceSettings();
    void unknownButtonIsLeftAlone();
    void progressBarListOfTheMainWindow();
    void applicationIconIsInTheSourceTree();
};

void TstPictures::everyPictureHasItsSizeAtBothScales_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    // Adds one row per listed state. For example states("btn_slip", {11, 11}, {0, 1, 2}) gives
    // btn_slip_normal, btn_slip_mouseon and btn_slip_mousedown, and no row for btn_slip_disabled.
    // All state pictures are expected to have an alpha channel.
    auto states = [](const char *base, QSize size, std::initializer_list<int> which = {0, 1, 2, 3}) {
        for (int s : which) {
            const QString name = QLatin1String(base) + QLatin1String(States[s]);
            QTest::newRow(qPrintable(name)) << name << size << true;
        }
    };
    states("btn_frmmin", {14, 15});
    states("btn_frmmax", {14, 15});
    states("btn_frmclose", {14, 15});
    states("btn_add", {129, 29});
    states("btn_avplay", {37, 38});
    states("btn_avpause", {37, 38});
    states("btn_avstop", {31, 32});
    states("btn_avbackward", {31, 32});
    states("btn_avforward", {31, 32});
    states("btn_slip", {11, 11}, {0, 1, 2});
    states("btn_timeup", {21, 10});
    states("btn_timedown", {21, 11});
    // The two path buttons get no row for the hover state, unlike btn_slip and btn_help, which go
    // without the disabled one.
    states("btn_setoutpath", {25, 22}, {0, 2, 3});
    states("btn_broweroutpath", {13, 14}, {0, 2, 3});
    states("btn_start", {161, 51});
    states("icon_start", {18, 20});
    states("btn_finish", {129, 29});
    states("btn_help", {83, 23}, {0, 1, 2});
    // For pictures whose name has no state suffix. The alpha channel is expected unless the caller
    // says otherwise, as the bars below do.
    auto one = [](const char *name, QSize size, bool alpha = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << size << alpha;
    };
    one("icon_help", {12, 15});
    one("img_main", {700, 470});
    one("img_cover", {440, 196});
    one("img_timeframe", {69, 21});
    one("img_playbar", {18, 10});
    one("img_slip", {1, 6});
    one("img_cut", {438, 228});
    one("img_cut_track", {18, 10});
    one("img_cut_fill", {18, 10});
    one("img_finish", {418, 228});
    one("img_success", {94, 78});
    one("img_fail", {94, 78});
    // The bar pictures are opaque; progressBarListOfTheMainWindow checks the same of the copies
    // that reach the list.
    for (const char *bar : {"bar_red", "bar_green", "bar_blue", "bar_yellow", "bar_black"})
        one(bar, {18, 11}, false);
    one("bar_bottom_black", {10, 15});
    for (const char *pic : {"menu_pic2", "menu_pic3", "menu_pic4", "menu_pic5"})
        one(pic, {12, 12});
}

void TstPictures::everyPictureHasItsSizeAtBothScales() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    const QImage one = skin::picture(name, 1);
    QVERIFY2(!one.isNull(), qPrintable(name));
    QCOMPARE(one.size(), size);
    QCOMPARE(one.hasAlphaChannel(), alpha);
    const QImage two = skin::picture(name, 2);
    // The picture for scale 2 has twice the pixels each way but carries a pixel ratio of 2, so it
    // covers the same area on screen: 14 x 15 becomes 28 x 30 pixels, and 28 / 2 x 30 / 2 is 14 x
    // 15 again.
    QCOMPARE(two.size(), size * 2);
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QCOMPARE(two.deviceIndependentSize().toSize(), size);
    // Drawn for real: not one flat colour.
    QVERIFY(one.size() == QSize(1, 6) || one.convertToFormat(QImage::Format_ARGB32) != [&] {
        // The comparison image is filled with the picture's own first pixel, so the two are equal
        // exactly when the whole picture has one colour. Both sides are ARGB32 because QImage
        // treats images of different formats as unequal, which would let a flat picture pass. The
        // 1 x 6 picture is exempt.
        QImage flat(one.size(), QImage::Format_ARGB32);
        flat.fill(one.pixel(0, 0));
        return flat;
    }());
}

void TstPictures::everyPictureHasATwin() {
    const QStringList names = skin::pictureNames();
    // A lower bound on the list, since an empty one would let the loop below pass without checking
    // anything.
    QVERIFY(names.size() > 90);
    for (const QString &name : names) {
        // The application icon has no twin at scale 2; applicationIconIsInTheSourceTree looks at
        // it at scale 1 only.
        if (name == QLatin1String("quavix"))
            continue;
        // Opens the file at the path for scale 2 directly, so the result does not depend on how
        // skin::picture() chooses between the scales.
        QVERIFY2(!QImage(skin::picturePath(name, 2)).isNull(), qPrintable(name));
    }
    // An unknown name has to give a null image, which the row builder below uses to skip states
    // that have no picture.
    QVERIFY(skin::picture(QStringLiteral("no_such_picture")).isNull());
}

void TstPictures::stretchedButtonsKeepTheirLookAtTheirOwnWidth_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    for (const char *base : {"btn_start", "btn_help"})
        for (const char *state : States)
            for (int scale : {1, 2}) {
                const QString name = QLatin1String(base) + QLatin1String(state);
                // Not every state exists for both buttons, so a row is added only where the
                // picture at scale 1 can be loaded. A picture present at scale 1 gets rows for
                // both scales.
                if (!skin::picture(name, 1).isNull())
                    QTest::addRow("%s@%dx", qPrintable(name), scale) << name << scale;
            }
}

void TstPictures::stretchedButtonsKeepTheirLookAtTheirOwnWidth() {
    // A stretching button re-stretches its pictures on every move: the band between the kept
    // quarters must be one repeated column, or moving the button would change its look.
    QFETCH(QString, name);
    QFETCH(int, scale);
    const QImage picture = skin::toArgb32(skin::picture(name, scale));
    // The width is taken in device-independent pixels, so both scales of btn_start give 161, not
    // 161 and 322.
    const int width = picture.deviceIndependentSize().toSize().width();
    // Stretches the picture to the width it already has, keeping a quarter at each side. For
    // btn_start 161 / 4 is 40, which leaves 81 columns in between. If those columns differed from
    // each other, the result would not equal the input.
    const QImage again = skin::stretchPngWidth(picture, width, width / 4, width / 4);
    QCOMPARE(again, picture);
}

void TstPictures::buttonsGetTheirInstanceSettings_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QSize>("size");
    // Left and top of the caption inside the button, compared with captionLeft() and captionTop().
    QTest::addColumn<QPoint>("caption");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<bool>("hand");
    // This is the value of needStretch(). The plain stretch() flag can be on without it, as the
    // check for the two path buttons shows.
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("icon");
    // clang-format off
    QTest::newRow("Btn_FrmMin") << "Btn_FrmMin" << QSize(14, 15) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_FrmMax") << "Btn_FrmMax" << QSize(14, 15) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_FrmClose") << "Btn_FrmClose" << QSize(14, 15) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_add") << "Btn_add" << QSize(129, 29) << QPoint(40, 5) << 11 << false << false << false;
    QTest::newRow("Btn_Avplay") << "Btn_Avplay" << QSize(37, 38) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_AvPause") << "Btn_AvPause" << QSize(37, 38) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_Avstop") << "Btn_Avstop" << QSize(31, 32) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_Avbackward") << "Btn_Avbackward" << QSize(31, 32) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_AvForward") << "Btn_AvForward" << QSize(31, 32) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_beginslip") << "Btn_beginslip" << QSize(11, 11) << QPoint(40, 8) << 11 << true << false << false;
    QTest::newRow("Btn_endslip") << "Btn_endslip" << QSize(11, 11) << QPoint(40, 8) << 11 << true << false << false;
    QTest::newRow("Btn_starttime_up") << "Btn_starttime_up" << QSize(21, 10) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_starttime_down") << "Btn_starttime_down" << QSize(21, 11) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_endtime_up") << "Btn_endtime_up" << QSize(21, 10) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_endtime_down") << "Btn_endtime_down" << QSize(21, 11) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_setoutpath") << "Btn_setoutpath" << QSize(25, 22) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_broweroutpath") << "Btn_broweroutpath" << QSize(13, 14) << QPoint(40, 8) << 11 << false << false << false;
    QTest::newRow("Btn_start") << "Btn_start" << QSize(161, 51) << QPoint(40, 15) << 14 << false << true << true;
    QTest::newRow("Btn_Finish") << "Btn_Finish" << QSize(129, 29) << QPoint(55, 6) << 11 << true << false << false;
    QTest::newRow("Btn_WaitCancel") << "Btn_WaitCancel" << QSize(129, 29) << QPoint(0, 0) << 11 << true << false << false;
    QTest::newRow("Btn_Help") << "Btn_Help" << QSize(83, 23) << QPoint(36, 4) << 12 << false << true << true;
    // clang-format on
}

void TstPictures::buttonsGetTheirInstanceSettings() {
    QFETCH(QString, component);
    QFETCH(QSize, size);
    QFETCH(QPoint, caption);
    QFETCH(int, fontPixels);
    QFETCH(bool, hand);
    QFETCH(bool, stretch);
    QFETCH(bool, icon);
    // The window and player buttons are made as the colour variant and are expected to have a
    // different caption colour. The prefixes are case-sensitive, so Btn_add does not match Btn_Av.
    const bool colour =
        component.startsWith(QLatin1String("Btn_Frm")) || component.startsWith(QLatin1String("Btn_Av"));
    // Parent of the button made on the next line, which it deletes at the end of the row, also
    // when a check fails and returns early.
    QWidget window;
    TRdVclImageButton *b = colour ? new TRdVclImageButtonColor(&window) : new TRdVclImageButton(&window);
    QVERIFY(skin::applyButtonSkin(b, component));
    // The button was given no size here, so the size read back comes from the skin.
    QCOMPARE(b->size(), size);
    QVERIFY(!b->picNormal().isNull());
    QCOMPARE(QPoint(b->captionLeft(), b->captionTop()), caption);
    QCOMPARE(b->buttonFont().pixelSize(), fontPixels);
    QCOMPARE(b->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCOMPARE(b->needStretch(), stretch);
    // Btn_start and Btn_Help stretch through the table's column; Btn_setoutpath and
    // Btn_broweroutpath have the flag on as well although needStretch() is off for them.
    QCOMPARE(b->stretch(), stretch || component.contains(QLatin1String("outpath")));
    QCOMPARE(!b->picSmallNormal().isNull(), icon);
    QVERIFY(!b->enableAnimation());
    QCOMPARE(b->captionAlign(), TTextAlign::taCustom);
    QCOMPARE(b->fontColor(), colour ? skin::winColor(0x9D4700) : QColor(Qt::black));
    QCOMPARE(b->fontDisableColor(), skin::winColor(0x808080));
    // Ties the list of skinned names to the names applyButtonSkin() knows: a button with settings
    // must also be listed.
    QVERIFY(skin::skinnedButtonNames().contains(component));
}

void TstPictures::unknownButtonIsLeftAlone() {
    TRdVclImageButton b;
    // An unknown name is reported by the return value and leaves the button without pictures.
    QVERIFY(!skin::applyButtonSkin(&b, QStringLiteral("Btn_nothing")));
    QVERIFY(b.picNormal().isNull());
    // A null button is refused in the same way, even though the name is a known one.
    QVERIFY(!skin::applyButtonSkin(nullptr, QStringLiteral("Btn_add")));
}

void TstPictures::progressBarListOfTheMainWindow() {
    TRdVclProcessBarPicList list;
    skin::applyImgProcessBar(&list);
    // Walks the colour schemes by casting 0 to 4 to the enum, so a change to the enum's values has
    // to be followed here.
    for (int s = 0; s < 5; ++s) {
        QCOMPARE(list.borderColor(TButtonColor(s)), skin::winColor(0x666666));
        QCOMPARE(list.barPicture(TButtonColor(s)).deviceIndependentSize().toSize(), QSize(18, 11));
        QVERIFY(!list.barPicture(TButtonColor(s)).hasAlphaChannel());
        // Both sides are booleans: the background picture is null for every scheme except black,
        // the only one that has one.
        QCOMPARE(list.bottomPicture(TButtonColor(s)).isNull(), TButtonColor(s) != TButtonColor::fBlack);
    }
    QCOMPARE(list.bottomPicture(TButtonColor::fBlack).deviceIndependentSize().toSize(), QSize(10, 15));
}

void TstPictures::applicationIconIsInTheSourceTree() {
    // The path is joined at compile time from the source folder's definition and the literal, and
    // the file is read without going through the skin functions.
    const QImage icon(QStringLiteral(QUAVIX_SOURCE_DIR "/src/skin/pictures/quavix.png"));
    QCOMPARE(icon.size(), QSize(256, 256));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(skin::picture(QStringLiteral("quavix"), 1).size(), QSize(256, 256));
    QVERIFY(!skin::appIcon().isNull());
}

QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
