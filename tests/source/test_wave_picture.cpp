/*
 * Checks the steps from peaks to a finished waveform image: the spacing and text of the time
 * scale, the mapping of bins to device columns, and the size of the rendered picture. The picture
 * tests feed a generator a ramp or a staircase, take its peaks, reset a WaveZoom to the full
 * length and ask WavePicture::columns() for the ranges. render() is then given those columns
 * together with the peaks and zoom they came from.
 */
#include "source/wave_peak_generator.h"
#include "source/wave_picture.h"

#include <QGuiApplication>
#include <QTest>

class TestWavePicture : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void scaleStepsSuitTheLength_data();
    void scaleStepsSuitTheLength();
    void timeLabels_data();
    void timeLabels();
    void pictureIsDrawnAtTheScreensPixelRatio_data();
    void pictureIsDrawnAtTheScreensPixelRatio();
    void columnsTakeWholeBinsOnce();
};

void TestWavePicture::scaleStepsSuitTheLength_data() {
    QTest::addColumn<double>("seconds"); // shown across 422 columns
    QTest::addColumn<double>("major");
    QTest::addColumn<int>("minor");

    // A column is 1/422 s here, so 0.2 s covers 84 columns, just over the 80 asked for, and a
    // quarter of it covers 21.
    QTest::newRow("1 s") << 1.0 << 0.2 << 4;
    QTest::newRow("12 s") << 12.0 << 5.0 << 5;
    QTest::newRow("40 s") << 40.0 << 10.0 << 10;
    QTest::newRow("4 min") << 240.0 << 60.0 << 6;
    QTest::newRow("3 h") << 10800.0 << 3600.0 << 6;
    // A day covers about 10.5 columns here, well under 80, so the spacing check in the test skips
    // this row.
    QTest::newRow("40 days: the longest step") << 40 * 86400.0 << 86400.0 << 1;
}

void TestWavePicture::scaleStepsSuitTheLength() {
    QFETCH(double, seconds);
    QFETCH(double, major);
    QFETCH(int, minor);

    const double perColumn = seconds / 422;
    const WaveTicks t = WaveTicks::choose(perColumn, 80, 10);
    QCOMPARE(t.majorStep, major);
    QCOMPARE(t.minorPerMajor, minor);
    if (seconds < 86400) { // numbered ticks far enough apart for their text, minor ones not crowded
        QVERIFY(t.majorStep / perColumn >= 80);
        QVERIFY(t.majorStep / t.minorPerMajor / perColumn >= 10);
    }
}

void TestWavePicture::timeLabels_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("hours");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << 0.0 << 60.0 << false << "0:00";
    QTest::newRow("minutes") << 65.0 << 5.0 << false << "1:05";
    QTest::newRow("long file without hours") << 4000.0 << 600.0 << false << "66:40";
    QTest::newRow("hours") << 3725.0 << 3600.0 << true << "1:02:05";
    // The number of decimals follows the step, not the time: 0.2 gives one, 0.05 gives two.
    QTest::newRow("tenths") << 0.4 << 0.2 << false << "0:00.4";
    QTest::newRow("hundredths") << 0.25 << 0.05 << false << "0:00.25";
    // The time has to be rounded before it is split into minutes and seconds, or this would read
    // 0:60.0.
    QTest::newRow("rounding carries into the minute") << 59.96 << 0.1 << false << "1:00.0";
    QTest::newRow("floating error in a multiple of the step") << 3 * 0.1 << 0.1 << false << "0:00.3";
}

void TestWavePicture::timeLabels() {
    QFETCH(double, seconds);
    QFETCH(double, step);
    QFETCH(bool, hours);
    QFETCH(QString, text);
    QCOMPARE(WaveTicks::label(seconds, step, hours), text);
}

void TestWavePicture::pictureIsDrawnAtTheScreensPixelRatio_data() {
    QTest::addColumn<double>("dpr");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

void TestWavePicture::pictureIsDrawnAtTheScreensPixelRatio() {
    QFETCH(double, dpr);

    // 10 s of a stereo ramp, so every device column has its own extremes.
    const int frames = 441000;
    std::vector<std::int16_t> s(std::size_t(frames) * 2);
    // The product needs 64 bits: 440999 * 30000 is about 13 billion. The ramp gains one unit in
    // 14.7 frames, and even at 2x a column covers about 522 frames, so neighbouring columns
    // differ.
    for (int f = 0; f < frames; ++f)
        s[std::size_t(f) * 2] = s[std::size_t(f) * 2 + 1] = std::int16_t(f * 30000LL / frames);
    WavePeakGenerator gen;
    QVERIFY(gen.init({44100, 2}, frames));
    gen.process(s.data(), frames);
    gen.done();
    const WavePeaks peaks = gen.takePeaks();
    WaveZoom zoom;
    zoom.reset(peaks.frameCount());

    const QSize size(422, 197);
    // At 1.5x this is 633 columns, and the height of 295.5 is rounded up to 296.
    const int deviceWidth = int(std::ceil(422 * dpr));
    const WavePicture::Columns columns = WavePicture::columns(peaks, zoom, deviceWidth);
    QCOMPARE(columns.filled, deviceWidth);
    for (int x = 1; x < deviceWidth; ++x)
        QVERIFY(columns.ranges[x].max > columns.ranges[x - 1].max);

    const QImage img = WavePicture::render(columns, peaks, zoom, WaveStyle(), size, dpr, false);
    QCOMPARE(img.devicePixelRatio(), dpr);
    QCOMPARE(img.size(), QSize(deviceWidth, int(std::ceil(197 * dpr))));
    // At 1.5x the height comes back as 197.33, which toSize() rounds to 197.
    QCOMPARE(img.deviceIndependentSize().toSize(), size);
}

void TestWavePicture::columnsTakeWholeBinsOnce() {
    // 1000 bins of 256 frames, bin b holding the value b, over 300 columns: every bin lands in exactly
    // one column, the columns in order.
    const int bins = 1000;
    std::vector<std::int16_t> s(std::size_t(bins) * 256);
    for (int b = 0; b < bins; ++b)
        std::fill_n(s.begin() + b * 256, 256, std::int16_t(b));
    WavePeakGenerator gen(256);
    QVERIFY(gen.init({44100, 1}, s.size()));
    gen.process(s.data(), s.size());
    gen.done();
    const WavePeaks peaks = gen.takePeaks();
    WaveZoom zoom;
    zoom.reset(peaks.frameCount());

    const WavePicture::Columns c = WavePicture::columns(peaks, zoom, 300);
    QCOMPARE(c.filled, 300);
    QCOMPARE(c.ranges.front().min, std::int16_t(0));
    QCOMPARE(c.ranges.back().max, std::int16_t(bins - 1));
    // Bin values are consecutive, so a column must start one above where the previous one stopped:
    // a gap would mean a skipped bin, an overlap a bin used twice.
    for (int x = 1; x < 300; ++x)
        QCOMPARE(c.ranges[x].min, std::int16_t(c.ranges[x - 1].max + 1));

    // Magnified beyond one bin per column, columns repeat the bin they lie in.
    zoom.setLevel(zoom.fitLevel() - 3); // 8 times: 1000 / 2400 bins a column
    const WavePicture::Columns m = WavePicture::columns(peaks, zoom, 300);
    QCOMPARE(m.filled, 300);
    QCOMPARE(m.ranges[0].min, std::int16_t(0));
    // Integer division picks the bin: 299 * 1000 / 2400 is 124.58, so the last column shows bin
    // 124.
    QCOMPARE(m.ranges[299].max, std::int16_t(299 * 1000 / 2400));
}

// Creates a GUI application object, which Qt requires before fonts can be used in painting.
QTEST_MAIN(TestWavePicture)
#include "test_wave_picture.moc"
