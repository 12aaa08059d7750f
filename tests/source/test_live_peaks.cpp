// The waveform while a source is read: parts of it come in out of order (a long source is decoded in
// several parts at once), the view shows what is known and draws the rest as not yet known, never as
// silence; a read given up brings the earlier waveform back.
#include "source/live_peaks.h"
#include "source/mmwaveeditx.h"
#include "source/wave_peak_generator.h"

#include <QApplication>
#include <QTest>

#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Channels = 2;

// A tone whose loudness rises and falls, so that each stretch has peaks of its own.
std::vector<std::int16_t> tone(std::uint64_t frames) {
    std::vector<std::int16_t> samples(frames * Channels);
    for (std::uint64_t f = 0; f < frames; ++f) {
        const double level = 0.2 + 0.7 * std::abs(std::sin(double(f) / Rate));
        const auto v = static_cast<std::int16_t>(level * 30000 * std::sin(double(f) * 0.07));
        samples[f * Channels] = v;
        samples[f * Channels + 1] = static_cast<std::int16_t>(-v / 2);
    }
    return samples;
}

void feed(LivePeaks &live, const std::vector<std::int16_t> &samples, std::uint64_t begin, std::uint64_t end,
          std::size_t chunk) {
    for (std::uint64_t at = begin; at < end; at += chunk) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, end - at));
        live.add(at, samples.data() + at * Channels, n);
    }
}

bool hasColour(const QImage &img, int x, int top, int bottom, QRgb colour) {
    for (int y = top; y <= bottom; ++y) {
        if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
            return true;
    }
    return false;
}

} // namespace

class TestLivePeaks : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void partsOutOfOrderGiveTheReadersPeaks_data();
    void partsOutOfOrderGiveTheReadersPeaks();
    void theViewDrawsTheUnknownPartAsNotYetKnown();
    void aReadGivenUpBringsTheEarlierWaveformBack();
};

void TestLivePeaks::partsOutOfOrderGiveTheReadersPeaks_data() {
    QTest::addColumn<int>("chunk"); // frames handed in at a time, as a decoder's frames are
    QTest::addColumn<int>("parts");
    QTest::newRow("mp3 frames, 3 parts") << 1152 << 3;
    QTest::newRow("odd stretches, 4 parts") << 1000 << 4;
    QTest::newRow("whole bins, 2 parts") << 4096 << 2;
}

void TestLivePeaks::partsOutOfOrderGiveTheReadersPeaks() {
    QFETCH(int, chunk);
    QFETCH(int, parts);
    const std::uint64_t frames = 60ULL * Rate + 123;
    const std::vector<std::int16_t> samples = tone(frames);
    LivePeaks live(Channels, Rate, frames);

    // Each part reads the first half of its share, each on a thread of its own, at once.
    const std::uint64_t share = frames / parts;
    std::vector<std::thread> threads;
    for (int p = parts - 1; p >= 0; --p) {
        threads.emplace_back([&, p] { feed(live, samples, p * share, p * share + share / 2, chunk); });
    }
    for (std::thread &t : threads)
        t.join();
    LivePeaks::Snapshot half = live.snapshot();
    QCOMPARE(half.known.size(), std::size_t(parts));
    for (int p = 0; p < parts; ++p)
        QCOMPARE(half.known[p], LivePeaks::Span(p * share, p * share + share / 2));
    QVERIFY(!live.changed());

    // The rest, and a stretch twice (parts overlap where they join).
    for (int p = 0; p < parts; ++p) {
        const std::uint64_t end = p + 1 == parts ? frames : (p + 1) * share;
        feed(live, samples, p * share + share / 2, end, chunk);
    }
    feed(live, samples, share - 5000, share + 5000, chunk);
    QVERIFY(live.changed());
    const LivePeaks::Snapshot whole = live.snapshot();
    QCOMPARE(whole.known.size(), std::size_t(1));
    QCOMPARE(whole.knownFrames(), frames);

    // The same peaks as the reader makes from the finished file.
    WavePeakGenerator generator;
    QVERIFY(generator.init({Rate, Channels}, frames));
    QVERIFY(generator.process(samples.data(), frames));
    generator.done();
    const WavePeaks expected = generator.takePeaks();
    QCOMPARE(whole.peaks.framesPerBin(), expected.framesPerBin());
    QCOMPARE(whole.peaks.binCount(), expected.binCount());
    for (int c = 0; c < Channels; ++c) {
        for (std::size_t b = 0; b < expected.binCount(); ++b) {
            if (whole.peaks.bin(c, b) != expected.bin(c, b))
                QFAIL(qPrintable(QStringLiteral("channel %1, bin %2 differs").arg(c).arg(b)));
        }
    }
}

void TestLivePeaks::theViewDrawsTheUnknownPartAsNotYetKnown() {
    // A quiet stretch, then one not read yet: the silence is a line, the unknown part is no line.
    const std::uint64_t frames = 120ULL * Rate;
    LivePeaks live(Channels, Rate, frames);
    const std::vector<std::int16_t> silence(std::size_t(30) * Rate * Channels, 0);
    live.add(0, silence.data(), 30 * Rate);
    const std::vector<std::int16_t> loud = tone(30ULL * Rate);
    live.add(60ULL * Rate, loud.data(), 30 * Rate);

    TKORVELMMWaveEditX view;
    view.resize(400, 160);
    LivePeaks::Snapshot known = live.snapshot();
    view.showReading(known.peaks, known.known);
    QVERIFY(view.isReading());
    QCOMPARE(view.readingKnownFrames(), 60ULL * Rate);
    QVERIFY(!view.hasSelection());
    const QImage img = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int lane = view.scaleHeight() + 5;
    const int bottom = view.height() - 2;
    const QRgb background = view.backColor().rgb();
    const QRgb wave = view.waveform().rgb();
    const int silent = 50;   // 15 s of the 120: read, silent
    const int unknown = 150; // 45 s: not read yet
    const int read = 250;    // 75 s: read, loud
    const int unread = 380;  // 114 s: not read yet
    // Read silence is a line on the plain background; the loud part is drawn in the waveform's colour.
    QVERIFY(hasColour(img, silent, lane, bottom, background));
    QVERIFY(hasColour(img, read, lane, bottom, wave));
    for (int x : {unknown, unread}) {
        // Not read yet: neither the background silence lies on nor a waveform.
        QVERIFY2(!hasColour(img, x, lane, bottom, background), qPrintable(QString::number(x)));
        QVERIFY2(!hasColour(img, x, lane, bottom, wave), qPrintable(QString::number(x)));
    }
    // Nothing zooms into a file being read.
    QVERIFY(!view.zoomIn(200));
}

void TestLivePeaks::aReadGivenUpBringsTheEarlierWaveformBack() {
    const std::uint64_t frames = 20ULL * Rate;
    const std::vector<std::int16_t> samples = tone(frames);
    WavePeakGenerator generator;
    QVERIFY(generator.init({Rate, Channels}, frames));
    QVERIFY(generator.process(samples.data(), frames));
    generator.done();
    TKORVELMMWaveEditX view;
    view.resize(400, 160);
    QVERIFY(view.showPeaks(generator.takePeaks()));
    view.setSelection(100, 200);
    const QImage before = view.grab().toImage();

    LivePeaks live(Channels, Rate, 90ULL * Rate);
    live.add(0, samples.data(), frames);
    LivePeaks::Snapshot known = live.snapshot();
    view.showReading(known.peaks, known.known);
    QVERIFY(!view.hasSelection());
    QCOMPARE(view.peaks().frameCount(), 90ULL * Rate);
    view.endReading();
    QVERIFY(!view.isReading());
    QVERIFY(view.hasSelection());
    QCOMPARE(view.peaks().frameCount(), frames);
    QCOMPARE(view.grab().toImage(), before);
}

QTEST_MAIN(TestLivePeaks)
#include "test_live_peaks.moc"
