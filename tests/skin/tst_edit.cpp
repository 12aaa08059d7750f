/*
 * Checks an edit that takes its frame, background and text colours from a shared style list, and
 * that can show a long text cut in the middle. Most tests build a Fixture, change the style, text
 * or enabled state, and then read single pixels from a grabbed image. Grabbing runs the edit's
 * paint code, and painting is also what copies the list's colours into an enabled edit. So the
 * order of shots and colour checks is part of what is tested.
 */
#include "skin/rdvcledit.h"
#include "skin/rdvclpopupmenupiclist.h"
#include "skin/skinpresets.h"
#include "skin/wincolor.h"

#include <QTest>
#include <QToolTip>

namespace {

// The edit of the main window: 384 x 17, linked to the main window's colour list.
struct Fixture {
    QWidget window;
    TRdVclPopupMenuPicList list;
    // The window is the parent and deletes the edit, so the fixture needs no destructor.
    TRdVclEdit *edit;

    Fixture() {
        skin::applyVclPopupMenuPicList1(&list);
        edit = new TRdVclEdit(&window);
        edit->setGeometry(57, 421, 384, 17);
        edit->setReadOnly(true);
        edit->setPicList(&list);
        window.resize(700, 470);
        window.show();
    }

    // Renders the edit by painting it, which has a side effect: an enabled edit with a list takes
    // over the colours of its current style.
    QImage shot() const { return edit->grab().toImage(); }
};

} // namespace

// QTest runs the private slots as tests; a slot ending in _data runs before its namesake and
// supplies the rows.
class TstEdit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void defaults();
    void stylesColourFrameBackgroundAndText_data();
    void stylesColourFrameBackgroundAndText();
    void stylesOutsideOneToFiveAreIgnored_data();
    void stylesOutsideOneToFiveAreIgnored();
    void disabledEditHasASilverFrame();
    void styleColoursComeBackAtTheNextPaint();
    void withoutAListTheEditKeepsItsColours();
    void listOutsideStylesReadsDefaults();
    void aLongTextIsPaintedCutInTheMiddle();
    void aTextThatFitsIsNotCut_data();
    void aTextThatFitsIsNotCut();
    void theHintOfACuttingEditIsItsWholeText();
};

namespace {
// Much wider than the 384 pixels of the fixture's edit, so a cutting edit has to shorten it.
const QString LongPath = QStringLiteral("/home/someone/Music/A very long folder name for a collection of "
                                        "albums/Another folder inside it/Artist - Title of the song.m4r");
}

void TstEdit::defaults() {
    TRdVclEdit edit;
    QCOMPARE(edit.picstyle(), 1);
    QVERIFY(!edit.picList());
    QVERIFY(!edit.hasFrame());
    TRdVclPopupMenuPicList list;
    // A list nobody has filled still answers for each style, with white, black and a null picture,
    // so readers need no check for missing entries.
    for (int style = 1; style <= 5; ++style) {
        QCOMPARE(list.color(style), QColor(Qt::white));
        QCOMPARE(list.borderColor(style), QColor(Qt::black));
        QCOMPARE(list.fontColor(style), QColor(Qt::black));
        QVERIFY(list.pic(style).isNull());
    }
}

void TstEdit::stylesColourFrameBackgroundAndText_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<quint32>("outer");
    for (int style = 1; style <= 5; ++style)
        QTest::addRow("style %d", style) << style << (style == 1 ? 0xFFFFFFu : 0x666666u);
}

void TstEdit::stylesColourFrameBackgroundAndText() {
    QFETCH(int, style);
    QFETCH(quint32, outer);
    Fixture f;
    f.edit->setPicstyle(style);
    // The shot comes before the colour getters are read, because the edit takes the style's
    // colours while painting.
    const QImage shot = f.shot();
    // The frame is two rings, each one pixel wide. In a 384 x 17 edit the outer ring ends at (383,
    // 16) and the inner one at (382, 15).
    QCOMPARE(shot.pixel(0, 0), skin::winColor(outer).rgb());
    QCOMPARE(shot.pixel(383, 16), skin::winColor(outer).rgb());
    QCOMPARE(shot.pixel(200, 0), skin::winColor(outer).rgb());
    QCOMPARE(shot.pixel(1, 1), qRgb(255, 255, 255)); // inner ring
    QCOMPARE(shot.pixel(382, 15), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(300, 8), qRgb(255, 255, 255)); // background
    QCOMPARE(f.edit->color(), QColor(Qt::white));
    QCOMPARE(f.edit->fontColor(), skin::winColor(0x333333));
    QCOMPARE(f.edit->palette().color(QPalette::Active, QPalette::Text), skin::winColor(0x333333));
    if (style >= 2)
        QCOMPARE(f.list.pic(style).size(), QSize(12, 12));
    else
        QVERIFY(f.list.pic(style).isNull());
}

void TstEdit::stylesOutsideOneToFiveAreIgnored_data() {
    QTest::addColumn<int>("style");
    QTest::newRow("0") << 0;
    QTest::newRow("6") << 6;
    QTest::newRow("-1") << -1;
}

void TstEdit::stylesOutsideOneToFiveAreIgnored() {
    QFETCH(int, style);
    Fixture f;
    // Starts from 3 rather than the default 1, so a rejected value that fell back to the default
    // would be noticed. The pixel check also tells them apart, since style 1 has a white outer
    // ring.
    f.edit->setPicstyle(3);
    f.edit->setPicstyle(style);
    QCOMPARE(f.edit->picstyle(), 3);
    QCOMPARE(f.shot().pixel(0, 0), skin::winColor(0x666666).rgb());
}

void TstEdit::disabledEditHasASilverFrame() {
    Fixture f;
    // A pale yellow that differs from the preset white, so the shots show which of the two colours
    // the edit holds.
    f.list.setColor(2, QColor(255, 255, 200));
    f.edit->setPicstyle(2);
    (void)f.shot(); // the style colours are taken while enabled
    f.edit->setEnabled(false);
    f.list.setColor(2, QColor(Qt::white)); // a disabled edit keeps its last colours
    const QImage shot = f.shot();
    // Only the outer ring turns silver. The inner ring and the background keep the yellow taken at
    // the last enabled paint, although the list says white by now.
    QCOMPARE(shot.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    QCOMPARE(shot.pixel(383, 8), qRgb(0xC0, 0xC0, 0xC0));
    QCOMPARE(shot.pixel(1, 1), qRgb(255, 255, 200));
    QCOMPARE(shot.pixel(300, 8), qRgb(255, 255, 200));
}

void TstEdit::styleColoursComeBackAtTheNextPaint() {
    Fixture f;
    f.edit->setColor(Qt::red);
    // The colour set by hand holds until the next paint, which puts the style's white back. To
    // change it lastingly, change the list.
    QCOMPARE(f.edit->color(), QColor(Qt::red));
    const QImage shot = f.shot();
    QCOMPARE(f.edit->color(), QColor(Qt::white));
    QCOMPARE(shot.pixel(300, 8), qRgb(255, 255, 255));
}

void TstEdit::withoutAListTheEditKeepsItsColours() {
    QWidget window;
    auto *edit = new TRdVclEdit(&window);
    // No list is attached here, so painting has no style to copy from and the colours set below
    // survive the grab.
    edit->setGeometry(0, 0, 100, 17);
    window.show();
    edit->setColor(QColor(10, 20, 30));
    edit->setFontColor(QColor(200, 100, 0));
    const QImage shot = edit->grab().toImage();
    QCOMPARE(edit->color(), QColor(10, 20, 30));
    QCOMPARE(shot.pixel(50, 8), qRgb(10, 20, 30));
    QCOMPARE(shot.pixel(0, 0), qRgb(10, 20, 30)); // no frame drawn
    QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Text), QColor(200, 100, 0));
}

void TstEdit::listOutsideStylesReadsDefaults() {
    TRdVclPopupMenuPicList list;
    // Writes to styles 0 and 6 must be dropped. The loop at the end also makes sure they did not
    // land in a neighbouring style.
    list.setBorderColor(0, Qt::red);
    list.setBorderColor(6, Qt::red);
    QCOMPARE(list.borderColor(0), QColor(Qt::black));
    QCOMPARE(list.borderColor(6), QColor(Qt::black));
    for (int style = 1; style <= 5; ++style)
        QCOMPARE(list.borderColor(style), QColor(Qt::black));
}

void TstEdit::aLongTextIsPaintedCutInTheMiddle() {
    Fixture f;
    f.edit->setElideMode(Qt::ElideMiddle);
    f.edit->setText(LongPath);
    // Cutting affects only what is painted; the stored text stays whole for callers that read it
    // back.
    QCOMPARE(f.edit->text(), LongPath);
    const QString shown = f.edit->shownText();
    // U+2026 is the single ellipsis character, not three dots.
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY2(shown.startsWith("/home/someone/"), qPrintable(shown));
    QVERIFY2(shown.endsWith("Title of the song.m4r"), qPrintable(shown));
    // The cut text sits exactly where the edit paints a text that fits.
    Fixture fits;
    fits.edit->setText(shown);
    QCOMPARE(fits.edit->shownText(), shown);
    // The second edit is not cutting and holds the shortened text as its real text. Equal images
    // mean that the cutting edit's own painting matches the normal one in position, font and
    // colour, pixel by pixel.
    QCOMPARE(f.shot(), fits.shot());
}

void TstEdit::aTextThatFitsIsNotCut_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short text, cutting edit") << int(Qt::ElideMiddle) << "/home/a.m4r"
                                              << "/home/a.m4r";
    // With ElideNone the text is reported whole even though it runs past the edge of the edit.
    QTest::newRow("long text, plain edit") << int(Qt::ElideNone) << LongPath << LongPath;
}

void TstEdit::aTextThatFitsIsNotCut() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Fixture f;
    f.edit->setElideMode(Qt::TextElideMode(mode));
    f.edit->setText(text);
    QCOMPARE(f.edit->shownText(), shown);
}

void TstEdit::theHintOfACuttingEditIsItsWholeText() {
    Fixture f;
    f.edit->setElideMode(Qt::ElideMiddle);
    f.edit->setText(LongPath);
    // The event is built and sent directly, so the test does not depend on a resting pointer or on
    // the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.edit, &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), LongPath);
    // The tooltip is shared by the whole application, so it is hidden again to keep it out of
    // later checks.
    QToolTip::hideText();
}

QTEST_MAIN(TstEdit)
#include "tst_edit.moc"
