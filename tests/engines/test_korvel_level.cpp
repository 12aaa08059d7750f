// The ringtone's level: the library's loudness readings against the ffmpeg command's ebur128 filter on
// generated signals, levelled ringtones decoded and measured by the ffmpeg command, the refusal to
// raise silence, and "as recorded" leaving the ringtone as it was.
#include "korvel_test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace korveltest;

namespace {

struct Reading {
    double lufs = std::numeric_limits<double>::quiet_NaN();
    double truePeakDb = std::numeric_limits<double>::quiet_NaN();
};

// The ffmpeg command's reading of a file: integrated loudness and true peak (its summary's "I:" and
// "Peak:" lines), over the whole file.
Reading ffmpegReading(const QString &path) {
    const ToolResult r = runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-nostats", "-i", path, "-af",
                                                            "ebur128=peak=true", "-f", "null", "-"});
    Reading reading;
    const QString text = QString::fromUtf8(r.err);
    const qsizetype summary = text.lastIndexOf(QStringLiteral("Summary:"));
    const QString tail = text.mid(summary);
    const auto i = QRegularExpression(QStringLiteral(R"(I:\s+(-?[\d.]+|-inf) LUFS)")).match(tail);
    const auto p = QRegularExpression(QStringLiteral(R"(Peak:\s+(-?[\d.]+|-inf) dBFS)")).match(tail);
    if (i.hasMatch())
        reading.lufs = i.captured(1).toDouble();
    if (p.hasMatch())
        reading.truePeakDb = p.captured(1).toDouble();
    return reading;
}

// The library's reading of a whole file of `seconds`, as a cut from its start.
Reading libraryReading(const QString &path, double seconds) {
    Job job;
    Reading reading;
    if (!job.setInput(path))
        return reading;
    AV_SetCutSamples(job.handle(), 0, static_cast<int64_t>(seconds * 48000));
    if (AV_MeasureLoudness(job.handle(), &reading.lufs, &reading.truePeakDb) == 0)
        return {};
    return reading;
}

QByteArray bytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestKorvelLevel : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void calibration_data();
    void calibration();
    void levelledRingtone_data();
    void levelledRingtone();
    void asRecordedIsTodaysRingtone();
    void silenceIsRefused_data();
    void silenceIsRefused();
    void settingsAreChecked();

  private:
    QString make(const QString &name, const QStringList &inputAndFilters);
    QTemporaryDir m_dir;
};

QString TestKorvelLevel::make(const QString &name, const QStringList &inputAndFilters) {
    const QString path = m_dir.filePath(name);
    if (!ffmpeg(inputAndFilters + QStringList{"-c:a", "pcm_f32le", path}))
        return {};
    return path;
}

void TestKorvelLevel::calibration_data() {
    QTest::addColumn<QString>("source");    // an aevalsrc expression per channel, 48 kHz
    QTest::addColumn<double>("lufs");       // what it reads, NaN: only compared with ffmpeg
    QTest::addColumn<double>("truePeakDb"); // the same for the true peak
    // False where the ffmpeg filter's true peak is off the signal's own: at a quarter of the sample
    // rate its resampler reads 0.6 dB above the -6.02 dBTP the sine has.
    QTest::addColumn<bool>("peakAsFfmpeg");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A 1-kHz sine at -23 dBFS (and -33) in both channels reads -23 (-33) LUFS.
    QTest::newRow("1 kHz at -23 dBFS")
        << "0.0707946*sin(2*PI*1000*t)|0.0707946*sin(2*PI*1000*t)" << -23.0 << -23.0 << true;
    QTest::newRow("1 kHz at -33 dBFS")
        << "0.0223872*sin(2*PI*1000*t)|0.0223872*sin(2*PI*1000*t)" << -33.0 << -33.0 << true;
    // Left channel alone: 3 dB less than both.
    QTest::newRow("1 kHz at -20 dBFS left only") << "0.1*sin(2*PI*1000*t)|0" << -23.0 << -20.0 << true;
    // A quarter of the sample rate at 45 degrees: its samples are 3 dB below the peaks between them,
    // which only a true-peak meter sees (-6 dBTP).
    QTest::newRow("fs/4 at 45 degrees, 0.5")
        << "0.5*sin(2*PI*12000*t+PI/4)|0.5*sin(2*PI*12000*t+PI/4)" << nan << -6.02 << false;
    // Alternating levels: the relative gate leaves the quiet part out.
    QTest::newRow("-36/-23 dBFS, 10 s each") << "if(lt(t\\,10)\\,0.0158489\\,0.0707946)*sin(2*PI*1000*t)|if("
                                                "lt(t\\,10)\\,0.0158489\\,0.0707946)*sin(2*PI*1000*t)"
                                             << -23.0 << -23.0 << true;
}

void TestKorvelLevel::calibration() {
    QFETCH(QString, source);
    QFETCH(double, lufs);
    QFETCH(double, truePeakDb);
    QFETCH(bool, peakAsFfmpeg);
    const QString path = make(QStringLiteral("cal.wav"),
                              {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1:s=48000:d=20").arg(source)});
    QVERIFY(!path.isEmpty());
    const Reading ours = libraryReading(path, 20);
    const Reading theirs = ffmpegReading(path);
    QVERIFY2(std::isfinite(ours.lufs) && std::isfinite(theirs.lufs), qPrintable(source));
    QVERIFY2(std::abs(ours.lufs - theirs.lufs) <= 0.1,
             qPrintable(QStringLiteral("library %1 LUFS, ffmpeg %2").arg(ours.lufs).arg(theirs.lufs)));
    QVERIFY2(
        !peakAsFfmpeg || std::abs(ours.truePeakDb - theirs.truePeakDb) <= 0.2,
        qPrintable(QStringLiteral("library %1 dBTP, ffmpeg %2").arg(ours.truePeakDb).arg(theirs.truePeakDb)));
    if (!std::isnan(lufs))
        QVERIFY2(std::abs(ours.lufs - lufs) <= 0.1, qPrintable(QString::number(ours.lufs)));
    if (!std::isnan(truePeakDb))
        QVERIFY2(std::abs(ours.truePeakDb - truePeakDb) <= 0.2, qPrintable(QString::number(ours.truePeakDb)));
}

void TestKorvelLevel::levelledRingtone_data() {
    QTest::addColumn<QStringList>("input"); // ffmpeg input and filters making a 30-s source
    QTest::addColumn<int>("startSec");
    QTest::addColumn<int>("lengthSec");
    // How far from the "Loud" target (-10) the ringtone may measure: speech-like bursts have a high
    // crest, and three encodes at most leave the limiter short of the target by more than a decibel.
    QTest::addColumn<double>("loudTolerance");
    const QString noise = QStringLiteral("anoisesrc=d=30:c=pink:seed=3:a=0.5,lowpass=8000");
    // Quiet: about -30 LUFS, with clicks near full scale every second.
    QTest::newRow("quiet with peaks") << QStringList{"-f",
                                                     "lavfi",
                                                     "-i",
                                                     noise,
                                                     "-f",
                                                     "lavfi",
                                                     "-i",
                                                     "aevalsrc=0.95*lt(mod(t\\,1)\\,0.0005):s=48000:d=30",
                                                     "-filter_complex",
                                                     "[0]volume=-8dB[a];[a][1]amix=normalize=0",
                                                     "-ac",
                                                     "2"}
                                      << 2 << 20 << 1.0;
    QTest::newRow("loud and clipped")
        << QStringList{"-f",  "lavfi", "-i", noise, "-af", "volume=18dB,alimiter=limit=1:level=0,volume=3dB",
                       "-ac", "2"}
        << 2 << 20 << 1.0;
    // Speech-like: bursts of band-limited noise, four a second, with pauses.
    QTest::newRow("speech-like")
        << QStringList{"-f",  "lavfi",
                       "-i",  noise,
                       "-af", "highpass=200,lowpass=4000,volume='1.5*gt(sin(2*PI*4*t)\\,0.2)':eval=frame",
                       "-ac", "2"}
        << 0 << 20 << 1.5;
    QTest::newRow("long silence inside")
        << QStringList{"-f",  "lavfi", "-i",
                       noise, "-af",   "volume='if(between(t\\,6\\,16)\\,0\\,0.3)':eval=frame",
                       "-ac", "2"}
        << 2 << 20 << 1.0;
    QTest::newRow("mono") << QStringList{"-f", "lavfi", "-i", noise, "-af", "volume=-10dB", "-ac", "1"} << 2
                          << 20 << 1.0;
    QTest::newRow("one second") << QStringList{"-f", "lavfi", "-i", noise, "-af", "volume=-6dB", "-ac", "2"}
                                << 5 << 1 << 1.0;
}

void TestKorvelLevel::levelledRingtone() {
    QFETCH(QStringList, input);
    QFETCH(int, startSec);
    QFETCH(int, lengthSec);
    QFETCH(double, loudTolerance);
    const QString source = m_dir.filePath(QStringLiteral("source.wav"));
    QVERIFY(ffmpeg(input + QStringList{"-t", "30", "-c:a", "pcm_s16le", source}));
    for (const double target : {-14.0, -10.0}) {
        const QString out = m_dir.filePath(QStringLiteral("levelled.m4r"));
        Job job;
        QVERIFY(job.setInput(source));
        job.prepareRingtone(out, startSec, lengthSec);
        QVERIFY(AV_SetTargetLoudness(job.handle(), 1, target) != 0);
        QVERIFY2(job.convert(), qPrintable(QString::number(job.lastError())));
        KorvelLevelReport report;
        QVERIFY(AV_GetLevelReport(job.handle(), &report) != 0);

        const QJsonArray streams = streamsOf(probe(out));
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams[0].toObject()[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
        QVERIFY(std::abs(durationOf(probe(out)) - lengthSec) < 0.05);

        const Reading decoded = ffmpegReading(out);
        const QString said =
            QStringLiteral("target %1: decoded %2 LUFS %3 dBTP; gain %4 dB, limiter %5 dB, %6 encodes")
                .arg(target)
                .arg(decoded.lufs)
                .arg(decoded.truePeakDb)
                .arg(report.GainDb)
                .arg(report.LimitedDb)
                .arg(report.Encodes);
        qInfo("%s", qPrintable(said));
        // Within 0.5 LU at -14; at -10 the limiter takes several decibels from dense sources.
        QVERIFY2(std::abs(decoded.lufs - target) <= (target > -12 ? loudTolerance : 0.5), qPrintable(said));
        QVERIFY2(decoded.truePeakDb <= -1.0 + 0.05, qPrintable(said));
        // The library's own reading of the decoded file agrees with the command's.
        QVERIFY2(std::abs(report.OutputLufs - decoded.lufs) <= 0.1, qPrintable(said));
    }
}

void TestKorvelLevel::asRecordedIsTodaysRingtone() {
    const QString source = m_dir.filePath(QStringLiteral("plain.wav"));
    QVERIFY(ffmpeg(noiseInput(12) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", source}));
    const QString today = m_dir.filePath(QStringLiteral("today.m4r"));
    QVERIFY(convertRingtone(source, today, 1, 8));
    const QString asRecorded = m_dir.filePath(QStringLiteral("as-recorded.m4r"));
    Job job;
    QVERIFY(job.setInput(source));
    job.prepareRingtone(asRecorded, 1, 8);
    // A level asked for and then taken back leaves nothing behind.
    QVERIFY(AV_SetTargetLoudness(job.handle(), 1, -14.0) != 0);
    QVERIFY(AV_SetTargetLoudness(job.handle(), 0, 0.0) != 0);
    QVERIFY(job.convert());
    QCOMPARE(bytes(asRecorded), bytes(today));
    KorvelLevelReport report;
    QCOMPARE(AV_GetLevelReport(job.handle(), &report), 0);
}

void TestKorvelLevel::silenceIsRefused_data() {
    QTest::addColumn<QStringList>("input");
    QTest::newRow("digital silence") << QStringList{"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo",
                                                    "-t", "10"};
    // About -65 LUFS: the -14 target would need some 50 dB.
    QTest::newRow("near silence") << QStringList{"-f",  "lavfi", "-i", "anoisesrc=d=10:c=pink:a=0.0005",
                                                 "-ac", "2"};
}

void TestKorvelLevel::silenceIsRefused() {
    QFETCH(QStringList, input);
    const QString source = m_dir.filePath(QStringLiteral("silent.wav"));
    QVERIFY(ffmpeg(input + QStringList{"-c:a", "pcm_s16le", source}));
    const QString out = m_dir.filePath(QStringLiteral("silent.m4r"));
    Job job;
    QVERIFY(job.setInput(source));
    job.prepareRingtone(out, 1, 5);
    QVERIFY(AV_SetTargetLoudness(job.handle(), 1, -14.0) != 0);
    QVERIFY(!job.convert());
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_TOO_QUIET));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(QDir(m_dir.path())
                 .entryList({QStringLiteral(KORVEL_PART_PREFIX "*")}, QDir::Hidden | QDir::Files)
                 .size(),
             0);
}

void TestKorvelLevel::settingsAreChecked() {
    Job job;
    QCOMPARE(AV_SetTargetLoudness(job.handle(), 1, 3.0), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
    QCOMPARE(AV_SetTargetLoudness(job.handle(), 1, std::numeric_limits<double>::quiet_NaN()), 0);
    double lufs = 0;
    double peak = 0;
    QCOMPARE(AV_MeasureLoudness(job.handle(), &lufs, &peak), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_NO_INPUT));
    // A whole source (no cut) is neither measured nor levelled.
    const QString source = m_dir.filePath(QStringLiteral("short.wav"));
    QVERIFY(ffmpeg(noiseInput(3) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", source}));
    QVERIFY(job.setInput(source));
    QCOMPARE(AV_MeasureLoudness(job.handle(), &lufs, &peak), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
}

QTEST_GUILESS_MAIN(TestKorvelLevel)
#include "test_korvel_level.moc"
