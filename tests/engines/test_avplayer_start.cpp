// Where the preview's audio starts, to the sample: what the player hands to the sound output from a
// position is lined up against the ffmpeg command's decode of the whole file at the ringtone's rate, as
// the ringtone's first samples are. Most music is at 44.1 kHz and is converted to 48 kHz on the way; the
// converter holds samples back, and a start reckoned from the frames it was given instead of from what
// it gave out began 17 samples early (a little of the sound before the segment was heard).
#include "player_testing.h"

#include "media_tools.h"

#include <QFile>
#include <QHash>
#include <QProcess>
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

// Half-hour sources (tests/media) in the formats whose packets do not tell their length: a start deep in
// them is found by a seek, not by reading from the file's beginning.
constexpr int DeepStarts[] = {2, 1093, 1500, 1798};
struct DeepSource {
    const char *name;
    const char *file;
};
constexpr DeepSource DeepSources[] = {
    {"vorbis 8 kHz mono in ogg", "deep30.ogg"},
    {"e-ac-3 32 kHz mono in mp4", "deep30-eac3.mp4"},
    {"he-aac 44.1 kHz mono in m4a", "deep30-he.m4a"},
};
constexpr qsizetype DeepWindow = 4800;
constexpr qsizetype DeepMaxLag = 600;

// The whole decode's samples at 48 kHz from `from` on, `count` of them, of each window asked for: the
// decode runs once through the whole file, and only the windows are kept.
QHash<int, QVector<double>> wholeDecodeWindows(const QString &path, const QList<qsizetype> &froms,
                                               qsizetype count) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f",
                                            "s16le", "-ac", "1", "-ar", QString::number(Rate), "-"});
    QHash<int, QVector<double>> windows;
    if (!ffmpeg.waitForStarted())
        return windows;
    qsizetype at = 0; // samples read so far
    QByteArray pending;
    while (ffmpeg.state() == QProcess::Running || ffmpeg.bytesAvailable() > 0) {
        if (ffmpeg.bytesAvailable() == 0 && !ffmpeg.waitForReadyRead(30000))
            continue;
        pending += ffmpeg.readAll();
        const qsizetype n = pending.size() / 2;
        const auto *pcm = reinterpret_cast<const qint16 *>(pending.constData());
        for (int i = 0; i < froms.size(); ++i) {
            const qsizetype from = froms[i];
            for (qsizetype s = std::max(from, at); s < std::min(from + count, at + n); ++s)
                windows[i].append(pcm[s - at]);
        }
        at += n;
        pending.remove(0, n * 2);
    }
    return windows;
}

// An AAC-LC file's decoder configuration, as the ffmpeg command writes it (mono, 22.05 kHz, the SBR
// extension named but off), turned into HE-AAC: SBR on, at twice the rate (44.1 kHz). The decoder then
// runs the core at 22.05 kHz and its SBR filter bank on top, as for any HE-AAC file.
bool makeHeAac(const QString &lowComplexity, const QString &out) {
    QFile in(lowComplexity);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = in.readAll();
    const QByteArray off = QByteArray::fromHex("058080800513"
                                               "8856e500");
    const qsizetype at = data.indexOf(off);
    if (at < 0 || data.indexOf(off, at + 1) >= 0)
        return false;
    data[at + off.size() - 1] = char(0xA0); // sbrPresentFlag 1, extension rate index 4 (44.1 kHz)
    QFile file(out);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
} // namespace

class TestAVPlayerStart : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void previewStartsOnTheRingtonesSample_data();
    void previewStartsOnTheRingtonesSample();
    void deepStartsAreTheWholeDecodesSamples_data();
    void deepStartsAreTheWholeDecodesSamples();

  private:
    QTemporaryDir m_dir;
    QHash<QString, QVector<double>> m_full; // each source's whole decode, left channel, at 48 kHz
    // The deep sources' whole decodes at 48 kHz around each start, by source and start's index.
    QHash<QString, QHash<int, QVector<double>>> m_deep;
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

void TestAVPlayerStart::deepStartsAreTheWholeDecodesSamples_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    for (const DeepSource &s : DeepSources) {
        for (int i = 0; i < int(std::size(DeepStarts)); ++i)
            QTest::addRow("%s from %d", s.name, DeepStarts[i]) << QString::fromLatin1(s.file) << i;
    }
}

// A start deep in a long file, found by a seek and the container's timestamps, gives the same samples as
// the decode of the whole file there (the first row, near the start, is decoded from the beginning).
void TestAVPlayerStart::deepStartsAreTheWholeDecodesSamples() {
    QFETCH(QString, file);
    QFETCH(int, index);
    const QString path = file == "deep30-he.m4a" ? m_dir.filePath(file) : sharedMedia(file);
    if (file == "deep30-he.m4a" && !QFile::exists(path))
        QVERIFY2(makeHeAac(sharedMedia("deep30-lc22.m4a"), path),
                 "no AAC-LC configuration to turn into HE-AAC");
    if (!m_deep.contains(file)) {
        QList<qsizetype> froms;
        for (int start : DeepStarts)
            froms.append(qsizetype(start) * Rate - DeepMaxLag);
        m_deep.insert(file, wholeDecodeWindows(path, froms, DeepWindow + 2 * DeepMaxLag));
    }
    const QVector<double> full = m_deep.value(file).value(index);
    QCOMPARE(full.size(), DeepWindow + 2 * DeepMaxLag);

    const int start = DeepStarts[index];
    const std::vector<float> audio = quavix::player::testing::previewAudio(
        QFile::encodeName(path).constData(), int64_t(start) * 1000000, int(DeepWindow));
    QCOMPARE(qsizetype(audio.size()), 2 * DeepWindow);
    QVector<double> left(DeepWindow);
    for (qsizetype i = 0; i < DeepWindow; ++i)
        left[i] = audio[size_t(2 * i)];
    double match = 0;
    const qsizetype lag = bestLag(left, full, DeepMaxLag, DeepWindow, DeepMaxLag, &match);
    qInfo("lag %lld, match %.5f", qlonglong(lag), match);
    QCOMPARE(lag, qsizetype(0));
    QVERIFY2(match > 0.9, qPrintable(QString::number(match)));
}

QTEST_GUILESS_MAIN(TestAVPlayerStart)
#include "test_avplayer_start.moc"
