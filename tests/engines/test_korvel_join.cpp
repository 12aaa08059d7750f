// A ringtone encoded by two encoders at once, joined into one stream: the join cannot be told from the
// encoder's own error, and the file is the one-encoder file in every field a player reads, with the
// same frames up to the join. Each source is converted twice, with two encoders and with one, and both
// are decoded by the ffmpeg command and compared with the source.
#include "korvel_test_support.h"
#include "ringtone_join.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <thread>

using namespace korveltest;
namespace korvel = quavix::korvel;

namespace {

constexpr int Rate = 48000;
constexpr int CutStart = 2;
constexpr int CutLength = 20;
constexpr qsizetype Around = 2048; // samples either side of the join that are judged
constexpr qsizetype Window = 4096; // the windows of the file the join is judged against

// Both channels, interleaved, decoded by the ffmpeg command.
QVector<double> decoded(const QString &path, qsizetype skipFrames = 0) {
    const QVector<qint16> s16 = decodeS16(path, 2, Rate);
    QVector<double> out;
    out.reserve(s16.size());
    for (qsizetype i = 2 * skipFrames; i < s16.size(); ++i)
        out.append(s16[i]);
    return out;
}

// Signal and error energy of `coded` against `source` over frames [from, to).
struct Energy {
    double signal = 0;
    double error = 0;
    [[nodiscard]] double snr() const {
        if (error <= 0)
            return signal > 0 ? 200 : 0;
        return signal > 0 ? 10 * std::log10(signal / error) : -200;
    }
};
Energy energy(const QVector<double> &source, const QVector<double> &coded, qsizetype from, qsizetype to) {
    Energy e;
    for (qsizetype i = 2 * from; i < 2 * to && i < source.size() && i < coded.size(); ++i) {
        e.signal += source[i] * source[i];
        const double d = coded[i] - source[i];
        e.error += d * d;
    }
    return e;
}

// The largest step from one sample to the next, either channel, over frames [from, to).
double largestStep(const QVector<double> &x, qsizetype from, qsizetype to) {
    double step = 0;
    for (qsizetype i = 2 * from; i + 2 < 2 * to && i + 2 < x.size(); ++i)
        step = std::max(step, std::abs(x[i + 2] - x[i]));
    return step;
}

// ffprobe's view of a file: every stream and format field (less the sizes and bit rates the frames'
// sizes make) and every packet's timing and side data, one per line; the packets' data hashes apart.
struct Probed {
    QStringList fields;
    QStringList packets;
    QStringList hashes;
};
Probed probeAll(const QString &path) {
    Probed p;
    const ToolResult s = runTool(
        "ffprobe", {"-v", "error", "-show_streams", "-show_format", "-show_data", "-of", "flat", path});
    static const QRegularExpression varies("(filename|size|bit_rate|probe_score)=");
    for (const QString &line : QString::fromUtf8(s.out).split('\n', Qt::SkipEmptyParts)) {
        if (!varies.match(line).hasMatch())
            p.fields << line;
    }
    const ToolResult k = runTool(
        "ffprobe", {"-v", "error", "-show_packets", "-show_data_hash", "MD5", "-of", "compact", path});
    static const QRegularExpression sizes("\\|(size|pos)=[0-9]+");
    static const QRegularExpression hash("\\|data_hash=(\\S+)");
    for (QString line : QString::fromUtf8(k.out).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = hash.match(line);
        p.hashes << (m.hasMatch() ? m.captured(1) : QString());
        line.remove(hash).remove(sizes);
        p.packets << line;
    }
    return p;
}

} // namespace

class TestKorvelJoin : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void joinCannotBeToldApart_data();
    void joinCannotBeToldApart();
    void shortCutsUseOneEncoder();
    void progressRisesAndCloseStopsBothHalves();

  private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool convert(const QString &source, const QString &output, bool halves, int length = CutLength);

    QTemporaryDir m_dir;
    double m_joinSeconds = 0; // where a cut of CutLength is meant to be joined, in the source
};

bool TestKorvelJoin::convert(const QString &source, const QString &output, bool halves, int length) {
    quavix::korvel::setEncodeInHalves(halves);
    QFile::remove(output);
    const bool ok = convertRingtone(source, output, CutStart, length);
    quavix::korvel::setEncodeInHalves(true);
    return ok;
}

void TestKorvelJoin::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QStringList out{"-ac", "2", "-ar", QString::number(Rate), "-c:a", "flac"};
    const QString seconds = QString::number(CutStart + CutLength + 2);
    // A steady tone first: it also tells where a cut of this length is meant to be joined.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "sine=f=440:r=48000:d=" + seconds, "-af", "volume=0.5"} +
                   out + QStringList{path("tone.flac")}));
    QVERIFY(convert(path("tone.flac"), path("probe.m4r"), true));
    const korvel::RingtoneJoin join = korvel::lastRingtoneJoin();
    QVERIFY(join.nominal > 0);
    m_joinSeconds = CutStart + double(join.nominal) / Rate;
    const QString at = QString::number(m_joinSeconds, 'f', 6);

    // Music: drums (noise struck like notes), a bass line and a held chord.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "anoisesrc=c=pink:seed=3:a=0.6:d=" + seconds, "-f",
                               "lavfi", "-i", "aevalsrc=exprs=exp(-25*mod(t\\,0.46)):s=48000:d=" + seconds,
                               "-f", "lavfi", "-i",
                               "aevalsrc=exprs=0.25*sin(2*PI*(55+27.5*floor(mod(t\\,3.7)))*t)+0.08*sin(2*PI*"
                               "440*t)+0.06*sin(2*PI*554.4*t)+0.06*sin(2*PI*659.3*t):s=48000:d=" +
                                   seconds,
                               "-filter_complex", "[0][1]amultiply[d];[d][2]amix=inputs=2:normalize=0"} +
                   out + QStringList{path("music.flac")}));
    // Speech, spoken by a synthesizer, again and again.
    const QString text =
        "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore. "
        "How much wood would a woodchuck chuck if a woodchuck could chuck wood? ";
    const ToolResult spoken =
        runTool("espeak-ng", {"-s", "160", "-w", path("speech.wav"), text + text + text});
    QCOMPARE(spoken.exitCode, 0);
    QVERIFY(ffmpeg(QStringList{"-stream_loop", "-1", "-i", path("speech.wav"), "-t", seconds} + out +
                   QStringList{path("speech.flac")}));
    // Quiet noise, and a loud burst of noise from the join on for a fifth of a second.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i",
                               "anoisesrc=c=white:seed=9:a=0.8:d=" + seconds + ",volume='if(between(t\\," +
                                   at + "\\," + at + "+0.2)\\,1\\,0.01)':eval=frame"} +
                   out + QStringList{path("burst.flac")}));
    // Silence, then a loud drum hit right at the join, ringing out.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i",
                               "aevalsrc=exprs=if(gte(t\\," + at + ")\\,0.9*exp(-6*(t-" + at +
                                   "))*sin(2*PI*70*(t-" + at + "))+0.5*exp(-40*(t-" + at +
                                   "))*(random(0)*2-1)\\,0)" + ":s=48000:d=" + seconds} +
                   out + QStringList{path("hit.flac")}));
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", seconds} + out +
                   QStringList{path("silence.flac")}));
}

void TestKorvelJoin::cleanupTestCase() {
    quavix::korvel::setEncodeInHalves(true);
}

void TestKorvelJoin::joinCannotBeToldApart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mustJoin"); // false: the library may also find no join and use one encoder
    QTest::newRow("music") << "music" << true;
    QTest::newRow("speech") << "speech" << true;
    QTest::newRow("noise burst at the join") << "burst" << true;
    QTest::newRow("silence into a loud hit at the join") << "hit" << true;
    QTest::newRow("silence") << "silence" << true;
    // On a steady tone the second encoder's bit allocation takes about as long to settle as the join is
    // looked for.
    QTest::newRow("steady tone") << "tone" << false;
}

void TestKorvelJoin::joinCannotBeToldApart() {
    QFETCH(QString, name);
    QFETCH(bool, mustJoin);
    const QString joined = path(name + ".joined.m4r");
    const QString single = path(name + ".single.m4r");
    QVERIFY(convert(path(name + ".flac"), joined, true));
    const korvel::RingtoneJoin join = korvel::lastRingtoneJoin();
    QVERIFY(convert(path(name + ".flac"), single, false));
    const bool joins = join.actual >= 0;
    if (mustJoin)
        QVERIFY(joins);

    // Every field and every packet's timing (priming, length, end padding) are the one encoder's.
    const Probed a = probeAll(joined);
    const Probed b = probeAll(single);
    QCOMPARE(a.fields, b.fields);
    QCOMPARE(a.packets, b.packets);
    // The priming frame, the cut's frames and one more that holds the end of the last one's window.
    QCOMPARE(a.packets.size(), (qsizetype(CutLength) * Rate + 1023) / 1024 + 2);
    if (!joins) {
        QCOMPARE(a.hashes, b.hashes);
        return;
    }
    // Packet k decodes to the samples from (k - 1) * 1024 on: the frames up to the join are the one
    // encoder's, byte for byte, and the join is where the two encoders' frames part.
    const qsizetype firstOfSecond = join.actual / 1024 + 1;
    QVERIFY(join.actual % 1024 == 0 && join.actual >= join.nominal);
    QCOMPARE(a.hashes.mid(0, firstOfSecond), b.hashes.mid(0, firstOfSecond));

    const QVector<double> source = decoded(path(name + ".flac"), qsizetype(CutStart) * Rate);
    const QVector<double> x = decoded(joined);
    const QVector<double> y = decoded(single);
    const qsizetype frames = qsizetype(CutLength) * Rate;
    // (The command decodes whole frames: the cut and the last frame's padding.)
    QCOMPARE(x.size(), y.size());
    QVERIFY(x.size() >= 2 * frames && x.size() < 2 * (frames + 1024));

    const qsizetype j = join.actual;
    const Energy atJoin = energy(source, x, j - Around, j + Around);
    const Energy singleAtJoin = energy(source, y, j - Around, j + Around);
    // The same encoder's error elsewhere: every window of the file away from the join and its ends.
    QVector<double> snrs;
    double largestError = 0;
    for (qsizetype w = Window; w + Window <= frames - Window; w += Window) {
        if (w + Window > j - Around && w < j + Around)
            continue;
        const Energy e = energy(source, x, w, w + Window);
        largestError = std::max(largestError, e.error);
        if (e.signal > 0)
            snrs.append(e.snr());
    }
    std::sort(snrs.begin(), snrs.end());
    const double tenth = snrs.isEmpty() ? 0 : snrs[snrs.size() / 10];
    const double median = snrs.isEmpty() ? 0 : snrs[snrs.size() / 2];
    const double sourceStep = largestStep(source, j - Around, j + Around);
    const double joinedStep = largestStep(x, j - Around, j + Around);
    const double singleStep = largestStep(y, j - Around, j + Around);
    qInfo("%s: join at %lld (meant %lld); SNR around the join %.2f dB joined, %.2f dB one encoder; "
          "elsewhere median %.2f dB, tenth percentile %.2f dB; largest step %.0f joined, %.0f one encoder, "
          "%.0f source",
          qPrintable(name), static_cast<long long>(j), static_cast<long long>(join.nominal), atJoin.snr(),
          singleAtJoin.snr(), median, tenth, joinedStep, singleStep, sourceStep);

    if (atJoin.signal > 0) {
        // The join is not among the file's worse-coded places. (Against one encoder at the same place
        // the figures differ by the coding noise: up to 2 dB either way where noise is coded as noise.)
        QVERIFY2(atJoin.snr() >= tenth, qPrintable(QString::number(atJoin.snr())));
    } else {
        QVERIFY(atJoin.error <= largestError);
    }
    // No click: no step at the join larger than the source's own there, give or take the coding noise
    // (a click from windows that do not fit each other is many times the source's step). Where the
    // source has an attack, one encoder's own overshoot there is the measure.
    QVERIFY2(joinedStep <= 1.05 * std::max(sourceStep, singleStep) + 1,
             qPrintable(QString::number(joinedStep)));
}

// A cut of a few seconds is not worth a second encoder's lead-in.
void TestKorvelJoin::shortCutsUseOneEncoder() {
    QVERIFY(convert(path("music.flac"), path("short.m4r"), true, 5));
    QCOMPARE(korvel::lastRingtoneJoin().nominal, -1);
}

// While both halves encode, progress rises without reaching 100; closing the job stops both and leaves
// no file behind.
void TestKorvelJoin::progressRisesAndCloseStopsBothHalves() {
    QDir().mkpath(path("closed"));
    const QString output = path("closed/ring.m4r");
    const int32_t h = AV_Open();
    QVERIFY(AV_SetInputpath(h, QFile::encodeName(path("music.flac")).constData()));
    AV_SetOutputFormatEx(h, KORVEL_FORMAT_M4R);
    AV_SetAudioAttr(h, audioAttr("mpeg4AAc", 2, 48000, 128000));
    AV_SetCutTime(h, CutStart, CutLength);
    AV_SetOutputPath(h, QFile::encodeName(output).constData());
    std::atomic<int32_t> result{-1};
    std::thread worker([&] { result = AV_Convert(h); });
    int seen = 0;
    bool fell = false;
    QElapsedTimer waited;
    waited.start();
    while (seen < 5 && result.load() < 0 && waited.elapsed() < 120000) {
        const int p = AV_GetProgress(h);
        fell = fell || p < seen;
        seen = std::max(seen, p);
        QThread::msleep(2);
    }
    QVERIFY2(seen >= 5 && seen < 100, qPrintable(QString::number(seen)));
    QVERIFY(!fell);
    AV_Close(h);
    worker.join();
    QCOMPARE(result.load(), 0);
    QCOMPARE(QDir(path("closed")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestKorvelJoin)
#include "test_korvel_join.moc"
