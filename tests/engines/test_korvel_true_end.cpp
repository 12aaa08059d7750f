// A cut given in samples that ends at the source's true end: the ringtone holds the source's samples up
// to its last one, the part of a second after its last whole second included. Each ringtone is decoded
// by the ffmpeg command and lined up against its decode of the whole source.
#include "korvel_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace korveltest;

namespace {

constexpr int Rate = 48000;
// 12.27 s: 588960 samples at 48000 Hz, 541107 at 44100 Hz.
constexpr qint64 Length = 588960;

} // namespace

class TestKorvelTrueEnd : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void theRingtoneHoldsTheLastSamples_data();
    void theRingtoneHoldsTheLastSamples();
    void aCutOfNoSamplesIsRefused();

  private:
    QString src(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestKorvelTrueEnd::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Noise struck like notes, so that it matches itself at one alignment only; its last note begins
    // after 12 s.
    const QString wav = m_dir.filePath("song.wav");
    QVERIFY(ffmpeg(QStringLiteral("-f lavfi -i anoisesrc=d=12.27:c=white:seed=5:a=0.5,lowpass=5000 "
                                  "-f lavfi -i aevalsrc=exprs=exp(-30*mod(t\\,0.37)):d=12.27:s=44100 "
                                  "-filter_complex [0][1]amultiply,aformat=channel_layouts=stereo -ar 44100")
                       .split(' ') +
                   QStringList{wav}));
    QVERIFY(ffmpeg({"-i", wav, "-c:a", "flac", src("song.flac")}));
    QVERIFY(ffmpeg({"-i", wav, "-c:a", "libmp3lame", "-b:a", "192k", src("song.mp3")}));
    QVERIFY(ffmpeg({"-i", wav, "-c:a", "aac", "-b:a", "160k", src("song.m4a")}));
}

void TestKorvelTrueEnd::theRingtoneHoldsTheLastSamples_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("first");
    for (const char *name : {"song.wav", "song.flac", "song.mp3", "song.m4a"}) {
        QTest::addRow("%s, the whole file", name) << QString::fromLatin1(name) << 0LL;
        QTest::addRow("%s, the last 4.27 s", name) << QString::fromLatin1(name) << 8LL * Rate;
    }
}

void TestKorvelTrueEnd::theRingtoneHoldsTheLastSamples() {
    QFETCH(QString, name);
    QFETCH(qint64, first);
    const QString output = m_dir.filePath(QStringLiteral("cut.m4r"));
    QFile::remove(output);
    // The true end as the program finds it: the length of the waveform's WAV, which the library
    // decodes from the source, at 48000 Hz. An encoder's padding may make it a little more than 12.27 s.
    const QString wav = m_dir.filePath(QStringLiteral("wave.wav"));
    QFile::remove(wav);
    QVERIFY(convertWav(src(name), wav));
    const qint64 wavFrames = decodeS16(wav, 2, 44100).size() / 2;
    const qint64 end = (wavFrames * Rate + 22050) / 44100;
    QVERIFY2(end >= Length && end < Length + 2048, qPrintable(QString::number(end)));

    Job job;
    QVERIFY(job.setInput(src(name)));
    job.prepareRingtone(output, 0, 1);
    QCOMPARE(AV_SetCutSamples(job.handle(), first, end), 1);
    QVERIFY(job.convert());

    // The ffmpeg command's decode of the source ends there too.
    const QVector<double> full = leftChannel(decodeS16(src(name), 2, Rate));
    QVERIFY2(qAbs(full.size() - end) < 48,
             qPrintable(QStringLiteral("%1 against %2").arg(full.size()).arg(end)));
    const qsizetype length = end - first;
    // A decode gives whole AAC frames: the cut and at most one frame's padding after it.
    const QVector<double> cut = leftChannel(decodeS16(output, 2, Rate));
    QVERIFY2(cut.size() >= length && cut.size() < length + 1024,
             qPrintable(QStringLiteral("%1 for %2").arg(cut.size()).arg(length)));

    // Its last samples are the source's last ones, the final 0.27 s among them.
    constexpr qsizetype Window = 4800;
    const QVector<double> tail(cut.begin() + length - Window, cut.begin() + length);
    double match = 0;
    QCOMPARE(bestLag(tail, full, qsizetype(end) - Window, Window, 600, &match), qsizetype(0));
    QVERIFY2(match > 0.8, qPrintable(QString::number(match)));
}

void TestKorvelTrueEnd::aCutOfNoSamplesIsRefused() {
    Job job;
    QCOMPARE(AV_SetCutSamples(job.handle(), -1, Rate), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
    QCOMPARE(AV_SetCutSamples(job.handle(), Rate, Rate), 0);
    QCOMPARE(AV_SetCutSamples(job.handle(), 2 * Rate, Rate), 0);
    QCOMPARE(AV_SetCutSamples(0, 0, Rate), 0);
}

QTEST_GUILESS_MAIN(TestKorvelTrueEnd)
#include "test_korvel_true_end.moc"
