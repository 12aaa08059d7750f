// The scale the window is shown at on screens too small for it at the desktop's scale.
#include "app/window_scale.h"

#include <QtTest>

using quavix::fittedScale;

// Checks how a requested display scale is brought down until a 700 x 470 window fits the available
// device pixels. The data slot fills a table, and the slot it is named after runs once per row,
// passing that row to fittedScale and comparing the result.
class TestWindowScale : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void fitsTheAvailableArea_data();
    void fitsTheAvailableArea();
};

void TestWindowScale::fitsTheAvailableArea_data() {
    QTest::addColumn<QSizeF>("available"); // device pixels
    QTest::addColumn<qreal>("requested");
    QTest::addColumn<qreal>("expected");
    // The window is 700 x 470.
    QTest::newRow("1x fits") << QSizeF(1024, 740) << 1.0 << 1.0;
    // The width decides here: 1024 / 700 is about 1.46, and the expected scale is the quarter step
    // below it, 1.25.
    QTest::newRow("2x on 1024x768 with a panel") << QSizeF(1024, 740) << 2.0 << 1.25;
    QTest::newRow("2x on 1024x768") << QSizeF(1024, 768) << 2.0 << 1.25;
    QTest::newRow("2x on 1920x1080 fits") << QSizeF(1920, 1050) << 2.0 << 2.0;
    QTest::newRow("2x, exactly the window") << QSizeF(1400, 940) << 2.0 << 2.0;
    // 939 / 470 is just under 2, so one missing pixel costs a whole quarter step.
    QTest::newRow("2x, one pixel short") << QSizeF(1400, 939) << 2.0 << 1.75;
    QTest::newRow("3x on 1920x1080") << QSizeF(1920, 1050) << 3.0 << 2.0;
    QTest::newRow("1.5x on 1366x768, the height decides") << QSizeF(1366, 700) << 1.5 << 1.25;
    QTest::newRow("1.25x kept where it fits") << QSizeF(1280, 720) << 1.25 << 1.25;
    QTest::newRow("2x on 800x600: never below 1") << QSizeF(800, 600) << 2.0 << 1.0;
    QTest::newRow("2x on a screen smaller than the window") << QSizeF(640, 480) << 2.0 << 1.0;
    QTest::newRow("a request below 1 is kept") << QSizeF(640, 480) << 0.75 << 0.75;
    // A default QSizeF is invalid (-1 x -1), and the request then comes back unchanged.
    QTest::newRow("no screen size known") << QSizeF() << 2.0 << 2.0;
}

void TestWindowScale::fitsTheAvailableArea() {
    QFETCH(QSizeF, available);
    QFETCH(qreal, requested);
    QFETCH(qreal, expected);
    QCOMPARE(fittedScale(available, QSize(700, 470), requested), expected);
}

QTEST_APPLESS_MAIN(TestWindowScale)
#include "test_window_scale.moc"
