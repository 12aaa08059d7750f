// One cut becomes each ringtone target from each kind of source: the file each phone needs (read back by
// ffprobe), exactly the cut's samples from its first one on (lined up against the ffmpeg command's
// decode of the whole source), and the iPhone files byte for byte what the ringtone path writes.
#include "conversion/conversion_job.h"
#include "ringtone_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quavix;
using namespace ringtonechecks;

Q_DECLARE_METATYPE(quavix::RingtoneTarget)

namespace {

constexpr int Seconds = 20;
// A start between two whole seconds and a length of 8 s and a half: no packet boundary helps.
constexpr qint64 FirstSample = 5 * Rate + 12345;
constexpr qint64 CutSamples = 8 * Rate + Rate / 2;

struct Source {
    const char *name;
    QStringList encode; // ffmpeg arguments after the WAV input
};

QList<Source> sources() {
    return {
        {"song.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"video.mp4", {}}, // AAC beside a picture, made below
        {"song.flac", {"-c:a", "flac"}},
        {"song.opus", {"-c:a", "libopus", "-b:a", "128k"}},
    };
}

} // namespace

class TestRingtoneTargets : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanup() {
        for (const QString &name : QDir(out(QString())).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out(name));
    }
    void eachTargetFromEachSource_data();
    void eachTargetFromEachSource();

  private:
    QString src(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }
    QString out(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }
    bool make(RingtoneTarget target, const QString &source, const QString &output) {
        ConversionJob job;
        if (!job.setInput(source))
            return false;
        job.prepareTargetSamples(target, output, FirstSample, FirstSample + CutSamples,
                                 QStringLiteral("Für Elise – cut"));
        return job.run();
    }

    QTemporaryDir m_dir;
};

void TestRingtoneTargets::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("src"));
    QVERIFY(QDir(m_dir.path()).mkpath("out"));
    // Noise struck like notes, different in the two channels: it matches itself at one alignment only.
    const QString wav = m_dir.filePath("song.wav");
    QVERIFY(ffmpeg(QStringLiteral("-f lavfi -i anoisesrc=d=%1:c=white:seed=11:a=0.5,lowpass=5000 "
                                  "-f lavfi -i aevalsrc=exprs=exp(-30*mod(t\\,0.37)):d=%1:s=44100 "
                                  "-filter_complex [0][1]amultiply,aformat=channel_layouts=mono -ar 44100")
                       .arg(Seconds)
                       .split(' ') +
                   QStringList{wav}));
    for (const Source &s : sources()) {
        if (QLatin1String(s.name) == QLatin1String("video.mp4")) {
            QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i",
                                       QStringLiteral("testsrc=d=%1:s=64x48:r=10").arg(Seconds), "-i", wav,
                                       "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a",
                                       "160k", "-shortest", src(s.name)}));
        } else {
            QVERIFY(ffmpeg(QStringList{"-i", wav} + s.encode + QStringList{src(s.name)}));
        }
    }
}

void TestRingtoneTargets::eachTargetFromEachSource_data() {
    QTest::addColumn<RingtoneTarget>("target");
    QTest::addColumn<QString>("source");
    for (const RingtoneTarget target : AllRingtoneTargets) {
        for (const Source &s : sources())
            QTest::addRow("%s from %s", qPrintable(nameOf(target)), s.name)
                << target << QString::fromLatin1(s.name);
    }
}

void TestRingtoneTargets::eachTargetFromEachSource() {
    QFETCH(RingtoneTarget, target);
    QFETCH(QString, source);
    const QString output = out(QStringLiteral("tone.") + extensionOf(target));
    QVERIFY(make(target, src(source), output));
    QCOMPARE(QDir(out(QString())).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(output).fileName()});
    const double seconds = double(CutSamples) / Rate;

    if (isOggTarget(target)) {
        const QJsonObject probed = probe(output);
        QCOMPARE(formatOf(probed).value("format_name").toString(), QStringLiteral("ogg"));
        const QJsonArray streams = streamsOf(probed);
        QCOMPARE(streams.size(), 1);
        const QJsonObject a = streams[0].toObject();
        QCOMPARE(a.value("codec_name").toString(), QStringLiteral("vorbis"));
        QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("48000"));
        QCOMPARE(a.value("channels").toInt(), 2);
        QCOMPARE(a.value("bit_rate").toString(), QStringLiteral("160000"));
        // To the sample: the last page's granule position is the cut's length.
        QCOMPARE(a.value("time_base").toString(), QStringLiteral("1/48000"));
        QCOMPARE(a.value("duration_ts").toInteger(), CutSamples);
        const QJsonObject tags = a.value("tags").toObject();
        QCOMPARE(tags.value("ANDROID_LOOP").toString(), QStringLiteral("true"));
        QCOMPARE(tags.value("TITLE").toString(), QStringLiteral("Für Elise – cut"));
        QCOMPARE(decodeS16(output, 2, Rate).size(), qsizetype(CutSamples) * 2);
    } else {
        verifyRingtone(output, seconds);
        QVERIFY(!streamsOf(probe(output))[0].toObject().value("tags").toObject().contains("TITLE"));
        // Byte for byte what the ringtone's own path writes, whatever the target's limit.
        const QString plain = out(QStringLiteral("plain.m4r"));
        {
            ConversionJob job;
            QVERIFY(job.setInput(src(source)));
            job.prepareRingtoneSamples(plain, FirstSample, FirstSample + CutSamples);
            QVERIFY(job.run());
        }
        QFile a(output), b(plain);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY(a.readAll() == b.readAll());
        QVERIFY(QFile::remove(plain));
    }

    // The first and the last samples are the source's at the cut, for every target: a lag of 0.
    const QVector<double> cut = leftChannel(decodeS16(output, 2, Rate));
    const QVector<double> full = leftChannel(decodeS16(src(source), 2, Rate));
    constexpr qsizetype Window = 4800;
    double match = 0;
    QCOMPARE(bestLag(cut, full, FirstSample, Window, 600, &match), qsizetype(0));
    QVERIFY2(match > 0.8, qPrintable(QString::number(match)));
    const QVector<double> tail(cut.begin() + CutSamples - Window, cut.begin() + CutSamples);
    QCOMPARE(bestLag(tail, full, FirstSample + CutSamples - Window, Window, 600, &match), qsizetype(0));
    QVERIFY2(match > 0.8, qPrintable(QString::number(match)));
}

QTEST_GUILESS_MAIN(TestRingtoneTargets)
#include "test_ringtone_targets.moc"
