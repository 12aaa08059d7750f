// WAV extraction of a long source on several cores: whatever the format and the content (repeats,
// silence, chained streams, changes of rate), the WAV is byte for byte the one a decode on one core gives.
#include "korvel_test_support.h"
#include "split_extraction.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>
#include <thread>
#include <vector>

using namespace korveltest;
namespace korvel = quavix::korvel;

class TestKorvelSplit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void splitEqualsSingleDecode_data();
    void splitEqualsSingleDecode();
    void theTapSeesEveryPartAsItIsDecoded_data();
    void theTapSeesEveryPartAsItIsDecoded();
    void cleanupTestCase();

  private:
    QString src(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }
    QString out(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }
    // Extracts with the given part count (1: one core) and returns the WAV's bytes.
    QByteArray extract(const QString &name, int parts);

    QTemporaryDir m_dir;
};

void TestKorvelSplit::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("src"));
    QVERIFY(QDir(m_dir.path()).mkpath("out"));

    const QStringList noise = noiseInput(30);
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "pcm_s24le", src("a.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "48000", "-c:a", "pcm_s16le", src("48k.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", src("a.flac")}));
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

    // Repeated content, the shape that a join found by matching samples gets wrong: a 2.3-s clip looped
    // 13 times (bit-identical repeats), and 30 s of sound with a 6-s section pasted twice in the middle.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "anoisesrc=d=2.3:c=pink:seed=9:a=0.4", "-ac", "1", "-ar",
                               "44100", "-c:a", "pcm_s16le", src("clip.wav")}));
    const QStringList looped{"-stream_loop", "12", "-i", src("clip.wav"), "-ac", "1", "-ar", "44100"};
    QVERIFY(ffmpeg(looped + QStringList{"-c:a", "pcm_s16le", src("loop.wav")}));
    QVERIFY(ffmpeg(looped + QStringList{src("loop.flac")}));
    QVERIFY(ffmpeg(looped + QStringList{"-c:a", "libvorbis", src("loop.ogg")}));
    QVERIFY(ffmpeg(looped + QStringList{"-c:a", "wavpack", src("loop.wv")}));
    const QStringList pasted{
        "-f",
        "lavfi",
        "-i",
        "anoisesrc=d=24:c=pink:seed=4:a=0.4",
        "-filter_complex",
        "[0]asplit[x][y];[x]atrim=0:15,asetpts=N/SR/TB[a];[y]atrim=9:24,asetpts=N/SR/TB[b];"
        "[a][b]concat=n=2:v=0:a=1",
        "-ac",
        "1",
        "-ar",
        "44100"};
    QVERIFY(ffmpeg(pasted + QStringList{src("pasted.flac")}));
    QVERIFY(ffmpeg(pasted + QStringList{"-c:a", "libmp3lame", "-b:a", "64k", src("pasted.mp3")}));

    // Digital silence with one click at 16 s.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "aevalsrc='if(eq(n,705600),0.9,0)':s=44100:d=30", "-ac",
                               "1", "-c:a", "pcm_s16le", src("click.wav")}));
    QVERIFY(ffmpeg({"-i", src("click.wav"), src("click.flac")}));

    // Chained Ogg streams that change rate and channels: at 15 s (where two parts meet) and at 4 s.
    auto chain = [this](const QString &name, const QList<std::pair<int, QStringList>> &links) {
        QByteArray all;
        for (int i = 0; i < links.size(); ++i) {
            const QString link = out(QStringLiteral("%1-%2.ogg").arg(name).arg(i));
            if (!ffmpeg(QStringList{"-f", "lavfi", "-i",
                                    QStringLiteral("anoisesrc=d=%1:c=pink:seed=%2:a=0.4")
                                        .arg(links[i].first)
                                        .arg(i + 1)} +
                        links[i].second + QStringList{"-c:a", "libvorbis", link}))
                return false;
            QFile f(link);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            all += f.readAll();
        }
        QFile f(src(name));
        return f.open(QIODevice::WriteOnly) && f.write(all) == all.size();
    };
    const QStringList stereo44{"-ac", "2", "-ar", "44100"};
    QVERIFY(chain("chain-at-split.ogg",
                  {{15, stereo44}, {10, {"-ac", "2", "-ar", "48000"}}, {5, {"-ac", "1", "-ar", "22050"}}}));
    QVERIFY(chain("chain-away.ogg", {{4, stereo44}, {20, {"-ac", "1", "-ar", "48000"}}, {6, stereo44}}));
    // An MP3 whose rate changes midway (two MP3s one after the other, 44.1 then 48 kHz).
    QVERIFY(ffmpeg(noise + QStringList{"-t", "20", "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a",
                                       "128k", out("rate-1.mp3")}));
    QVERIFY(ffmpeg(noise + QStringList{"-t", "12", "-ac", "2", "-ar", "48000", "-c:a", "libmp3lame", "-b:a",
                                       "128k", out("rate-2.mp3")}));
    QFile a(out("rate-1.mp3")), b(out("rate-2.mp3")), joined(src("rate-change.mp3"));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && joined.open(QIODevice::WriteOnly));
    QVERIFY(joined.write(a.readAll() + b.readAll()) > 0);
}

void TestKorvelSplit::cleanupTestCase() {
    korvel::setSplitPlan(0, 0);
}

QByteArray TestKorvelSplit::extract(const QString &name, int parts) {
    // Sources over 10 seconds are split.
    korvel::setSplitPlan(10, parts);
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
    QTest::addColumn<QList<int>>("partCounts");
    // Whether every part is joined to the one before it; if not, the source is decoded by fewer parts
    // (in sequence at worst), and only the result is compared.
    QTest::addColumn<bool>("allJoined");

    const QList<int> few{2, 4};
    const QList<int> all{2, 3, 4, 8};
    QTest::newRow("24-bit wav") << "a.wav" << all << true;
    // Resampled output cannot be joined at a sample of the source: decoded in sequence.
    QTest::newRow("wav at 48 kHz") << "48k.wav" << few << false;
    QTest::newRow("flac") << "a.flac" << all << true;
    QTest::newRow("cbr mp3") << "cbr.mp3" << all << true;
    QTest::newRow("vbr mp3 without an index") << "vbr-no-index.mp3" << all << true;
    // AAC's noise bands draw from a generator seeded once per stream: after a seek they differ, so AAC
    // is decoded on one core.
    QTest::newRow("aac in mp4") << "a.m4a" << few << false;
    QTest::newRow("ogg vorbis") << "a.ogg" << all << true;
    QTest::newRow("sound of an h264 video") << "video.mp4" << few << false;
    QTest::newRow("mp3 sound of an h264 video in matroska") << "video.mkv" << few << true;
    QTest::newRow("mp3 whose seeks land far off") << "far-seek.mp3" << few << true;
    QTest::newRow("looped clip, wav") << "loop.wav" << all << true;
    QTest::newRow("looped clip, flac") << "loop.flac" << all << true;
    QTest::newRow("looped clip, vorbis") << "loop.ogg" << all << true;
    QTest::newRow("looped clip, wavpack") << "loop.wv" << all << true;
    QTest::newRow("pasted section, flac") << "pasted.flac" << all << true;
    QTest::newRow("pasted section, mp3") << "pasted.mp3" << few << true;
    QTest::newRow("silence with one click, wav") << "click.wav" << all << true;
    QTest::newRow("silence with one click, flac") << "click.flac" << few << true;
    QTest::newRow("chained ogg, change where the parts meet") << "chain-at-split.ogg" << all << false;
    QTest::newRow("chained ogg, change away from the join") << "chain-away.ogg" << few << false;
    QTest::newRow("mp3 whose rate changes midway") << "rate-change.mp3" << all << false;
}

void TestKorvelSplit::splitEqualsSingleDecode() {
    QFETCH(QString, name);
    QFETCH(QList<int>, partCounts);
    QFETCH(bool, allJoined);

    QDir(m_dir.filePath("out")).removeRecursively();
    QVERIFY(QDir(m_dir.path()).mkpath("out"));
    const QByteArray single = extract(name, 1);
    QVERIFY(single.size() > 44 + 25 * 44100 * 4);
    for (const int parts : partCounts) {
        const QByteArray split = extract(name, parts);
        QCOMPARE(split.size(), single.size());
        QVERIFY2(split == single, qPrintable(QStringLiteral("%1 parts differ from one").arg(parts)));
        if (allJoined)
            QCOMPARE(korvel::lastSplitJoins(), parts - 1);
        else
            QVERIFY(korvel::lastSplitJoins() < parts - 1);
    }
    // Only the WAVs: the parts' unnamed files are gone.
    QCOMPARE(QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 1 + partCounts.size());
}

namespace {

// What a sample tap was handed: the samples by where they were said to lie, and by which threads.
struct Tapped {
    std::mutex mutex;
    std::vector<int16_t> samples; // stereo
    std::vector<bool> seen;       // per frame
    QSet<size_t> threads;

    static void tap(void *user, int64_t at, const int16_t *data, int32_t frames) {
        auto *t = static_cast<Tapped *>(user);
        std::lock_guard lock(t->mutex);
        t->threads.insert(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        const auto end = static_cast<size_t>(at + frames);
        if (t->seen.size() < end) {
            t->seen.resize(end, false);
            t->samples.resize(end * 2, 0);
        }
        std::copy(data, data + size_t(frames) * 2, t->samples.begin() + at * 2);
        std::fill(t->seen.begin() + at, t->seen.begin() + at + frames, true);
    }
};

} // namespace

void TestKorvelSplit::theTapSeesEveryPartAsItIsDecoded_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("exact"); // the source's positions are the WAV's (no decoder delay)
    QTest::newRow("flac, one core") << "a.flac" << 1 << true;
    QTest::newRow("flac, 3 parts") << "a.flac" << 3 << true;
    QTest::newRow("mp3, one core") << "cbr.mp3" << 1 << true;
    QTest::newRow("mp3, 3 parts") << "cbr.mp3" << 3 << false;
    QTest::newRow("vorbis, 2 parts") << "a.ogg" << 2 << false;
}

void TestKorvelSplit::theTapSeesEveryPartAsItIsDecoded() {
    QFETCH(QString, name);
    QFETCH(int, parts);
    QFETCH(bool, exact);
    korvel::setSplitPlan(10, parts);
    const QString output = m_dir.filePath(QStringLiteral("tap-%1-%2.wav").arg(name).arg(parts));
    Tapped tapped;
    {
        Job job;
        QVERIFY(job.setInput(src(name)));
        job.prepareWav(output);
        QVERIFY(AV_SetSampleTap(job.handle(), &Tapped::tap, &tapped) != 0);
        QVERIFY(job.convert());
    }
    QFile f(output);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray wav = f.readAll();
    const qsizetype data = wav.indexOf("data") + 8;
    QVERIFY(data > 8);
    const auto frames = static_cast<size_t>((wav.size() - data) / 4);
    const auto *pcm = reinterpret_cast<const int16_t *>(wav.constData() + data);

    // Split, the parts were handed in from threads of their own, at once.
    QCOMPARE(tapped.threads.size() > 1, parts > 1 && korvel::lastSplitJoins() > 0);
    // Every frame of the WAV was shown, nothing far past it.
    const size_t slack = 44100 / 10;
    QVERIFY2(tapped.seen.size() <= frames + slack, qPrintable(QString::number(tapped.seen.size())));
    size_t unseen = 0;
    for (size_t i = 0; i < std::min(frames, tapped.seen.size()); ++i)
        unseen += tapped.seen[i] ? 0 : 1;
    unseen += frames > tapped.seen.size() ? frames - tapped.seen.size() : 0;
    QVERIFY2(unseen <= (exact ? 0 : slack), qPrintable(QString::number(unseen)));
    if (exact) {
        QCOMPARE(tapped.seen.size(), frames);
        QVERIFY(std::equal(pcm, pcm + frames * 2, tapped.samples.begin()));
    }
}

QTEST_GUILESS_MAIN(TestKorvelSplit)
#include "test_korvel_split.moc"
