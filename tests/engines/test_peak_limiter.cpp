// The limiter alone: its output never passes the ceiling, its gain never steps by more than one
// attack's share from one frame to the next, its result does not depend on how the frames come in
// blocks, and below the ceiling it is only the fixed gain.
#include "level_limiter.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

using quavix::engines::LevelSettings;
using quavix::engines::PeakLimiter;

namespace {

constexpr int Rate = 48000;
using Planes = std::vector<std::vector<float>>;

// Two channels of noise with bursts of 10 dB and single full-scale spikes.
Planes signal(int frames) {
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    Planes planes(2, std::vector<float>(static_cast<size_t>(frames)));
    for (int i = 0; i < frames; ++i) {
        const float burst = (i / 4800) % 3 == 1 ? 3.16f : 1.0f;
        for (auto &plane : planes)
            plane[static_cast<size_t>(i)] = noise(random) * burst;
        if (i % 7919 == 0)
            planes[0][static_cast<size_t>(i)] = 1.0f;
    }
    return planes;
}

Planes limit(const Planes &in, const LevelSettings &settings, int block,
             std::vector<float> *gains = nullptr) {
    PeakLimiter limiter(2, Rate, settings);
    limiter.recordGains(gains != nullptr);
    Planes out(2);
    const float *planes[2] = {in[0].data(), in[1].data()};
    const int frames = static_cast<int>(in[0].size());
    for (int at = 0; at < frames; at += block)
        limiter.process(planes, at, std::min(block, frames - at), out);
    limiter.finish(out);
    if (gains)
        *gains = limiter.recordedGains();
    return out;
}

} // namespace

class TestPeakLimiter : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void holdsTheCeilingWithoutSteps_data();
    void holdsTheCeilingWithoutSteps();
    void blocksDoNotMatter();
    void belowTheCeilingOnlyTheGain();
};

void TestPeakLimiter::holdsTheCeilingWithoutSteps_data() {
    QTest::addColumn<double>("gainDb");
    QTest::addColumn<double>("ceilingDb");
    QTest::newRow("+12 dB into -1.5") << 12.0 << -1.5;
    QTest::newRow("+24 dB into -3") << 24.0 << -3.0;
    QTest::newRow("0 dB into -1.5") << 0.0 << -1.5;
}

void TestPeakLimiter::holdsTheCeilingWithoutSteps() {
    QFETCH(double, gainDb);
    QFETCH(double, ceilingDb);
    const Planes in = signal(Rate * 3);
    LevelSettings settings;
    settings.gainDb = gainDb;
    settings.ceilingDb = ceilingDb;
    std::vector<float> gains;
    const Planes out = limit(in, settings, 1000, &gains);
    QCOMPARE(out[0].size(), in[0].size());
    QCOMPARE(gains.size(), in[0].size());
    const double ceiling = std::pow(10.0, ceilingDb / 20.0) * (1.0 + 1e-6);
    double highest = 0.0;
    for (const auto &plane : out)
        for (const float v : plane)
            highest = std::max(highest, static_cast<double>(std::fabs(v)));
    QVERIFY2(highest <= ceiling, qPrintable(QString::number(highest)));
    // The gain moves at most 1/L a frame (L: the attack in frames), so it never steps.
    const double bound = 1.0 / PeakLimiter(2, Rate, settings).lookAhead() + 1e-6;
    double largest = 0.0;
    for (size_t i = 1; i < gains.size(); ++i)
        largest = std::max(largest, static_cast<double>(std::fabs(gains[i] - gains[i - 1])));
    QVERIFY2(largest <= bound, qPrintable(QStringLiteral("%1 > %2").arg(largest).arg(bound)));
    if (gainDb >= 12.0)
        QVERIFY(*std::min_element(gains.begin(), gains.end()) < 0.5); // it did limit
}

void TestPeakLimiter::blocksDoNotMatter() {
    const Planes in = signal(Rate);
    LevelSettings settings;
    settings.gainDb = 15.0;
    const Planes whole = limit(in, settings, Rate);
    QVERIFY(limit(in, settings, 1) == whole);
    QVERIFY(limit(in, settings, 333) == whole);
}

void TestPeakLimiter::belowTheCeilingOnlyTheGain() {
    Planes in(2, std::vector<float>(4800));
    for (size_t i = 0; i < in[0].size(); ++i)
        in[0][i] = in[1][i] = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    LevelSettings settings;
    settings.gainDb = 6.0;
    const Planes out = limit(in, settings, 100);
    const double gain = std::pow(10.0, 6.0 / 20.0);
    for (size_t i = 0; i < in[0].size(); ++i)
        QCOMPARE(out[0][i], static_cast<float>(in[0][i] * gain));
}

QTEST_GUILESS_MAIN(TestPeakLimiter)
#include "test_peak_limiter.moc"
