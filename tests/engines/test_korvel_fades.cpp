// Fades written into a ringtone: a steady tone cut with fades is decoded by the ffmpeg command, and its
// level in 50-ms windows follows the fade curve; a ringtone with no fades is byte for byte the one made
// without asking for any.
#include "fade_curve.h"
#include "korvel_test_support.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace korveltest;
using quavix::engines::FadeCurve;

namespace {

constexpr int Rate = 48000;
constexpr int Window = Rate / 20; // 50 ms
constexpr int CutStart = 2;

// RMS of samples [from, from + count) of a channel.
double rms(const QVector<double> &x, qsizetype from, qsizetype count) {
    double sum = 0;
    for (qsizetype i = from; i < from + count; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

double dB(double ratio) {
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

} // namespace

class TestKorvelFades : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void levelFollowsTheCurve_data();
    void levelFollowsTheCurve();
    void noFadesIsTheRingtoneOfToday();
    void negativeLengthsAreRefused();

  private:
    QString make(const QString &name, int lengthSec, qint64 fadeIn, qint64 fadeOut, bool setFades = true);
    QTemporaryDir m_dir;
    QString m_tone;
};

void TestKorvelFades::initTestCase() {
    QVERIFY(m_dir.isValid());
    // A steady 1-kHz tone, -12 dBFS, in a 48-kHz stereo WAV: the ringtone's rate, so no resampling.
    m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=30", "-af",
                    "volume=0.5", "-ac", "2", "-c:a", "pcm_s16le", m_tone}));
}

QString TestKorvelFades::make(const QString &name, int lengthSec, qint64 fadeIn, qint64 fadeOut,
                              bool setFades) {
    const QString out = m_dir.filePath(name);
    Job job;
    if (!job.setInput(m_tone))
        return {};
    job.prepareRingtone(out, CutStart, lengthSec);
    if (setFades && AV_SetFades(job.handle(), fadeIn, fadeOut) != 1)
        return {};
    return job.convert() ? out : QString();
}

void TestKorvelFades::levelFollowsTheCurve_data() {
    QTest::addColumn<int>("lengthSec");
    QTest::addColumn<double>("fadeInSec");
    QTest::addColumn<double>("fadeOutSec");
    QTest::newRow("0.5 s each") << 20 << 0.5 << 0.5;
    QTest::newRow("2 s each") << 20 << 2.0 << 2.0;
    QTest::newRow("10 s in, none out") << 20 << 10.0 << 0.0;
    QTest::newRow("none in, 10 s out") << 20 << 0.0 << 10.0;
    QTest::newRow("10 s each fill 20 s") << 20 << 10.0 << 10.0;
    QTest::newRow("3 s and 7 s fill 10 s") << 10 << 3.0 << 7.0;
}

void TestKorvelFades::levelFollowsTheCurve() {
    QFETCH(int, lengthSec);
    QFETCH(double, fadeInSec);
    QFETCH(double, fadeOutSec);
    const qint64 in = std::llround(fadeInSec * Rate);
    const qint64 out = std::llround(fadeOutSec * Rate);
    const QString plain = make(QStringLiteral("plain%1.m4r").arg(lengthSec), lengthSec, 0, 0);
    const QString faded = make(QStringLiteral("faded.m4r"), lengthSec, in, out);
    QVERIFY(!plain.isEmpty() && !faded.isEmpty());
    const QVector<double> reference = leftChannel(decodeS16(plain, 2, Rate));
    const QVector<double> measured = leftChannel(decodeS16(faded, 2, Rate));
    const qint64 length = qint64{lengthSec} * Rate;
    // The decoder may give the last AAC frame's padding after the ringtone's last sample.
    QVERIFY(measured.size() >= length && measured.size() < length + 2048);
    QVERIFY(reference.size() >= length);

    // The level in each window against the unfaded ringtone's in the same window, scaled by the curve.
    // Windows more than 40 dB down are left out: there the codec's own noise is what is measured.
    const FadeCurve curve(length, in, out);
    double worst = 0;
    QStringList table;
    for (qint64 w = 0; w + Window <= length; w += Window) {
        double sum = 0;
        for (qint64 i = w; i < w + Window; ++i)
            sum += curve.gain(i) * curve.gain(i);
        const double expectedDb = dB(std::sqrt(sum / Window));
        const double measuredDb = dB(rms(measured, w, Window) / rms(reference, w, Window));
        if (w % (Rate / 2) == 0 && (curve.gain(w) < 1.0 || curve.gain(w + Window - 1) < 1.0))
            table << QStringLiteral("%1 s: expected %2 dB, measured %3 dB")
                         .arg(double(w) / Rate, 0, 'f', 2)
                         .arg(expectedDb, 0, 'f', 2)
                         .arg(measuredDb, 0, 'f', 2);
        if (expectedDb < -40.0)
            continue;
        worst = std::max(worst, std::abs(measuredDb - expectedDb));
        QVERIFY2(std::abs(measuredDb - expectedDb) <= 1.0,
                 qPrintable(QStringLiteral("window at %1 s: expected %2 dB, measured %3 dB")
                                .arg(double(w) / Rate)
                                .arg(expectedDb)
                                .arg(measuredDb)));
    }
    qInfo().noquote() << table.join(u'\n');
    qInfo("worst window: %.3f dB off the curve", worst);

    // From silence: the first 10 ms are below -40 dBFS with a fade-in; to silence at the end likewise.
    const double fullScale = 32768.0;
    if (in > 0)
        QVERIFY2(dB(rms(measured, 0, Rate / 100) / fullScale) < -40.0,
                 qPrintable(QString::number(dB(rms(measured, 0, Rate / 100) / fullScale))));
    if (out > 0)
        QVERIFY(dB(rms(measured, length - Rate / 100, Rate / 100) / fullScale) < -40.0);
    // The part between the fades keeps its samples exactly.
    const qint64 middle = in + (length - in - out) / 2;
    if (length - in - out > Rate)
        QVERIFY(std::abs(dB(rms(measured, middle, Window) / rms(reference, middle, Window))) < 0.1);
}

void TestKorvelFades::noFadesIsTheRingtoneOfToday() {
    const QString without = make(QStringLiteral("without.m4r"), 20, 0, 0, false);
    const QString zero = make(QStringLiteral("zero.m4r"), 20, 0, 0, true);
    QVERIFY(!without.isEmpty() && !zero.isEmpty());
    QFile a(without), b(zero);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QVERIFY(a.readAll() == b.readAll());
}

void TestKorvelFades::negativeLengthsAreRefused() {
    Job job;
    QCOMPARE(AV_SetFades(job.handle(), -1, 0), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
    QCOMPARE(AV_SetFades(job.handle(), 0, -1), 0);
    QCOMPARE(AV_SetFades(job.handle(), 48000, 48000), 1);
    QCOMPARE(AV_SetFades(0, 0, 0), 0);
}

QTEST_GUILESS_MAIN(TestKorvelFades)
#include "test_korvel_fades.moc"
