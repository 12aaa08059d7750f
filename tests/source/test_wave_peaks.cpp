/*
 * Checks how interleaved 16-bit samples are reduced to a minimum and maximum per channel and bin,
 * with small inputs whose peaks can be worked out by hand. peaksOf() takes a generator through its
 * whole life: init() with format and frame count, process() for the pieces, done() to end the
 * input, then takePeaks(). Some tests compare the result with known ranges; others compare two
 * routes that must agree, such as split against whole pushes or the vector kernel against the
 * scalar one. The rest cover range queries, the choice of bin size and the refusal of unusable
 * settings.
 */
#include "source/peak_kernel.h"
#include "source/wave_peak_generator.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using Range = WavePeaks::Range;

// How QCOMPARE prints a bin's extremes.
char *toString(const WavePeaks::Range &r) {
    return QTest::toString(QStringLiteral("{%1, %2}").arg(r.min).arg(r.max));
}

namespace {

// Pushes the pieces in order and then whatever is left, so all samples arrive however the list
// adds up; with no pieces it is one push. The samples must form whole frames. A refused init()
// gives empty peaks.
WavePeaks peaksOf(const std::vector<std::int16_t> &samples, int channels, int framesPerBin,
                  const std::vector<std::size_t> &pieces = {}) {
    WavePeakGenerator gen(framesPerBin);
    const std::size_t frames = samples.size() / channels;
    if (!gen.init({44100, channels}, frames))
        return {};
    std::size_t at = 0;
    for (std::size_t piece : pieces) {
        // Cuts a piece to what remains, so the pointer below cannot run past the buffer; pieces
        // beyond the end become pushes of 0 frames.
        piece = std::min(piece, frames - at);
        // process() counts in frames while the buffer is indexed in samples, hence the
        // multiplication by channels.
        gen.process(samples.data() + at * channels, piece);
        at += piece;
    }
    gen.process(samples.data() + at * channels, frames - at);
    // Has to come before takePeaks(): it marks the end of the input, so a last bin that is still
    // partly filled can be closed.
    gen.done();
    return gen.takePeaks();
}

std::vector<Range> binsOf(const WavePeaks &peaks, int channel) {
    std::vector<Range> out;
    for (std::size_t b = 0; b < peaks.binCount(); ++b)
        out.push_back(peaks.bin(channel, b));
    return out;
}

} // namespace

class TestWavePeaks : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void silenceGivesFlatBins();
    void squareWaveGivesItsLevelsPerBin();
    void oneImpulseShowsInItsBinAndChannelOnly();
    void lastPartialBinIsFlushed();
    void splitPushesGiveTheSamePeaksAsOne_data();
    void splitPushesGiveTheSamePeaksAsOne();
    void vectorKernelMatchesPlainLoops_data();
    void vectorKernelMatchesPlainLoops();
    void rangeTakesTheExtremesOfItsBins();
    void shortFilesGetSmallerBins_data();
    void shortFilesGetSmallerBins();
    void generatorRefusesWhatItCannotHold();
};

void TestWavePeaks::silenceGivesFlatBins() {
    const WavePeaks peaks = peaksOf(std::vector<std::int16_t>(2 * 1024), 2, 256);
    QCOMPARE(peaks.binCount(), std::size_t(4));
    QCOMPARE(peaks.frameCount(), std::uint64_t(1024));
    for (int c = 0; c < 2; ++c)
        QCOMPARE(binsOf(peaks, c), std::vector<Range>(4, Range{0, 0}));
}

void TestWavePeaks::squareWaveGivesItsLevelsPerBin() {
    // Left: +1000 for 256 frames, -1000 for 256; right: the same inverted, at full scale.
    std::vector<std::int16_t> s;
    for (int f = 0; f < 2048; ++f) {
        const bool high = (f / 256) % 2 == 0;
        // The level flips at multiples of 256 frames, which are also bin edges, so a 256-frame bin
        // sees one level. The right channel uses both ends of the 16-bit range, which are not
        // mirror images, as +32768 does not fit.
        s.push_back(high ? 1000 : -1000);
        s.push_back(high ? -32768 : 32767);
    }
    const WavePeaks peaks = peaksOf(s, 2, 256);
    QCOMPARE(peaks.binCount(), std::size_t(8));
    for (std::size_t b = 0; b < 8; ++b) {
        const bool high = b % 2 == 0;
        QCOMPARE(peaks.bin(0, b), (high ? Range{1000, 1000} : Range{-1000, -1000}));
        QCOMPARE(peaks.bin(1, b), (high ? Range{-32768, -32768} : Range{32767, 32767}));
    }
    // Bins of 512 frames each hold one high and one low half.
    const WavePeaks wide = peaksOf(s, 2, 512);
    QCOMPARE(binsOf(wide, 0), std::vector<Range>(4, Range{-1000, 1000}));
    QCOMPARE(binsOf(wide, 1), std::vector<Range>(4, Range{-32768, 32767}));
}

void TestWavePeaks::oneImpulseShowsInItsBinAndChannelOnly() {
    std::vector<std::int16_t> s(4 * 4096);
    // This is index 12002 of the interleaved data. 3000 / 256 is 11, so bin 11 (frames 2816 to
    // 3071) gets the dip, and its maximum stays 0 from the silent frames around it.
    s[std::size_t(3000) * 4 + 2] = -20000; // frame 3000, channel 2 of 4
    const WavePeaks peaks = peaksOf(s, 4, 256);
    QCOMPARE(peaks.binCount(), std::size_t(16));
    for (int c = 0; c < 4; ++c) {
        for (std::size_t b = 0; b < 16; ++b) {
            const Range expected = (c == 2 && b == 3000 / 256) ? Range{-20000, 0} : Range{0, 0};
            QCOMPARE(peaks.bin(c, b), expected);
        }
    }
}

void TestWavePeaks::lastPartialBinIsFlushed() {
    // 1000 frames in bins of 256: three whole bins and one of 232 frames whose last sample is the peak.
    std::vector<std::int16_t> s(1000, 5);
    s.back() = 7777;
    const WavePeaks peaks = peaksOf(s, 1, 256);
    QCOMPARE(peaks.frameCount(), std::uint64_t(1000));
    QCOMPARE(peaks.binCount(), std::size_t(4));
    // Bin 2 ends at frame 767 and must not see the 7777 at frame 999.
    QCOMPARE(peaks.bin(0, 2), (Range{5, 5}));
    QCOMPARE(peaks.bin(0, 3), (Range{5, 7777}));
}

void TestWavePeaks::splitPushesGiveTheSamePeaksAsOne_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<std::vector<std::size_t>>("pieces");

    QTest::newRow("stereo, bin split in two") << 2 << std::vector<std::size_t>{100};
    // The pushes end at frames 1, 2, 3, 303, 558 and 559. The 300-frame one completes bin 0 and
    // leaves 47 frames in bin 1; the 255-frame one completes bin 1 and leaves 46 in bin 2.
    QTest::newRow("stereo, single frames then a run") << 2 << std::vector<std::size_t>{1, 1, 1, 300, 255, 1};
    QTest::newRow("stereo, pieces of exactly one bin") << 2 << std::vector<std::size_t>{256, 256, 256};
    // The second push does three things at once: it finishes bin 0, fills bin 1 and leaves 8
    // frames in bin 2.
    QTest::newRow("mono, odd pieces") << 1 << std::vector<std::size_t>{7, 513, 77, 1000};
    QTest::newRow("six channels, odd pieces") << 6 << std::vector<std::size_t>{33, 257, 1, 600};
}

void TestWavePeaks::splitPushesGiveTheSamePeaksAsOne() {
    QFETCH(int, channels);
    QFETCH(std::vector<std::size_t>, pieces);

    // 19 bins take 4864 frames, so 136 go into a twentieth.
    const std::size_t frames = 5000; // not a whole number of bins
    std::vector<std::int16_t> s(frames * channels);
    // The fixed seed gives the same data on each run. The upper bound of bounded() is exclusive,
    // so the whole 16-bit range can occur.
    QRandomGenerator rng(42);
    for (auto &v : s)
        v = std::int16_t(rng.bounded(-32768, 32768));

    const WavePeaks whole = peaksOf(s, channels, 256);
    const WavePeaks split = peaksOf(s, channels, 256, pieces);
    QCOMPARE(split.frameCount(), std::uint64_t(frames));
    QCOMPARE(split.binCount(), whole.binCount());
    for (int c = 0; c < channels; ++c)
        QCOMPARE(binsOf(split, c), binsOf(whole, c));
}

void TestWavePeaks::vectorKernelMatchesPlainLoops_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("framesPerBin");
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 24, 63, 64})
        QTest::addRow("%d channels", c) << c << 256;
    QTest::newRow("stereo, smallest bins") << 2 << 32;
    QTest::newRow("mono, smallest bins") << 1 << 32;
    QTest::newRow("seven channels, smallest bins") << 7 << 32;
}

void TestWavePeaks::vectorKernelMatchesPlainLoops() {
    QFETCH(int, channels);
    QFETCH(int, framesPerBin);

    const std::size_t bins = 37;
    // Holds whole bins exactly, because the kernels are given a number of bins and no frame count.
    std::vector<std::int16_t> s(bins * framesPerBin * channels);
    QRandomGenerator rng(std::uint32_t(channels * 1000 + framesPerBin));
    // These values stay within -30000 to 29999, so a planted extreme is the minimum or maximum of
    // its bin. 97 is prime and larger than the channel counts, so the planted samples reach each
    // channel: in stereo, index 0 puts -32768 in the left and index 97 puts 32767 in the right.
    for (auto &v : s)
        v = std::int16_t(rng.bounded(-30000, 30000));
    // Extremes at every lane position somewhere, so a lane mixed into the wrong channel shows.
    for (std::size_t i = 0; i < s.size(); i += 97)
        s[i] = (i / 97) % 2 ? std::int16_t(32767) : std::int16_t(-32768);

    std::vector<std::vector<std::int16_t>> fastMin(channels, std::vector<std::int16_t>(bins));
    auto fastMax = fastMin, slowMin = fastMin, slowMax = fastMin;
    // Each kernel writes one array per channel through these pointers. They are taken after the
    // copies above, so the four sets point at separate storage, and the vectors must not be
    // resized from here on.
    std::vector<std::int16_t *> fMin, fMax, sMin, sMax;
    for (int c = 0; c < channels; ++c) {
        fMin.push_back(fastMin[c].data());
        fMax.push_back(fastMax[c].data());
        sMin.push_back(slowMin[c].data());
        sMax.push_back(slowMax[c].data());
    }
    quavix::PeakKernel::minMaxBins(s.data(), channels, framesPerBin, bins, fMin.data(), fMax.data());
    quavix::PeakKernel::minMaxBinsScalar(s.data(), channels, framesPerBin, bins, sMin.data(), sMax.data());
    QCOMPARE(fastMin, slowMin);
    QCOMPARE(fastMax, slowMax);
}

void TestWavePeaks::rangeTakesTheExtremesOfItsBins() {
    std::vector<std::int16_t> s(2 * 256 * 40);
    // Bin b of the left channel spans -b .. b*10; the right channel holds b*100 throughout.
    for (int b = 0; b < 40; ++b) {
        for (int f = 0; f < 256; ++f) {
            // Frame 0 holds the minimum and frame 1 the maximum. Both move away from zero as b
            // grows, so the widest bin of a range is its last.
            s[std::size_t(b * 256 + f) * 2] = std::int16_t(f == 0 ? -b : (f == 1 ? b * 10 : 0));
            s[std::size_t(b * 256 + f) * 2 + 1] = std::int16_t(b * 100);
        }
    }
    const WavePeaks peaks = peaksOf(s, 2, 256);
    for (std::size_t first = 0; first < 40; first += 3) {
        for (std::size_t end = first + 1; end <= 41; end += 5) {
            // end can reach 41, one past the 40 bins, and range() has to clamp it. For first 3 and
            // end 9 the last bin is 8: left gives {-8, 80}, right {300, 800}.
            const int last = int(std::min<std::size_t>(end, 40)) - 1;
            QCOMPARE(peaks.range(0, first, end), (Range{std::int16_t(-last), std::int16_t(last * 10)}));
            QCOMPARE(peaks.range(1, first, end),
                     (Range{std::int16_t(first * 100), std::int16_t(last * 100)}));
        }
    }
    // An empty span, a span that starts past the last bin and a channel that does not exist must
    // each give a default Range.
    QCOMPARE(peaks.range(0, 10, 10), Range{});
    QCOMPARE(peaks.range(0, 40, 50), Range{});
    QCOMPARE(peaks.range(2, 0, 40), Range{});
}

void TestWavePeaks::shortFilesGetSmallerBins_data() {
    QTest::addColumn<qulonglong>("frames");
    QTest::addColumn<int>("framesPerBin");

    QTest::newRow("3 hours") << qulonglong(3ull * 3600 * 44100) << 256;
    QTest::newRow("1 minute") << qulonglong(60 * 44100) << 256;
    // 882000 frames make 13782 bins of 64, where bins of 256 would leave 3446.
    QTest::newRow("20 seconds") << qulonglong(20 * 44100) << 64;
    QTest::newRow("1 second") << qulonglong(44100) << 32;
    QTest::newRow("unknown") << qulonglong(0) << 32;
}

void TestWavePeaks::shortFilesGetSmallerBins() {
    QFETCH(qulonglong, frames);
    QFETCH(int, framesPerBin);
    QCOMPARE(WavePeakGenerator::framesPerBinFor(frames), framesPerBin);
}

void TestWavePeaks::generatorRefusesWhatItCannotHold() {
    WavePeakGenerator gen;
    QVERIFY(!gen.init({44100, 0}, 1000));
    QVERIFY(!gen.init({44100, 65}, 1000));
    // The constructor takes a size of 100 and init() refuses it, after which process() must fail
    // too. The two samples are one full stereo frame, so the buffer matches the count passed.
    WavePeakGenerator odd(100);
    QVERIFY(!odd.init({44100, 2}, 1000));
    const std::int16_t s[2] = {1, 2};
    QVERIFY(!odd.process(s, 1));
}

// No application object is created, as these tests need neither an event loop nor a display.
QTEST_APPLESS_MAIN(TestWavePeaks)
#include "test_wave_peaks.moc"
