// WAV extraction of a long source on several cores: whatever the format, the parts are joined so that
// the WAV is byte for byte the one a decode on one core gives.
#include "korvel_test_support.h"
#include "split_extraction.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace korveltest;
namespace korvel = quavix::korvel;

class TestKorvelSplit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void splitEqualsSingleDecode_data();
    void splitEqualsSingleDecode();

  private:
    QString src(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }
    QString out(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }
    // Extracts with the given part count (1: one core) and returns the WAV's bytes.
    QByteArray extract(const QString &name, int parts, int skewMs = 0);

    QTemporaryDir m_dir;
};

void TestKorvelSplit::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("src"));
    QVERIFY(QDir(m_dir.path()).mkpath("out"));
    // Sources over 10 seconds are split.
    qputenv("QUAVIX_KORVEL_SPLIT_SECONDS", "10");

    const QStringList noise = noiseInput(30);
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "48000", "-c:a", "pcm_s24le", src("a.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "48000", src("a.flac")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k",
                                       src("cbr.mp3")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-q:a", "2",
                                       "-write_xing", "0", src("vbr-no-index.mp3")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "48000", "-c:a", "aac", src("a.m4a")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libvorbis", src("a.ogg")}));
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=d=30:s=160x120:r=25"} + noise +
                   QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-ac", "2", "-ar",
                               "48000", "-shortest", src("video.mp4")}));
    QVERIFY(ffmpeg({"-i", src("video.mp4"), "-map", "0", "-c:v", "copy", "-c:a", "libmp3lame", "-ar", "44100",
                    src("video.mkv")}));
    // A VBR MP3 without an index whose first half is nearly silent: a seek, found by the bit rate of its
    // first frames, lands many seconds from where it was asked to.
    QVERIFY(
        ffmpeg(QStringList{"-f", "lavfi", "-i",
                           "anoisesrc=d=30:c=white:seed=5:a=0.3,volume='if(lt(t,15),0.002,1)':eval=frame"} +
               QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0",
                           src("far-seek.mp3")}));
}

QByteArray TestKorvelSplit::extract(const QString &name, int parts, int skewMs) {
    qputenv("QUAVIX_KORVEL_SPLIT_PARTS", QByteArray::number(parts));
    qputenv("QUAVIX_KORVEL_SPLIT_SKEW_MS", QByteArray::number(skewMs));
    const QString output = out(QStringLiteral("%1-%2.wav").arg(name).arg(parts));
    if (!convertWav(src(name), output))
        return {};
    QFile f(output);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestKorvelSplit::splitEqualsSingleDecode_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("joins"); // joins expected; fewer means a part fell back to the one before it
    // Later parts claim their seek landed this much later than it did (negative: earlier).
    QTest::addColumn<int>("skewMs");

    QTest::newRow("24-bit wav at 48 kHz") << "a.wav" << 2 << 1 << 0;
    QTest::newRow("flac at 48 kHz") << "a.flac" << 2 << 1 << 0;
    QTest::newRow("cbr mp3") << "cbr.mp3" << 2 << 1 << 0;
    QTest::newRow("vbr mp3 without an index") << "vbr-no-index.mp3" << 2 << 1 << 0;
    // AAC's noise bands draw from a generator seeded once per stream: after a seek they differ, so AAC
    // is decoded on one core.
    QTest::newRow("aac in mp4 at 48 kHz") << "a.m4a" << 2 << 0 << 0;
    QTest::newRow("ogg vorbis") << "a.ogg" << 2 << 1 << 0;
    QTest::newRow("sound of an h264 video") << "video.mp4" << 2 << 0 << 0;
    QTest::newRow("mp3 sound of an h264 video in matroska") << "video.mkv" << 2 << 1 << 0;
    // Where seeks are found by bit rate, the timestamps after them may be far off: the join is looked for
    // around the claim. Where seeks are exact, the join is only compared at the claim, and a part whose
    // claim is wrong is decoded by the part before it.
    QTest::newRow("mp3 seek lands 7 s later than claimed") << "vbr-no-index.mp3" << 2 << 1 << -7000;
    QTest::newRow("mp3 seek lands 9.3 s earlier than claimed") << "cbr.mp3" << 2 << 1 << 9300;
    QTest::newRow("vorbis seek lands 5 s later than claimed") << "a.ogg" << 2 << 1 << -5000;
    QTest::newRow("flac seek claims a wrong place") << "a.flac" << 2 << 0 << 20;
    QTest::newRow("vbr mp3, four parts") << "vbr-no-index.mp3" << 4 << 3 << 0;
    QTest::newRow("flac, three parts") << "a.flac" << 3 << 2 << 0;
}

void TestKorvelSplit::splitEqualsSingleDecode() {
    QFETCH(QString, name);
    QFETCH(int, parts);
    QFETCH(int, joins);
    QFETCH(int, skewMs);

    QDir(m_dir.filePath("out")).removeRecursively();
    QVERIFY(QDir(m_dir.path()).mkpath("out"));
    const QByteArray single = extract(name, 1);
    QVERIFY(single.size() > 44 + 25 * 44100 * 4);
    const QByteArray split = extract(name, parts, skewMs);
    QCOMPARE(split.size(), single.size());
    QVERIFY2(split == single, "the split WAV differs from the single decode");
    QCOMPARE(korvel::lastSplitJoins(), joins);
    QCOMPARE(QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_GUILESS_MAIN(TestKorvelSplit)
#include "test_korvel_split.moc"
