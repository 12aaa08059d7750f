// The path label: long paths cut in the middle when painted, the whole path kept and shown as hint.
#include "widgets/elided_label.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

using namespace quavix;

namespace {

const QString LongPath = QStringLiteral("/home/someone/Music/A very long folder name for a collection of "
                                        "albums/Another folder inside it/Artist - Title of the song.mp3");

// The source path label of the main window: 483 x 14, 12-pixel font.
struct Fixture {
    QWidget window;
    ElidedLabel *label;

    explicit Fixture(const QString &text) {
        label = new ElidedLabel(&window);
        label->setGeometry(174, 63, 483, 14);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        label->setText(text);
        window.resize(700, 470);
        window.show();
    }
};

} // namespace

class TestElidedLabel : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void aLongPathIsPaintedCutInTheMiddle();
    void aShortPathIsShownWhole();
    void theHintIsTheWholePath();
    void anEmptyLabelShowsNoHint();
};

void TestElidedLabel::aLongPathIsPaintedCutInTheMiddle() {
    Fixture f(LongPath);
    QCOMPARE(f.label->text(), LongPath);
    const QString shown = f.label->shownText();
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY2(shown.startsWith("/home/someone/"), qPrintable(shown));
    QVERIFY2(shown.endsWith("Artist - Title of the song.mp3"), qPrintable(shown));
    QVERIFY(f.label->fontMetrics().horizontalAdvance(shown) <= f.label->width());
    // What is painted is the cut text, placed as a plain label places a text that fits.
    QLabel plain(shown, &f.window);
    plain.setGeometry(f.label->geometry());
    plain.setFont(f.label->font());
    plain.show();
    QCOMPARE(f.label->grab().toImage(), plain.grab().toImage());
}

void TestElidedLabel::aShortPathIsShownWhole() {
    Fixture f(QStringLiteral("/home/someone/a.mp3"));
    QCOMPARE(f.label->shownText(), QString("/home/someone/a.mp3"));
}

void TestElidedLabel::theHintIsTheWholePath() {
    Fixture f(LongPath);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.label, &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), LongPath);
    QToolTip::hideText();
}

void TestElidedLabel::anEmptyLabelShowsNoHint() {
    Fixture f{QString()};
    QTRY_VERIFY(!QToolTip::isVisible()); // a hint of an earlier test goes first
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.label, &help);
    QVERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestElidedLabel)
#include "test_elided_label.moc"
