// Hostile and damaged media, and awkward outputs. Every row runs the program's two jobs (the waveform WAV
// and a ringtone) and says what must come out: a valid file or one error code. Always: the job ends
// within a time bound, nothing is left beside the output or the input, and the input is unchanged.
// Inputs are made here with the ffmpeg command and by editing bytes of files it made; names are given
// relative to the row's folder, as a name with a colon is most easily mistaken for a protocol then.
#include "korvel_test_support.h"
#include "wav_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <future>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace korveltest;

namespace {

constexpr int Valid = 0; // an outcome: the job wrote a valid file
constexpr auto Bound = std::chrono::seconds(60);

// What is in a folder: each name (raw bytes) with its type, and the content's hash for regular files.
// A FIFO is never opened.
QMap<QByteArray, QByteArray> snapshot(const QByteArray &folder) {
    QMap<QByteArray, QByteArray> entries;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return entries;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            entries.insert(name, "?");
        } else if (S_ISREG(st.st_mode)) {
            QFile f(QString::fromLocal8Bit(path));
            QByteArray content;
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                content = f.readAll();
            entries.insert(name,
                           "file " + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096] = {};
            const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
            entries.insert(name, "link " + QByteArray(target, n > 0 ? int(n) : 0));
        } else {
            entries.insert(name, "other " + QByteArray::number(st.st_mode & S_IFMT));
        }
    }
    ::closedir(dir);
    return entries;
}

bool writeBytes(const QByteArray &path, const QByteArray &bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// Removes a folder and everything in it, whatever bytes its names hold (QDir needs names it can decode).
bool removeTree(const QByteArray &folder) {
    return ::nftw(
               folder.constData(),
               [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); }, 16,
               FTW_DEPTH | FTW_PHYS) == 0;
}

QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where a FLAC file's frames begin: after "fLaC" and the metadata blocks, the last of which is flagged.
qsizetype flacFramesAt(const QByteArray &flac) {
    qsizetype at = 4;
    while (at + 4 <= flac.size()) {
        const bool last = quint8(flac[at]) & 0x80;
        at += 4 + ((quint8(flac[at + 1]) << 16) | (quint8(flac[at + 2]) << 8) | quint8(flac[at + 3]));
        if (last)
            break;
    }
    return at;
}

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return bytes;
}

// Two seconds of the fixture's music as 32-bit float, with `spike` at one sample of the left channel.
QByteArray floatWav(float spike, int at) {
    const std::vector<std::int16_t> music = WavFixture::music(88200);
    QByteArray samples;
    for (size_t i = 0; i < music.size(); ++i) {
        const float v = i == size_t(2 * at) ? spike : float(music[i]) / 32768.0f;
        samples.append(reinterpret_cast<const char *>(&v), 4);
    }
    WavFixture::Layout layout;
    layout.tag = 3;
    layout.bits = 32;
    return WavFixture::wav(layout, samples);
}

struct JobOutcome {
    int input = -1; // 0 when AV_SetInputpath accepted the input, else its error
    int wav = -1;   // Valid, or the error of the WAV job
    int m4r = -1;   // Valid, or the error of the ringtone job
};

// One job of the program's call order; returns Valid or the error, and the input's error in *input.
int runJob(const QByteArray &input, const QByteArray &output, bool ringtone, int *inputError) {
    Job job;
    if (AV_SetInputpath(job.handle(), input.constData()) == 0) {
        *inputError = job.lastError();
        return job.lastError();
    }
    *inputError = 0;
    AV_SetOutputFormatEx(job.handle(), ringtone ? KORVEL_FORMAT_M4R : KORVEL_FORMAT_WAV);
    AV_SetAudioAttr(job.handle(), ringtone ? audioAttr("mpeg4AAc", 2, 48000, 128000)
                                           : audioAttr("pcm_s16le", 2, 44100, 16000));
    if (ringtone)
        AV_SetCutTime(job.handle(), 0, 40);
    AV_SetOutputPath(job.handle(), output.constData());
    return job.convert() ? Valid : job.lastError();
}

// Runs both jobs on a worker thread. False when they have not ended within the bound; the worker is
// then left behind (a job stuck in a blocking open cannot be stopped from outside).
bool runBothJobs(const QByteArray &input, const QByteArray &wav, const QByteArray &m4r, JobOutcome *outcome) {
    auto result = std::make_shared<std::promise<JobOutcome>>();
    std::future<JobOutcome> done = result->get_future();
    std::thread([result, input, wav, m4r] {
        JobOutcome o;
        int ignored = 0;
        o.wav = runJob(input, wav, false, &o.input);
        o.m4r = runJob(input, m4r, true, &ignored);
        result->set_value(o);
    }).detach();
    if (done.wait_for(Bound) != std::future_status::ready)
        return false;
    *outcome = done.get();
    return true;
}

} // namespace

class TestKorvelHostile : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void hostileInputs_data();
    void hostileInputs();
    void hostileOutputs_data();
    void hostileOutputs();
    void partFileHasARecognisableName();
    void floatSpikesBecomeSilenceOrFullScale_data();
    void libavMessagesStayOffStderr();
    void floatSpikesBecomeSilenceOrFullScale();

  private:
    // Makes the row's input `name` in the current folder as `recipe` says.
    void makeInput(const QByteArray &name, const QByteArray &recipe);
    void verifyOutput(const QByteArray &path, bool ringtone);
    QByteArray base(const char *name) const { return QFile::encodeName(m_dir.filePath("base/")) + name; }

    QTemporaryDir m_dir;
    QString m_previousFolder;
    int m_row = 0;
};

// An ffprobe check that the output is what its format promises. ffprobe reads it through a link with a
// plain name, as a name that is not UTF-8 does not survive the way to its command line.
void TestKorvelHostile::verifyOutput(const QByteArray &path, bool ringtone) {
    const QByteArray link = QFile::encodeName(m_dir.filePath("probed"));
    const QByteArray target =
        path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
    QCOMPARE(::symlink(target.constData(), link.constData()), 0);
    const QJsonObject probed = probe(QFile::decodeName(link));
    ::unlink(link.constData());
    const QJsonArray streams = streamsOf(probed);
    QCOMPARE(streams.size(), 1);
    const QJsonObject a = streams[0].toObject();
    QCOMPARE(a.value("codec_name").toString(),
             ringtone ? QStringLiteral("aac") : QStringLiteral("pcm_s16le"));
    QCOMPARE(a.value("channels").toInt(), 2);
    QCOMPARE(a.value("sample_rate").toString(), ringtone ? QStringLiteral("48000") : QStringLiteral("44100"));
    QVERIFY(durationOf(probed) > 0);
}

void TestKorvelHostile::initTestCase() {
    qunsetenv("QUAVIX_LIBAV_LOG"); // read once, at the library's first use
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("base"));
    m_previousFolder = QDir::currentPath();
    const QString b = m_dir.filePath("base/");
    const QStringList noise = noiseInput(6);
    QVERIFY(ffmpeg(
        noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", b + "a.mp3"}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libvorbis", b + "a.ogg"}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "wavpack", b + "a.wv"}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "tta", b + "a.tta"}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "wmav2", b + "a.wma"}));
    const QStringList video{"-f", "lavfi", "-i", "testsrc=d=6:s=160x120:r=25"};
    QVERIFY(ffmpeg(video + noise +
                   QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-ac", "2",
                               "-shortest", b + "a.mp4"}));
    QVERIFY(ffmpeg({"-i", b + "a.mp4", "-c", "copy", "-movflags", "+faststart", b + "faststart.mp4"}));
    QVERIFY(ffmpeg(video +
                   QStringList{"-t", "2", "-c:v", "libx264", "-preset", "ultrafast", b + "no-audio.mp4"}));
    QVERIFY(ffmpeg(noise + noiseInput(6, 3) +
                   QStringList{"-map", "0:a", "-map", "1:a", "-c:a:0", "libvorbis", "-ac:a:0", "2", "-c:a:1",
                               "flac", "-ac:a:1", "1", b + "two-audio.mkv"}));
    // FLAC: frames at 44.1 kHz, frames at 1 Hz, and ten hours of silence at 1000 Hz in 18 KB.
    QVERIFY(
        ffmpeg(noiseInput(3) + QStringList{"-ac", "2", "-ar", "44100", "-sample_fmt", "s16", b + "a.flac"}));
    QVERIFY(writeBytes(QFile::encodeName(b + "one-hz.raw"), randomBytes(80000)));
    QVERIFY(ffmpeg({"-f", "s16le", "-ar", "1", "-ac", "2", "-i", b + "one-hz.raw", b + "one-hz.flac"}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=1000:cl=stereo", "-t", "36000", "-sample_fmt", "s16",
                    "-frame_size", "65535", b + "silence.flac"}));
}

void TestKorvelHostile::cleanupTestCase() {
    QDir::setCurrent(m_previousFolder);
}

void TestKorvelHostile::makeInput(const QByteArray &name, const QByteArray &recipe) {
    const QList<QByteArray> parts = recipe.split(':');
    const QByteArray &kind = parts[0];
    const QByteArray arg = parts.size() > 1 ? parts[1] : QByteArray();
    const QByteArray arg2 = parts.size() > 2 ? parts[2] : QByteArray();
    const std::vector<std::int16_t> music = WavFixture::music(88200);
    const QByteArray pcm = WavFixture::pcm16(music);
    WavFixture::Layout layout;

    if (kind == "copy") {
        QVERIFY(writeBytes(name, readBytes(QString::fromLatin1(base(arg)))));
    } else if (kind == "cut") {
        // arg2: a fraction of the file, or a byte count when it has no point.
        const QByteArray bytes = readBytes(QString::fromLatin1(base(arg)));
        const qsizetype keep =
            arg2.contains('.') ? qsizetype(bytes.size() * arg2.toDouble()) : arg2.toLongLong();
        QVERIFY(writeBytes(name, bytes.left(keep)));
    } else if (kind == "cut-index") {
        // Everything before the index box: the media data without its table of contents.
        const QByteArray bytes = readBytes(QString::fromLatin1(base(arg)));
        const qsizetype moov = bytes.lastIndexOf("moov");
        QVERIFY(moov > 4);
        QVERIFY(writeBytes(name, bytes.left(moov - 4)));
    } else if (kind == "flac-rate-drop") {
        // The frames of a 1 Hz FLAC after those of a 44.1 kHz one, whose header the file keeps.
        const QByteArray first = readBytes(QString::fromLatin1(base("a.flac")));
        const QByteArray second = readBytes(QString::fromLatin1(base("one-hz.flac")));
        QVERIFY(writeBytes(name, first + second.mid(flacFramesAt(second))));
    } else if (kind == "flac-no-length") {
        // STREAMINFO's count of samples (36 bits from bit 4 of byte 21) set to "unknown".
        QByteArray bytes = readBytes(QString::fromLatin1(base(arg)));
        bytes[21] = char(bytes[21] & 0xF0);
        bytes.replace(22, 4, QByteArray(4, '\0'));
        QVERIFY(writeBytes(name, bytes));
    } else if (kind == "empty") {
        QVERIFY(writeBytes(name, QByteArray()));
    } else if (kind == "random") {
        QVERIFY(writeBytes(name, randomBytes(64 * 1024)));
    } else if (kind == "wav") {
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "wav-data-size") {
        layout.dataSize = std::uint32_t(arg.toULongLong(nullptr, 0));
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "wav-channels") {
        layout.channels = arg.toInt();
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "wav-mask") {
        // arg: the channel count; arg2: the channel mask of an extensible header.
        layout.channels = arg.toInt();
        layout.extensible = true;
        layout.channelMask = std::uint32_t(arg2.toULongLong(nullptr, 0));
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "rf64") {
        // An RF64 file whose ds64 chunk claims arg bytes of samples.
        layout.riffId = "RF64";
        layout.riffSize = 0xFFFFFFFF;
        layout.dataSize = 0xFFFFFFFF;
        layout.ds64Data = arg.toULongLong(nullptr, 0);
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "wav-rate") {
        layout.sampleRate = int(std::uint32_t(arg.toULongLong(nullptr, 0)));
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "wav-codec") {
        layout.tag = std::uint16_t(arg.toUInt(nullptr, 0)); // a format tag no decoder knows
        QVERIFY(writeBytes(name, WavFixture::wav(layout, pcm)));
    } else if (kind == "float") {
        QVERIFY(writeBytes(name, floatWav(arg.toFloat(), 44100)));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == "folder") {
        QCOMPARE(::mkdir(name.constData(), 0755), 0);
    } else if (kind == "link") {
        QCOMPARE(::symlink(arg.constData(), name.constData()), 0);
    } else if (kind == "link-loop") {
        QCOMPARE(::symlink("loop-b.mp3", name.constData()), 0);
        QCOMPARE(::symlink(name.constData(), "loop-b.mp3"), 0);
    } else if (kind == "hls" || kind == "concat") {
        // A playlist or a concat script naming another local media file beside it.
        QVERIFY(writeBytes("other.mp3", readBytes(QString::fromLatin1(base("a.mp3")))));
        const QByteArray text = kind == "hls"
                                    ? QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:7\n"
                                                 "#EXTINF:6.0,\nother.mp3\n#EXT-X-ENDLIST\n")
                                    : QByteArray("ffconcat version 1.0\nfile other.mp3\n");
        QVERIFY(writeBytes(name, text));
    } else {
        QFAIL(recipe.constData());
    }
}

void TestKorvelHostile::hostileInputs_data() {
    QTest::addColumn<QByteArray>("name");   // the input's file name, raw bytes
    QTest::addColumn<QByteArray>("recipe"); // how makeInput makes it
    QTest::addColumn<int>("input");         // 0: AV_SetInputpath accepts it; else its error
    QTest::addColumn<int>("wav");           // Valid, or the WAV job's error
    QTest::addColumn<int>("m4r");           // Valid, or the ringtone job's error

    const int open = KORVEL_ERROR_OPEN_INPUT;
    const int noAudio = KORVEL_ERROR_NO_AUDIO;
    auto refused = [](const char *row, const QByteArray &name, const QByteArray &recipe, int error) {
        QTest::newRow(row) << name << recipe << error << error << error;
    };
    auto converts = [](const char *row, const QByteArray &name, const QByteArray &recipe) {
        QTest::newRow(row) << name << recipe << 0 << Valid << Valid;
    };

    refused("empty file", "empty.mp3", "empty", open);
    refused("random bytes named .mp3", "random.mp3", "random", open);
    refused("random bytes named .wav", "random.wav", "random", open);
    refused("random bytes named .m4a", "random.m4a", "random", open);
    refused("random bytes named .ogg", "random.ogg", "random", open);

    refused("mp3 cut to 100 bytes", "cut.mp3", "cut:a.mp3:100", open);
    converts("mp3 cut to 4000 bytes", "cut.mp3", "cut:a.mp3:4000");
    converts("mp3 cut in half", "cut.mp3", "cut:a.mp3:0.5");
    converts("mp3 cut one byte short", "cut.mp3", "cut:a.mp3:0.9999");
    refused("mp4 cut in half (index at the end)", "cut.mp4", "cut:a.mp4:0.5", open);
    refused("mp4 with its index cut off", "cut.mp4", "cut-index:a.mp4", open);
    refused("mp4 cut inside its index", "cut.mp4", "cut:a.mp4:0.99", open);
    refused("mp4 cut inside its index at the front", "cut.mp4", "cut:faststart.mp4:1000", open);
    converts("mp4 with its index in front, cut in half", "cut.mp4", "cut:faststart.mp4:0.5");
    refused("ogg cut inside its headers", "cut.ogg", "cut:a.ogg:3000", open);
    // Lossless and WMA files that break off inside a packet: what is there is used.
    converts("wavpack cut in half", "cut.wv", "cut:a.wv:0.5");
    converts("tta cut in half", "cut.tta", "cut:a.tta:0.5");
    converts("wma cut in half", "cut.wma", "cut:a.wma:0.5");
    converts("ogg cut in half", "cut.ogg", "cut:a.ogg:0.5");
    converts("ogg cut one byte short", "cut.ogg", "cut:a.ogg:0.9999");

    converts("wav", "plain.wav", "wav");
    converts("wav claiming no data", "lying.wav", "wav-data-size:0");
    converts("wav claiming 0xFFFFFFFF bytes of data", "lying.wav", "wav-data-size:0xFFFFFFFF");
    converts("wav claiming more data than the file has", "lying.wav", "wav-data-size:1000000");
    refused("wav with 0 channels", "lying.wav", "wav-channels:0", noAudio);
    converts("wav with 1 channel", "lying.wav", "wav-channels:1");
    refused("wav with 1000 channels", "lying.wav", "wav-channels:1000", noAudio);
    // Channel counts without a standard layout, and masks naming speakers the mixer has no rule for.
    for (const int channels : {9, 10, 15, 17, 23, 25, 40, 64})
        QTest::addRow("wav with %d channels", channels)
            << QByteArray("many.wav") << "wav-channels:" + QByteArray::number(channels) << 0 << Valid
            << Valid;
    converts("wav with 10 channels and their mask", "many.wav", "wav-mask:10:0x3FF");
    converts("wav with 32 channels and their mask", "many.wav", "wav-mask:32:0xFFFFFFFF");
    converts("wav with 63 channels, a mask of 32", "many.wav", "wav-mask:63:0xFFFFFFFF");
    converts("rf64 claiming 2^62 bytes", "huge.wav", "rf64:0x4000000000000000");
    refused("wav at 0 Hz", "lying.wav", "wav-rate:0", open);
    refused("wav at 1 Hz", "lying.wav", "wav-rate:1", noAudio);
    refused("wav at 999 Hz", "lying.wav", "wav-rate:999", noAudio);
    converts("wav at 1000 Hz", "slow.wav", "wav-rate:1000");
    refused("wav at 0xFFFFFFFF Hz", "lying.wav", "wav-rate:0xFFFFFFFF", open);
    refused("wav of a codec without decoder", "unknown.wav", "wav-codec:0x7777", noAudio);
    converts("float wav with a NaN", "spike.wav", "float:nan");
    converts("float wav with an infinity", "spike.wav", "float:inf");
    converts("float wav with 1e30", "spike.wav", "float:1e30");

    const int damaged = KORVEL_ERROR_DECODE;
    QTest::newRow("flac whose frames drop to 1 Hz midway")
        << QByteArray("drop.flac") << QByteArray("flac-rate-drop") << 0 << damaged << damaged;
    // Ten hours would be a WAV of 6 GB: refused at once, or when the output outgrows what 18 KB can hold.
    // A ringtone's cut of it is fine.
    QTest::newRow("flac of 18 KB that lasts ten hours")
        << QByteArray("silence.flac") << QByteArray("copy:silence.flac") << 0 << damaged << Valid;
    QTest::newRow("same, its length not told")
        << QByteArray("silence.flac") << QByteArray("flac-no-length:silence.flac") << 0 << damaged << Valid;

    refused("video without sound", "silent.mp4", "copy:no-audio.mp4", noAudio);
    converts("two audio streams", "two.mkv", "copy:two-audio.mkv");

    refused("FIFO named x.mp3", "x.mp3", "fifo", open);
    refused("folder named x.mp3", "x.mp3", "folder", open);
    refused("link to a device", "zero.wav", "link:/dev/zero", open);
    refused("loop of links", "loop-a.mp3", "link-loop", open);
    refused("HLS playlist named song.mp3", "song.mp3", "hls", open);
    refused("concat script named song.mp3", "song.mp3", "concat", open);

    converts("name with spaces", "my song .mp3", "copy:a.mp3");
    converts("name with quotes", "it's \"x\".mp3", "copy:a.mp3");
    converts("name with a newline", "two\nlines.mp3", "copy:a.mp3");
    converts("name that is not UTF-8", "\xff\xfe\x80.mp3", "copy:a.mp3");
    converts("name with a leading dash", "-i.mp3", "copy:a.mp3");
    converts("name with a colon", "colon:name.mp3", "copy:a.mp3");
    converts("name like a protocol", "pipe:", "copy:a.mp3");
    converts("name like a URL", "http:x.mp3", "copy:a.mp3");
}

void TestKorvelHostile::hostileInputs() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, recipe);
    QFETCH(int, input);
    QFETCH(int, wav);
    QFETCH(int, m4r);

    // Each row in a fresh folder of its own, which is also the current folder.
    const QString folder = m_dir.filePath(QStringLiteral("row%1").arg(++m_row));
    QVERIFY(QDir().mkpath(folder + "/out"));
    QVERIFY(QDir::setCurrent(folder));
    makeInput(name, recipe);
    const QMap<QByteArray, QByteArray> before = snapshot(".");
    if (input == 0) {
        // A length that cannot be told is 0, never a negative or overflowed figure.
        Job probe;
        InputFileAttr attr;
        QVERIFY(AV_SetInputpath(probe.handle(), name.constData()) != 0);
        QVERIFY(AV_GetInputFileAttr(probe.handle(), &attr, nullptr, nullptr) != 0);
        QVERIFY2(attr.Duration >= 0, QByteArray::number(qint64(attr.Duration)).constData());
    }

    // Outputs carry the input's name too.
    const QByteArray wavOut = "out/" + name + ".wav";
    const QByteArray m4rOut = "out/" + name + ".m4r";
    JobOutcome outcome;
    QVERIFY2(runBothJobs(name, wavOut, m4rOut, &outcome), "the jobs did not end");
    QCOMPARE(outcome.input, input);
    QCOMPARE(outcome.wav, wav);
    QCOMPARE(outcome.m4r, m4r);

    QMap<QByteArray, QByteArray> written = snapshot("out");
    if (wav == Valid) {
        verifyOutput(wavOut, false);
        QVERIFY(written.remove(name + ".wav") == 1);
    }
    if (m4r == Valid) {
        verifyOutput(m4rOut, true);
        QVERIFY(written.remove(name + ".m4r") == 1);
    }
    QVERIFY2(written.isEmpty(), written.keys().join(", ").constData());
    QMap<QByteArray, QByteArray> after = snapshot(".");
    after.insert("out", before.value("out"));
    QCOMPARE(after, before);

    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(removeTree(QFile::encodeName(folder)));
}

void TestKorvelHostile::hostileOutputs_data() {
    QTest::addColumn<int>("nameBytes");      // the output's file name, its extension included
    QTest::addColumn<QByteArray>("already"); // what is at the output path: "", "folder" or a file's mode
    QTest::addColumn<int>("outcome");        // Valid, or the error of both jobs

    // The file-name limit is 255 bytes: up to it a name works, and the part-file must fit too.
    for (int n : {10, 246, 250, 255})
        QTest::addRow("name of %d bytes", n) << n << QByteArray() << Valid;
    QTest::newRow("name of 256 bytes") << 256 << QByteArray() << int(KORVEL_ERROR_OPEN_OUTPUT);
    QTest::newRow("an existing folder") << 20 << QByteArray("folder") << int(KORVEL_ERROR_OPEN_OUTPUT);
    QTest::newRow("an existing file, rw-r-----") << 20 << QByteArray("0640") << Valid;
    QTest::newRow("an existing file, r--------") << 20 << QByteArray("0400") << Valid;
}

void TestKorvelHostile::hostileOutputs() {
    QFETCH(int, nameBytes);
    QFETCH(QByteArray, already);
    QFETCH(int, outcome);

    const QByteArray folder = QFile::encodeName(m_dir.filePath("outputs"));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    const QByteArray source = base("a.mp3");
    for (const bool ringtone : {false, true}) {
        const QByteArray name = QByteArray(nameBytes - 4, 'n') + (ringtone ? ".m4r" : ".wav");
        const QByteArray path = folder + '/' + name;
        mode_t mode = 0;
        if (already == "folder") {
            QCOMPARE(::mkdir(path.constData(), 0755), 0);
        } else if (!already.isEmpty()) {
            mode = mode_t(already.toUInt(nullptr, 8));
            QVERIFY(writeBytes(path, "old content"));
            QCOMPARE(::chmod(path.constData(), mode), 0);
        }
        const QMap<QByteArray, QByteArray> before = snapshot(folder);

        Job job;
        QVERIFY(AV_SetInputpath(job.handle(), source.constData()));
        AV_SetOutputFormatEx(job.handle(), ringtone ? KORVEL_FORMAT_M4R : KORVEL_FORMAT_WAV);
        AV_SetCutTime(job.handle(), 0, 40);
        AV_SetOutputPath(job.handle(), path.constData());
        const bool converted = job.convert();
        QCOMPARE(converted ? Valid : job.lastError(), outcome);

        QMap<QByteArray, QByteArray> after = snapshot(folder);
        QMap<QByteArray, QByteArray> expected = before;
        if (converted) {
            verifyOutput(path, ringtone);
            struct stat st {};
            QCOMPARE(::stat(path.constData(), &st), 0);
            if (mode != 0)
                QCOMPARE(st.st_mode & 07777, mode); // a replaced file keeps its permissions
            after.remove(name);
            expected.remove(name);
        } else {
            // Refused before any work, not after converting the whole input.
            QCOMPARE(AV_GetProgress(job.handle()), 0);
        }
        QCOMPARE(after, expected);
        QVERIFY(removeTree(folder));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    }
    QVERIFY(removeTree(folder));
}

// A part-file left by a killed run is recognised by its fixed prefix, and its name is short.
void TestKorvelHostile::partFileHasARecognisableName() {
    const QString source = m_dir.filePath("base/long.mp3");
    QVERIFY(ffmpeg(
        {"-f", "lavfi", "-i", "sine=f=440:d=600", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "64k", source}));
    const QByteArray folder = QFile::encodeName(m_dir.filePath("parts"));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    const QByteArray output = folder + '/' + QByteArray(200, 'n') + ".wav";

    const int32_t handle = AV_Open();
    QVERIFY(AV_SetInputpath(handle, QFile::encodeName(source).constData()));
    AV_SetOutputFormatEx(handle, KORVEL_FORMAT_WAV);
    AV_SetOutputPath(handle, output.constData());
    int32_t result = -1;
    std::thread worker([&] { result = AV_Convert(handle); });
    while (AV_GetProgress(handle) < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QList<QByteArray> names = snapshot(folder).keys();
    QCOMPARE(AV_Close(handle), 1);
    worker.join();
    QCOMPARE(result, 0);

    QCOMPARE(names.size(), 1);
    const QByteArray prefix(KORVEL_PART_PREFIX);
    QVERIFY2(names[0].startsWith(prefix), names[0].constData());
    QCOMPARE(names[0].size(), prefix.size() + 8);
    QVERIFY(snapshot(folder).isEmpty());
}

void TestKorvelHostile::floatSpikesBecomeSilenceOrFullScale_data() {
    QTest::addColumn<float>("spike");
    QTest::addColumn<int>("expected");
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("+infinity") << std::numeric_limits<float>::infinity() << 0;
    QTest::newRow("-infinity") << -std::numeric_limits<float>::infinity() << 0;
    QTest::newRow("1e30") << 1e30f << 32767;
    QTest::newRow("-1e30") << -1e30f << -32768;
    QTest::newRow("1.5") << 1.5f << 32767;
}

// At the source's own rate the WAV holds every sample as it was, but the spike.
void TestKorvelHostile::floatSpikesBecomeSilenceOrFullScale() {
    QFETCH(float, spike);
    QFETCH(int, expected);
    const int at = 30000;
    const QByteArray source = QFile::encodeName(m_dir.filePath("spike.wav"));
    const QString output = m_dir.filePath("spike-out.wav");
    QVERIFY(writeBytes(source, floatWav(spike, at)));
    QVERIFY(convertWav(QFile::decodeName(source), output));

    const QVector<qint16> samples = decodeS16(output, 2, 44100);
    const std::vector<std::int16_t> music = WavFixture::music(88200);
    QCOMPARE(size_t(samples.size()), music.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const int want = i == 2 * at ? expected : music[size_t(i)];
        if (samples[i] != want)
            QFAIL(qPrintable(QStringLiteral("sample %1 is %2, not %3").arg(i).arg(samples[i]).arg(want)));
    }
    QVERIFY(QFile::remove(output));
}

// FFmpeg reports damaged input on the host program's stderr unless the library routes its messages.
void TestKorvelHostile::libavMessagesStayOffStderr() {
    const QByteArray noIndex = QFile::encodeName(m_dir.filePath("no-index.mp4"));
    const QByteArray cutMp3 = QFile::encodeName(m_dir.filePath("cut.mp3"));
    QVERIFY(writeBytes(noIndex, readBytes(QString::fromLatin1(base("a.mp4"))).left(20000)));
    QVERIFY(writeBytes(cutMp3, readBytes(QString::fromLatin1(base("a.mp3"))).left(30000)));
    QTemporaryFile capture;
    QVERIFY(capture.open());

    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    int inputError = 0;
    const int refused = runJob(noIndex, QFile::encodeName(m_dir.filePath("x.wav")), false, &inputError);
    const int truncated = runJob(cutMp3, QFile::encodeName(m_dir.filePath("x.m4r")), true, &inputError);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);

    QCOMPARE(refused, int(KORVEL_ERROR_OPEN_INPUT));
    QCOMPARE(truncated, Valid);
    QCOMPARE(capture.readAll(), QByteArray());
    QVERIFY(QFile::remove(m_dir.filePath("x.m4r")));
}

QTEST_GUILESS_MAIN(TestKorvelHostile)
#include "test_korvel_hostile.moc"
