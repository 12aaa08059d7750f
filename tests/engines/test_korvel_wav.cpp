// WAV extraction: every kind of source gives a 16-bit stereo 44.1 kHz WAV of the whole source, equal to
// what the ffmpeg command decodes; failures return 0 and leave nothing behind.
#include "korvel_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace korveltest;

// Converts real media files to WAV and judges the results from outside, by probing the output and
// by comparing samples with ffmpeg's own decoding. initTestCase builds the shared sources once in
// src/; the tests write to out/, either through convertWav or through a Job that takes the input,
// is prepared for a format, converts and then gives its last error. All tests share out/, so a
// test that makes a file there deletes it, or the folder checks of a later test would fail. The
// last two tests use a second thread, because they read the progress or close the handle while the
// conversion runs.
class TestKorvelWav : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test runs this slot once before the others and skips them all if it fails, so no test has
    // to cope with a missing source.
    void initTestCase();
    void extractsWholeSource_data();
    void extractsWholeSource();
    void damagedInputConvertsOrFailsCleanly_data();
    void damagedInputConvertsOrFailsCleanly();
    void unusableOutputFailsAndLeavesNothing_data();
    void unusableOutputFailsAndLeavesNothing();
    void fullDiskFailsAndLeavesNothing_data();
    void fullDiskFailsAndLeavesNothing();
    void outputOnTheInputIsRefused();
    void replacesAnExistingOutput();
    void progressRisesToHundredWhileConverting();
    void closingTheHandleStopsTheConversion();

  private:
    // Sources and outputs live in separate folders, so that outputFolder() counts only what a
    // conversion made.
    QString src(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }
    QString out(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }
    // Names in the output folder: the test's own output, and no temporary file beside it.
    QStringList outputFolder() const {
        // QDir leaves dot files out unless Hidden is given, and a temporary file may well be one.
        // Folders are not listed, so the "locked" folder of the read-only test does not count.
        return QDir(m_dir.filePath("out")).entryList(QDir::Files | QDir::Hidden);
    }

    // Deletes the whole tree when the test object goes, so the sources need no clean-up of their
    // own.
    QTemporaryDir m_dir;
};

void TestKorvelWav::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("src"));
    QVERIFY(QDir(m_dir.path()).mkpath("out"));

    // Input arguments only: ffmpeg applies options to the file named after them, so each command
    // below appends its output options and path to this list.
    const QStringList noise = noiseInput(6);
    QVERIFY(ffmpeg(
        noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k", src("a.mp3")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "48000", src("a.flac")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libvorbis", src("a.ogg")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "22050", "-c:a", "aac", src("a.m4a")}));
    // The picture and the noise are two separate inputs; -shortest ends the file with the shorter
    // of them.
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=d=6:s=160x120:r=25"} + noise +
                   QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-ac", "2", "-ar",
                               "48000", "-shortest", src("video.mp4")}));
    // The streams are copied unchanged, only the index moves to the front. Cut short, this file
    // still has its index, while video.mp4 loses the one at its end.
    QVERIFY(ffmpeg(
        {"-i", src("video.mp4"), "-c", "copy", "-movflags", "+faststart", src("video-faststart.mp4")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "1", "-ar", "44100", src("mono.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "6", "-ar", "48000", src("surround51.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "8000", "-c:a", "pcm_u8", src("u8.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "96000", "-c:a", "pcm_f32le", src("float.wav")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "pcm_s24le", src("s24.wav")}));
    QVERIFY(ffmpeg(noiseInput(1) +
                   QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", src("one-second.mp3")}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1", src("cover.png")}));
    // The cover is stored as a video stream marked as an attached picture, so the source has two
    // streams while the WAV must have one.
    QVERIFY(ffmpeg({"-i", src("a.mp3"), "-i", src("cover.png"), "-map", "0:a", "-map", "1:v", "-c", "copy",
                    "-disposition:v:0", "attached_pic", "-id3v2_version", "3", src("cover-art.mp3")}));
    // Quotes, blanks and non-ASCII letters in the name show that the path reaches the library
    // unchanged.
    QVERIFY(QFile::copy(src("a.ogg"), src("it's a \"song\" — été 音乐.ogg")));

    // A WAV whose header claims ten times the data it has.
    QVERIFY(QFile::copy(src("s24.wav"), src("lying.wav")));
    {
        QFile f(src("lying.wav"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const qsizetype data = bytes.indexOf("data");
        QVERIFY(data > 0);
        // Ten times the size of the whole file, header included. The product must fit in 32 bits,
        // which it does for six seconds of 24-bit stereo: about 1.6 MB gives about 16 MB.
        const quint32 claimed = quint32(bytes.size()) * 10;
        // The size field follows the four letters of the chunk's name. Only these four bytes
        // change; the samples stay whole, so the full six seconds are still expected.
        f.seek(data + 4);
        f.write(reinterpret_cast<const char *>(&claimed), 4);
    }

    // Two MP3 streams one after the other, the second with another rate and channel count.
    QVERIFY(
        ffmpeg(noiseInput(3, 1) + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-write_xing",
                                              "0", "-id3v2_version", "0", src("part1.mp3")}));
    QVERIFY(
        ffmpeg(noiseInput(3, 2) + QStringList{"-ac", "1", "-ar", "32000", "-c:a", "libmp3lame", "-write_xing",
                                              "0", "-id3v2_version", "0", src("part2.mp3")}));
    {
        // The parts are joined byte by byte. They were made without a Xing frame or an ID3 tag,
        // since a length stored in the first part would describe that part alone, and a tag would
        // stand in the middle of the stream.
        QFile chained(src("chained.mp3"));
        QVERIFY(chained.open(QIODevice::WriteOnly));
        for (const char *part : {"part1.mp3", "part2.mp3"}) {
            QFile f(src(part));
            QVERIFY(f.open(QIODevice::ReadOnly));
            chained.write(f.readAll());
        }
    }

    // A longer source for the progress and cancel tests (decodes in about a second).
    QVERIFY(ffmpeg(
        QStringList{"-f", "lavfi", "-i", "sine=f=440:d=600"} +
        QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "64k", src("long.mp3")}));
}

void TestKorvelWav::extractsWholeSource_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("mp3") << "a.mp3";
    QTest::newRow("flac at 48 kHz") << "a.flac";
    QTest::newRow("ogg vorbis") << "a.ogg";
    QTest::newRow("aac in mp4 at 22.05 kHz") << "a.m4a";
    QTest::newRow("h264 video with aac") << "video.mp4";
    QTest::newRow("mono wav") << "mono.wav";
    QTest::newRow("5.1 wav") << "surround51.wav";
    QTest::newRow("8-bit wav") << "u8.wav";
    QTest::newRow("float wav at 96 kHz") << "float.wav";
    QTest::newRow("24-bit wav") << "s24.wav";
    QTest::newRow("one second") << "one-second.mp3";
    QTest::newRow("mp3 with cover art") << "cover-art.mp3";
    QTest::newRow("wav with a lying size") << "lying.wav";
    QTest::newRow("mp3 changing rate and channels midway") << "chained.mp3";
    QTest::newRow("path with spaces, quotes, non-ASCII") << "it's a \"song\" — été 音乐.ogg";
}

void TestKorvelWav::extractsWholeSource() {
    QFETCH(QString, name);
    // The output name has a blank, quotes and an accent too, so every row also tests an awkward
    // output path.
    const QString output = out("x y \"é\".wav");
    QFile::remove(output);
    QVERIFY(convertWav(src(name), output));
    // One name exactly: the output is there under the name asked for, and no temporary file is
    // left beside it.
    QCOMPARE(outputFolder(), QStringList{QFileInfo(output).fileName()});

    const QJsonObject probed = probe(output);
    const QJsonArray streams = streamsOf(probed);
    QCOMPARE(streams.size(), 1);
    const QJsonObject a = streams[0].toObject();
    QCOMPARE(a.value("codec_name").toString(), QStringLiteral("pcm_s16le"));
    QCOMPARE(a.value("channels").toInt(), 2);
    QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("44100"));
    QCOMPARE(formatOf(probed).value("format_name").toString(), QStringLiteral("wav"));

    // The samples are the source's, as the ffmpeg command decodes it to the same format.
    const QVector<qint16> ours = decodeS16(output, 2, 44100);
    const QVector<qint16> reference = decodeS16(src(name), 2, 44100);
    QVERIFY(!reference.isEmpty());
    // An equal count proves that nothing was lost at the start or the end. The counts cover both
    // channels, so the message halves them: 529200 values are 264600 samples per channel, or 6 s.
    QVERIFY2(
        ours.size() == reference.size(),
        qPrintable(
            QStringLiteral("%1 samples, ffmpeg gives %2").arg(ours.size() / 2).arg(reference.size() / 2)));
    const qsizetype n = std::min(ours.size(), reference.size());
    int worst = 0;
    for (qsizetype i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(reference[i])));
    // One step of 16 bits is allowed for rounding; a shift by even a single sample would give far
    // larger differences in noise.
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    QFile::remove(output);
}

void TestKorvelWav::damagedInputConvertsOrFailsCleanly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // made here when not empty
    QTest::addColumn<int>("outcome");        // 1 converts, 0 fails, -1 either (then checked as such)

    // The generator has a fixed start value, so the bytes are the same on every run and a failure
    // can be repeated. The top byte is taken because the low bits of such a generator repeat after
    // short cycles.
    QByteArray random(64 * 1024, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : random) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    // A null array means that no file is made. The next row's QByteArray("") is empty but not
    // null, so there a file of zero bytes is written.
    QTest::newRow("missing file") << "missing.mp3" << QByteArray() << 0;
    QTest::newRow("empty file") << "empty.mp3" << QByteArray("") << 0;
    QTest::newRow("random bytes named .mp3") << "random.mp3" << random << 0;
    // "cut:", "damage:" and "noaudio" are not file contents but recipes, which the test turns into
    // a file made from a shared source or by ffmpeg.
    QTest::newRow("truncated mp3") << "truncated.mp3" << QByteArray("cut:a.mp3") << -1;
    QTest::newRow("truncated mp4") << "truncated.mp4" << QByteArray("cut:video.mp4") << -1;
    QTest::newRow("truncated mp4 with its index in front")
        << "truncated-faststart.mp4" << QByteArray("cut:video-faststart.mp4") << -1;
    QTest::newRow("mp3 damaged in the middle") << "damaged.mp3" << QByteArray("damage:a.mp3") << -1;
    QTest::newRow("video without audio") << "silent.mp4" << QByteArray("noaudio") << 0;
}

void TestKorvelWav::damagedInputConvertsOrFailsCleanly() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);

    const QString path = src(name);
    if (content == "noaudio") {
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=25", "-c:v", "libx264", "-preset",
                        "ultrafast", path}));
    } else if (content.startsWith("cut:") || content.startsWith("damage:")) {
        QFile from(src(QString::fromLatin1(content.mid(content.indexOf(':') + 1))));
        QVERIFY(from.open(QIODevice::ReadOnly));
        QByteArray bytes = from.readAll();
        // A cut keeps the first 60 percent: 100000 bytes become 60000. Damage overwrites 20000
        // bytes from the middle on and keeps the length, so the end of the file is intact.
        if (content.startsWith("cut:"))
            bytes.truncate(bytes.size() * 6 / 10);
        else
            bytes.replace(bytes.size() / 2, 20000, QByteArray(20000, '\x5a'));
        QFile to(path);
        QVERIFY(to.open(QIODevice::WriteOnly));
        to.write(bytes);
    } else if (!content.isNull()) {
        QFile to(path);
        QVERIFY(to.open(QIODevice::WriteOnly));
        to.write(content);
    }
    // Taken after the file was made and before the conversion, for the comparison at the end. A
    // missing file gives an empty array, and that comparison is then skipped.
    const QByteArray before = QFile::exists(path) ? [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()
                                                  : QByteArray();

    const QString output = out("damaged.wav");
    const bool converted = convertWav(path, output);
    if (outcome >= 0)
        QCOMPARE(int(converted), outcome);
    // A damaged source that converts must still give a usable WAV: one stream with more than half
    // a second of sound. Removing it here lets the folder check below hold for both outcomes.
    if (converted) {
        const QJsonObject probed = probe(output);
        QCOMPARE(streamsOf(probed).size(), 1);
        QVERIFY(durationOf(probed) > 0.5);
        QVERIFY(QFile::remove(output));
    }
    QVERIFY(outputFolder().isEmpty());
    if (QFile::exists(path)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // the input is never written
    }
}

void TestKorvelWav::unusableOutputFailsAndLeavesNothing_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("missing folder") << "no/such/folder" << false;
    QTest::newRow("read-only folder") << "locked" << true;
    QTest::newRow("folder nobody may create in") << "/proc" << false;
}

void TestKorvelWav::unusableOutputFailsAndLeavesNothing() {
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    // An absolute folder such as /proc is used as it stands; other names are placed under out/.
    const QString dir = folder.startsWith('/') ? folder : out(folder);
    // Permissions do not stop the superuser; an immutable folder does, where the file system has them.
    const bool asRoot = geteuid() == 0;
    if (readOnly) {
        QVERIFY(QDir().mkpath(dir));
        if (asRoot) {
            if (runTool("chattr", {"+i", dir}).exitCode != 0)
                QSKIP("running as root on a file system without immutable folders");
        } else {
            // Without the write permission no file can be created, but reading and entering still
            // work, so the folder can be listed afterwards.
            QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    }
    Job job;
    QVERIFY(job.setInput(src("a.mp3")));
    job.prepareWav(dir + "/x.wav");
    QVERIFY(!job.convert());
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_OPEN_OUTPUT));
    if (readOnly) {
        // This must come before the clean-up: the immutable flag has to go first, then the
        // permissions come back, and only then can the folder be removed.
        QVERIFY(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
        if (asRoot)
            runTool("chattr", {"-i", dir});
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(dir).removeRecursively();
    }
    QVERIFY(outputFolder().isEmpty());
}

void TestKorvelWav::fullDiskFailsAndLeavesNothing_data() {
    QTest::addColumn<bool>("ringtone");
    QTest::newRow("wav") << false;
    QTest::newRow("ringtone") << true;
}

// A file-size limit makes every write past it fail, as a full disk does.
void TestKorvelWav::fullDiskFailsAndLeavesNothing() {
    QFETCH(bool, ringtone);
    Job job;
    QVERIFY(job.setInput(src("a.flac")));
    if (ringtone)
        job.prepareRingtone(out("full.m4r"), 0, 6);
    else
        job.prepareWav(out("full.wav"));

    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the library can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, because a process without privileges may raise it again up
    // to the hard one. Six seconds of WAV need about 1 MB, far more than these 20000 bytes.
    small.rlim_cur = 20000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool converted = job.convert();
    // Put back before any check, since a failing check leaves the function at once and the limit
    // holds for the whole process.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!converted);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_WRITE));
    QVERIFY(outputFolder().isEmpty());
}

void TestKorvelWav::outputOnTheInputIsRefused() {
    const QString copy = out("input.flac");
    QVERIFY(QFile::copy(src("a.flac"), copy));
    const qint64 size = QFileInfo(copy).size();
    Job job;
    QVERIFY(job.setInput(copy));
    // The two paths differ as text, so comparing strings would not find that they name one file.
    job.prepareWav(out("./input.flac")); // another spelling of the same file
    QVERIFY(!job.convert());
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_SAME_FILE));
    QCOMPARE(QFileInfo(copy).size(), size);
    QCOMPARE(outputFolder(), QStringList{"input.flac"});
    QVERIFY(QFile::remove(copy));
}

void TestKorvelWav::replacesAnExistingOutput() {
    const QString output = out("existing.wav");
    {
        QFile f(output);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    QVERIFY(convertWav(src("one-second.mp3"), output));
    // One readable audio stream shows that the old text is gone and not merely written over in
    // part.
    QCOMPARE(streamsOf(probe(output)).size(), 1);
    QCOMPARE(outputFolder(), QStringList{"existing.wav"});
    QVERIFY(QFile::remove(output));
}

void TestKorvelWav::progressRisesToHundredWhileConverting() {
    Job job;
    QVERIFY(job.setInput(src("long.mp3")));
    job.prepareWav(out("long.wav"));
    QCOMPARE(AV_GetProgress(job.handle()), 0);

    // Atomic because the loop below reads it while the worker runs. The plain bool beside it is
    // read only after join(), which makes the worker's write visible.
    std::atomic<bool> done{false};
    bool converted = false;
    std::thread worker([&] {
        converted = job.convert();
        done = true;
    });
    QVector<int> seen;
    // Only changes are recorded: readings of 0, 0, 1, 1, 2 are kept as 0, 1, 2. That is why the
    // later check can ask for a strict rise, and a fall would show as a smaller value.
    while (!done) {
        const int p = AV_GetProgress(job.handle());
        if (seen.isEmpty() || seen.last() != p)
            seen << p;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Joined before the first check that can leave the function, because destroying a running
    // std::thread ends the program.
    worker.join();
    QVERIFY(converted);
    QCOMPARE(AV_GetProgress(job.handle()), 100);
    for (qsizetype i = 1; i < seen.size(); ++i)
        QVERIFY2(seen[i] > seen[i - 1], "progress never falls back");
    QVERIFY(seen.first() >= 0);
    QVERIFY(seen.last() <= 100);
    // Steady: many small steps below 100, not a jump at the end.
    QVERIFY2(seen.size() >= 20, qPrintable(QStringLiteral("only %1 progress values").arg(seen.size())));
    QVERIFY(QFile::remove(out("long.wav")));
}

void TestKorvelWav::closingTheHandleStopsTheConversion() {
    const int32_t handle = AV_Open();
    QVERIFY(AV_SetInputpath(handle, QFile::encodeName(src("long.mp3")).constData()));
    AV_SetOutputFormatEx(handle, KORVEL_FORMAT_WAV);
    AV_SetAudioAttr(handle, audioAttr("pcm_s16le", 2, 44100, 16000));
    AV_SetOutputPath(handle, QFile::encodeName(out("cancelled.wav")).constData());

    // Starts at -1, so the 0 expected below can only come from AV_Convert.
    int32_t result = -1;
    std::thread worker([&] { result = AV_Convert(handle); });
    // Waits until the conversion is really under way, so that the close meets a running AV_Convert
    // and not one that has yet to begin.
    while (AV_GetProgress(handle) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QCOMPARE(AV_Close(handle), 1);
    worker.join();
    QCOMPARE(result, 0);
    QVERIFY(outputFolder().isEmpty());
    // The closed handle is asked once more: it must answer 0, not the progress it had reached.
    QCOMPARE(AV_GetProgress(handle), 0);
}

// Runs with a core application only, so no display is needed. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestKorvelWav)
#include "test_korvel_wav.moc"
