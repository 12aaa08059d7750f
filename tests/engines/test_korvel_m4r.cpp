// Ringtone export: an AAC-LC "M4A " file with the moov atom in front and one audio stream, holding exactly
// the cut, whose first sample is the source's sample at the cut's start (checked against a full decode
// of the source by the ffmpeg command).
#include "korvel_test_support.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace korveltest;

namespace {
constexpr int Rate = 48000;
}

class TestKorvelM4r : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cutIsSampleExact_data();
    void cutIsSampleExact();
    void cutPastTheEndEndsAtTheEnd_data();
    void cutPastTheEndEndsAtTheEnd();
    void cutStartingAfterTheEndFails();
    void unknownCodecNameIsRefused();
    void namesWithAColonAreFiles();

  private:
    QString src(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }
    QString out(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }
    void verifyRingtone(const QString &path, double seconds, int channels);
    // The source's left channel as the ffmpeg command decodes it whole, at the ringtone's rate.
    const QVector<double> &fullDecode(const QString &name) {
        auto it = m_full.find(name);
        if (it == m_full.end())
            it = m_full.insert(name, leftChannel(decodeS16(src(name), 2, Rate)));
        return *it;
    }

    QHash<QString, QVector<double>> m_full;

    QTemporaryDir m_dir;
};

void TestKorvelM4r::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("src"));
    QVERIFY(QDir(m_dir.path()).mkpath("out"));

    const QStringList noise = noiseInput(45);
    QVERIFY(ffmpeg(
        noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k", src("a.mp3")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "48000", src("a.flac")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libvorbis", src("a.ogg")}));
    QVERIFY(
        ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "aac", "-b:a", "192k", src("a.m4a")}));
    QVERIFY(
        ffmpeg(noise + QStringList{"-ac", "1", "-ar", "32000", "-c:a", "aac", "-b:a", "128k", src("a.mkv")}));
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=d=45:s=160x120:r=25"} + noise +
                   QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a", "192k",
                               "-ac", "2", "-ar", "48000", "-shortest", src("video.mp4")}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1", src("cover.png")}));
    QVERIFY(ffmpeg({"-i", src("a.mp3"), "-i", src("cover.png"), "-map", "0:a", "-map", "1:v", "-c", "copy",
                    "-disposition:v:0", "attached_pic", "-id3v2_version", "3", src("cover-art.mp3")}));
    QVERIFY(ffmpeg(noiseInput(1) + QStringList{"-ac", "1", "-ar", "44100", src("one-second.wav")}));
    // Whole songs, for cuts deep into them: noise struck like notes, whose sharp attacks make the Vorbis
    // encoder switch between long and short blocks.
    const QStringList song =
        QStringLiteral("-f lavfi -i anoisesrc=d=184:c=white:seed=11:a=0.5,lowpass=5000 "
                       "-f lavfi -i aevalsrc=exprs=exp(-30*mod(t\\,0.37)):d=184:s=44100 "
                       "-filter_complex [0][1]amultiply,aformat=channel_layouts=stereo -ar 44100")
            .split(' ');
    QVERIFY(ffmpeg(song + QStringList{"-c:a", "libvorbis", src("song.ogg")}));
    QVERIFY(ffmpeg(song + QStringList{"-c:a", "libmp3lame", "-b:a", "192k", src("song.mp3")}));
    QVERIFY(ffmpeg(song + QStringList{"-c:a", "aac", "-b:a", "192k", src("song.m4a")}));
    QVERIFY(ffmpeg(song + QStringList{src("song.flac")}));
}

void TestKorvelM4r::verifyRingtone(const QString &path, double seconds, int channels) {
    const QJsonObject probed = probe(path);
    const QJsonArray streams = streamsOf(probed);
    QCOMPARE(streams.size(), 1); // no video or cover art
    const QJsonObject a = streams[0].toObject();
    QCOMPARE(a.value("codec_name").toString(), QStringLiteral("aac"));
    QCOMPARE(a.value("profile").toString(), QStringLiteral("LC"));
    QCOMPARE(a.value("channels").toInt(), channels);
    QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("48000"));
    const int bitRate = a.value("bit_rate").toString().toInt();
    QVERIFY2(bitRate > 100000 && bitRate < 150000, qPrintable(QString::number(bitRate)));
    const QJsonObject format = formatOf(probed);
    QCOMPARE(format.value("tags").toObject().value("major_brand").toString(), QStringLiteral("M4A "));
    QVERIFY(std::abs(durationOf(probed) - seconds) < 0.002);
    // The track holds exactly the cut's samples (the edit list hides the encoder's priming and the
    // last frame's padding).
    QCOMPARE(a.value("duration_ts").toInteger(), qint64(std::llround(seconds * Rate)));

    // faststart: the moov atom comes before the media data.
    const QStringList boxes = topLevelBoxes(path);
    QVERIFY2(boxes.indexOf("moov") >= 0 && boxes.indexOf("moov") < boxes.indexOf("mdat"),
             qPrintable(boxes.join(',')));
}

void TestKorvelM4r::cutIsSampleExact_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    const QStringList sources{"a.mp3", "a.flac", "a.ogg", "a.m4a", "a.mkv", "video.mp4", "cover-art.mp3"};
    for (const QString &s : sources) {
        QTest::addRow("%s from 0", qPrintable(s)) << s << 0;
        QTest::addRow("%s from 29", qPrintable(s)) << s << 29;
    }
    QTest::addRow("a.mp3 from 2") << "a.mp3" << 2;
    for (const char *song : {"song.ogg", "song.mp3", "song.m4a", "song.flac"})
        QTest::addRow("%s from 150", song) << song << 150;
    // Vorbis switches block sizes: 91 s lands just after a switch.
    QTest::addRow("song.ogg from 60") << "song.ogg" << 60;
    QTest::addRow("song.ogg from 91") << "song.ogg" << 91;
}

void TestKorvelM4r::cutIsSampleExact() {
    QFETCH(QString, name);
    QFETCH(int, start);
    const int length = 12;
    const QString output = out("cut.m4r");
    QFile::remove(output);
    QVERIFY(convertRingtone(src(name), output, start, length));
    verifyRingtone(output, length, 2);
    QCOMPARE(QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"cut.m4r"});

    // A decode gives whole AAC frames: the cut and at most one frame's padding after it.
    const QVector<double> cut = leftChannel(decodeS16(output, 2, Rate));
    QVERIFY(cut.size() >= qsizetype(length) * Rate && cut.size() < qsizetype(length) * Rate + 1024);

    // Its first samples line up with the source's samples at the start, not a few samples off.
    const QVector<double> &full = fullDecode(name);
    double match = 0;
    const qsizetype lag = bestLag(cut, full, qsizetype(start) * Rate, 4800, 600, &match);
    QCOMPARE(lag, qsizetype(0));
    QVERIFY2(match > 0.9, qPrintable(QString::number(match)));
    // ... and still at its end (no drift).
    const QVector<double> tail(cut.begin() + qsizetype(length) * Rate - 4800,
                               cut.begin() + qsizetype(length) * Rate);
    bestLag(tail, full, qsizetype(start + length) * Rate - 4800, 4800, 0, &match);
    QVERIFY2(match > 0.9, qPrintable(QString::number(match)));
    QVERIFY(QFile::remove(output));
}

void TestKorvelM4r::cutPastTheEndEndsAtTheEnd_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("seconds");
    QTest::newRow("last 5 s") << "a.flac" << 40 << 40 << 5.0;
    QTest::newRow("whole one-second mono file") << "one-second.wav" << 0 << 40 << 1.0;
}

void TestKorvelM4r::cutPastTheEndEndsAtTheEnd() {
    QFETCH(QString, name);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(double, seconds);
    const QString output = out("end.m4r");
    QVERIFY(convertRingtone(src(name), output, start, length));
    verifyRingtone(output, seconds, 2);
    QVERIFY(QFile::remove(output));
}

void TestKorvelM4r::cutStartingAfterTheEndFails() {
    Job job;
    QVERIFY(job.setInput(src("a.mp3")));
    job.prepareRingtone(out("late.m4r"), 50, 20);
    QVERIFY(!job.convert());
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_EMPTY));
    QVERIFY(QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestKorvelM4r::unknownCodecNameIsRefused() {
    Job job;
    QVERIFY(job.setInput(src("a.mp3")));
    job.prepareRingtone(out("x.m4r"), 0, 5);
    QVERIFY(AV_SetAudioAttr(job.handle(), audioAttr("vorbis", 2, 48000, 128000)));
    QVERIFY(!job.convert());
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
    QVERIFY(QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Relative names with a colon are files, not protocols, also when the muxer reopens its output.
void TestKorvelM4r::namesWithAColonAreFiles() {
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.filePath("out")));
    QVERIFY(QFile::copy(src("one-second.wav"), "in:put.wav"));
    const bool converted = convertRingtone("in:put.wav", "ring:tone.m4r", 0, 1);
    const QJsonObject probed = probe(m_dir.filePath("out/ring:tone.m4r"));
    QFile::remove("ring:tone.m4r");
    QFile::remove("in:put.wav");
    QDir::setCurrent(previous);
    QVERIFY(converted);
    QCOMPARE(streamsOf(probed).size(), 1);
}

QTEST_GUILESS_MAIN(TestKorvelM4r)
#include "test_korvel_m4r.moc"
