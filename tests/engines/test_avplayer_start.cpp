// Where the preview's audio starts, to the sample: what the player hands to the sound output from a
// position is lined up against the ffmpeg command's decode of the whole file at the ringtone's rate, as
// the ringtone's first samples are. Most music is at 44.1 kHz and is converted to 48 kHz on the way; the
// converter holds samples back, and a start reckoned from the frames it was given instead of from what
// it gave out began 17 samples early (a little of the sound before the segment was heard).
#include "player_testing.h"

#include "media_tools.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace mediatools;

namespace {
constexpr int Rate = 48000;
constexpr int SourceSeconds = 60;
constexpr int Starts[] = {1, 9, 23, 38, 52};

struct Source {
    const char *name;
    const char *file;
    QStringList encode; // ffmpeg's output options
};

QList<Source> sources() {
    return {
        {"wav 48 kHz", "s48.wav", {"-ar", "48000"}},
        {"wav 44.1 kHz", "s44.wav", {"-ar", "44100"}},
        {"wav 22.05 kHz mono", "s22.wav", {"-ar", "22050", "-ac", "1"}},
        {"flac 44.1 kHz", "s44.flac", {"-ar", "44100"}},
        {"mp3 44.1 kHz", "s44.mp3", {"-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k"}},
        {"aac 44.1 kHz in m4a", "s44.m4a", {"-ar", "44100", "-c:a", "aac", "-b:a", "160k"}},
        {"vorbis 44.1 kHz", "s44.ogg", {"-ar", "44100", "-c:a", "libvorbis"}},
        {"opus", "s.opus", {"-c:a", "libopus", "-b:a", "128k"}},
    };
}
} // namespace

class TestAVPlayerStart : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void previewStartsOnTheRingtonesSample_data();
    void previewStartsOnTheRingtonesSample();

  private:
    QTemporaryDir m_dir;
    QHash<QString, QVector<double>> m_full; // each source's whole decode, left channel, at 48 kHz
};

void TestAVPlayerStart::initTestCase() {
    QVERIFY(m_dir.isValid());
    for (const Source &s : sources()) {
        const QString path = m_dir.filePath(QString::fromLatin1(s.file));
        QVERIFY(ffmpeg(noiseInput(SourceSeconds) + QStringList{"-ac", "2"} + s.encode + QStringList{path}));
        m_full.insert(QString::fromLatin1(s.name), leftChannel(decodeS16(path, 2, Rate)));
    }
}

void TestAVPlayerStart::previewStartsOnTheRingtonesSample_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("start");
    for (const Source &s : sources()) {
        for (int start : Starts)
            QTest::addRow("%s from %d", s.name, start)
                << QString::fromLatin1(s.name) << QString::fromLatin1(s.file) << start;
    }
}

void TestAVPlayerStart::previewStartsOnTheRingtonesSample() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(int, start);
    constexpr qsizetype Window = 4800;
    const std::vector<float> audio = quavix::player::testing::previewAudio(
        QFile::encodeName(m_dir.filePath(file)).constData(), int64_t(start) * 1000000, int(Window));
    QCOMPARE(qsizetype(audio.size()), 2 * Window);
    QVector<double> left(Window);
    for (qsizetype i = 0; i < Window; ++i)
        left[i] = audio[size_t(2 * i)];

    // The same samples as the whole decode there: a lag of 0. (A wrong alignment of noise matches at
    // about 0; the two conversions to 48 kHz differ a little, well above 0.9.)
    double match = 0;
    const qsizetype lag = bestLag(left, m_full.value(name), qsizetype(start) * Rate, Window, 600, &match);
    QCOMPARE(lag, qsizetype(0));
    QVERIFY2(match > 0.9, qPrintable(QString::number(match)));
}

QTEST_GUILESS_MAIN(TestAVPlayerStart)
#include "test_avplayer_start.moc"
