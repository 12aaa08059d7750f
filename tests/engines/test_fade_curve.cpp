// The fade curve alone: gains at the ends of a fade, between the fades, and where two fades meet.
#include "fade_curve.h"

#include <QtTest>

using quavix::engines::FadeCurve;
using quavix::engines::fadeShape;

// Checks the gain a fade curve gives at chosen samples, and the shape function behind it.
// gainAt_data lists rows of a segment length, two fade lengths, a sample and the gain expected
// there, and Qt Test runs gainAt once for each row on a fresh curve. Expected gains inside a fade
// are written as fadeShape of the fraction reached, so those rows test where the fades lie, while
// theShapeFallsEvenlyInDecibels tests the shape itself.
class TestFadeCurve : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void gainAt_data();
    void gainAt();
    void theShapeFallsEvenlyInDecibels();
};

void TestFadeCurve::gainAt_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("fadeIn");
    QTest::addColumn<qint64>("fadeOut");
    QTest::addColumn<qint64>("sample");
    QTest::addColumn<double>("gain");
    const double mid = fadeShape(0.5);
    // The LL suffixes matter: Qt Test requires each value to have its column's exact type, and a
    // plain int is not a qint64.
    QTest::newRow("no fades: first sample") << 1000LL << 0LL << 0LL << 0LL << 1.0;
    QTest::newRow("no fades: last sample") << 1000LL << 0LL << 0LL << 999LL << 1.0;
    QTest::newRow("empty segment") << 0LL << 100LL << 100LL << 0LL << 0.0;
    QTest::newRow("fade-in: first sample is silent") << 1000LL << 100LL << 0LL << 0LL << 0.0;
    QTest::newRow("fade-in: halfway") << 1000LL << 100LL << 0LL << 50LL << mid;
    QTest::newRow("fade-in: first sample after it") << 1000LL << 100LL << 0LL << 100LL << 1.0;
    QTest::newRow("fade-in: its last sample is below full")
        << 1000LL << 100LL << 0LL << 99LL << fadeShape(0.99);
    QTest::newRow("fade-out: last sample is silent") << 1000LL << 0LL << 100LL << 999LL << 0.0;
    // A fade-out is counted back from the last sample: (999 - 949) / 100 = 0.5.
    QTest::newRow("fade-out: halfway") << 1000LL << 0LL << 100LL << 949LL << mid;
    QTest::newRow("fade-out: last sample before it") << 1000LL << 0LL << 100LL << 899LL << 1.0;
    QTest::newRow("both: the middle is untouched") << 1000LL << 100LL << 100LL << 500LL << 1.0;
    QTest::newRow("meeting: last of the fade-in")
        << 1000LL << 500LL << 500LL << 499LL << fadeShape(499.0 / 500);
    // (999 - 500) / 500 gives 499/500, the same as sample 499 in the row above, so the gain is
    // level across the joint and never reaches full.
    QTest::newRow("meeting: first of the fade-out")
        << 1000LL << 500LL << 500LL << 500LL << fadeShape(499.0 / 500);
    QTest::newRow("meeting: first sample") << 1000LL << 500LL << 500LL << 0LL << 0.0;
    QTest::newRow("meeting: last sample") << 1000LL << 500LL << 500LL << 999LL << 0.0;
    // Too long together: the fade-out gives way, and the fade-in keeps its own shape.
    QTest::newRow("too long: fade-in keeps its shape") << 1000LL << 800LL << 800LL << 400LL << fadeShape(0.5);
    // The fade-in keeps 800 of the 1000 samples, which leaves 200 for the fade-out: (999 - 899) /
    // 200 = 0.5.
    QTest::newRow("too long: fade-out takes the rest")
        << 1000LL << 800LL << 800LL << 899LL << fadeShape(100.0 / 200);
    QTest::newRow("one sample, faded in") << 1LL << 1LL << 0LL << 0LL << 0.0;
    QTest::newRow("outside the segment") << 1000LL << 0LL << 0LL << 1000LL << 0.0;
}

void TestFadeCurve::gainAt() {
    QFETCH(qint64, length);
    QFETCH(qint64, fadeIn);
    QFETCH(qint64, fadeOut);
    QFETCH(qint64, sample);
    QFETCH(double, gain);
    const FadeCurve curve(length, fadeIn, fadeOut);
    QVERIFY2(std::abs(curve.gain(sample) - gain) < 1e-12,
             qPrintable(QStringLiteral("gain %1, expected %2").arg(curve.gain(sample)).arg(gain)));
    // full() must hold exactly where the gain is 1.0 and the sample lies inside the segment, so it
    // is false in the empty segment and at sample 1000 of 1000.
    QCOMPARE(curve.full(sample), sample >= 0 && sample < length && gain == 1.0);
}

void TestFadeCurve::theShapeFallsEvenlyInDecibels() {
    // Equal steps of time make equal steps of decibels (within 1 dB) over the loud part of a fade, down
    // to some 30 dB below full, where the pull to silence takes over.
    const auto db = [](double t) { return 20.0 * std::log10(fadeShape(t)); };
    const double step = db(1.0) - db(0.9);
    QVERIFY(step > 4.5 && step < 5.0);
    // The last round compares 0.5 with 0.4; going on to 0 would take the logarithm of zero.
    for (int tenth = 9; tenth >= 5; --tenth)
        QVERIFY2(std::abs((db(tenth / 10.0) - db(tenth / 10.0 - 0.1)) - step) < 1.0,
                 qPrintable(QString::number(tenth)));
    QCOMPARE(fadeShape(0.0), 0.0);
    QCOMPARE(fadeShape(1.0), 1.0);
    QVERIFY(db(0.5) > -25.0 && db(0.5) < -24.0);
}

QTEST_APPLESS_MAIN(TestFadeCurve)
#include "test_fade_curve.moc"
