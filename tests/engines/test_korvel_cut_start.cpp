// Ringtones start on the exact first sample of the chosen second and hold exactly the chosen length, from
// every kind of source, wherever the second falls against packets, priming and pre-skip. Each ringtone is
// decoded by the ffmpeg command and lined up against its decode of the whole source.
#include "korvel_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace korveltest;

namespace {

constexpr int Rate = 48000;
constexpr int Seconds = 180;
constexpr int CutLength = 1;

// Start seconds spread over the three minutes, most of them not round.
constexpr int Starts[] = {0,  3,  7,   13,  23,  30,  37,  45,  52,  60, 61,
                          77, 91, 100, 113, 118, 127, 133, 150, 164, 178};

// An encoder writes a packet's timestamp from the frame it was given. A file transcoded from a source whose
// frame timestamps were 10 ms (448 samples) off in places, as those of Vorbis files are where their block
// size switches, names some of its packets 10 ms later than the samples a decode from the start puts
// there. Half of these files' packets are written so; a full decode does not heed it.
const QString LyingTimestamps = QStringLiteral("asetpts=PTS+if(lt(mod(T\\,1.7)\\,0.85)\\,448\\,0)");

struct Source {
    const char *name;
    QStringList encode; // ffmpeg arguments after the WAV input
};

QList<Source> sources() {
    return {
        {"cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "2"}},
        {"aac.m4a", {"-af", LyingTimestamps, "-c:a", "aac", "-b:a", "160k"}},
        {"adts.aac", {"-c:a", "aac", "-b:a", "160k"}},
        {"aac.mkv", {"-af", LyingTimestamps, "-c:a", "aac", "-b:a", "160k"}},
        {"video.mp4", {}}, // made with a picture track below
        {"opus.opus", {"-af", LyingTimestamps, "-c:a", "libopus", "-b:a", "128k"}},
        {"vorbis.ogg", {"-c:a", "libvorbis"}},
        {"flac.flac", {}},
        {"pcm.wav", {"-c:a", "pcm_s16le"}},
        {"alac.m4a", {"-c:a", "alac"}},
        {"wavpack.wv", {"-c:a", "wavpack"}},
        {"ac3.ac3", {"-c:a", "ac3", "-b:a", "192k"}},
    };
}

} // namespace

class TestKorvelCutStart : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cutStartsOnTheExactSample_data();
    void cutStartsOnTheExactSample();

  private:
    QString src(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }
    // The source's left channel as the ffmpeg command decodes it whole, at the ringtone's rate; the rows
    // come a source at a time, so only the last one is kept.
    const QVector<double> &fullDecode(const QString &name) {
        if (m_fullName != name) {
            m_full = leftChannel(decodeS16(src(name), 2, Rate));
            m_fullName = name;
        }
        return m_full;
    }

    QTemporaryDir m_dir;
    QString m_fullName;
    QVector<double> m_full;
};

void TestKorvelCutStart::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("src"));
    QVERIFY(QDir(m_dir.path()).mkpath("out"));
    // Noise struck like notes: it matches itself at one alignment only, and its sharp attacks make the
    // Vorbis encoder switch block sizes.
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
                                       "-af", LyingTimestamps, "-c:v", "libx264", "-preset", "ultrafast",
                                       "-c:a", "aac", "-b:a", "160k", "-shortest", src(s.name)}));
        } else {
            QVERIFY(ffmpeg(QStringList{"-i", wav} + s.encode + QStringList{src(s.name)}));
        }
    }
    QVERIFY(QFile::remove(wav));
}

void TestKorvelCutStart::cutStartsOnTheExactSample_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    for (const Source &s : sources()) {
        for (int start : Starts)
            QTest::addRow("%s from %d", s.name, start) << QString::fromLatin1(s.name) << start;
    }
}

void TestKorvelCutStart::cutStartsOnTheExactSample() {
    QFETCH(QString, name);
    QFETCH(int, start);
    const QString output = m_dir.filePath(QStringLiteral("out/cut.m4r"));
    QFile::remove(output);
    QVERIFY(convertRingtone(src(name), output, start, CutLength));

    // A decode gives whole AAC frames: the cut and at most one frame's padding after it.
    const QVector<double> cut = leftChannel(decodeS16(output, 2, Rate));
    const qsizetype length = qsizetype(CutLength) * Rate;
    QVERIFY2(cut.size() >= length && cut.size() < length + 1024, qPrintable(QString::number(cut.size())));

    // Its first samples are the source's at the start: a lag of 0, not 10 ms (488 samples) early or late.
    // Two lossy encodings in a row keep the match well above 0.8 (a wrong alignment of noise gives about 0).
    const QVector<double> &full = fullDecode(name);
    constexpr qsizetype Window = 4800;
    double match = 0;
    QCOMPARE(bestLag(cut, full, qsizetype(start) * Rate, Window, 600, &match), qsizetype(0));
    QVERIFY2(match > 0.8, qPrintable(QString::number(match)));
    // ... and its last ones are the source's at the end.
    const QVector<double> tail(cut.begin() + length - Window, cut.begin() + length);
    QCOMPARE(bestLag(tail, full, qsizetype(start) * Rate + length - Window, Window, 600, &match),
             qsizetype(0));
    QVERIFY2(match > 0.8, qPrintable(QString::number(match)));
}

QTEST_GUILESS_MAIN(TestKorvelCutStart)
#include "test_korvel_cut_start.moc"
