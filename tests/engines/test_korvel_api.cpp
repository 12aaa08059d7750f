// The library's handles and its probe: handles are independent, a handle that is not open is refused,
// and the probe reports what ffprobe reports about the file's best audio stream.
#include "korvel_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace korveltest;

// Drives the library through its C calls and the Job helper, and compares the results with
// ffprobe's. initTestCase makes the input files once in a temporary folder, and the later tests
// read them from there by name through src(). The tests go from record layout and refused handles,
// through probing good and unusable inputs, to conversions on several threads and repeated
// conversions on one handle. Calls on a handle follow an order: an input is set first, then the
// output is prepared, then the conversion runs, and a failure leaves its reason in that handle's
// last error.
class TestKorvelApi : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void recordsKeepTheirLayout();
    void handlesThatAreNotOpenAreRefused();
    void handlesAreIndependent();
    void probeDescribesTheAudioStream_data();
    void probeDescribesTheAudioStream();
    void unusableInputsAreRefused_data();
    void unusableInputsAreRefused();
    void jobsRunOnSeveralThreadsAtOnce();
    void oneHandleConvertsAgain();

  private:
    QString src(const QString &name) const { return m_dir.filePath(name); }
    // Inputs and converted outputs share this folder, so an output needs a name that no input
    // uses. The folder is deleted with the test object.
    QTemporaryDir m_dir;
};

void TestKorvelApi::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QStringList noise = noiseInput(5);
    // The codecs, channel counts, sample rates and the 192k here come back as expected values in
    // probeDescribesTheAudioStream_data, so a change to one needs the same change in the other.
    QVERIFY(ffmpeg(
        noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k", src("a.mp3")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "1", "-ar", "48000", src("mono.flac")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "6", "-ar", "48000", src("surround51.wav")}));
    QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=d=5:s=160x120:r=25"} + noise +
                   QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a", "96k", "-ac",
                               "2", "-ar", "32000", "-shortest", src("video.mp4")}));
    QVERIFY(ffmpeg(noise + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libvorbis",
                                       src("it's a \"song\" — été 音乐.ogg")}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=25", "-c:v", "libx264", "-preset",
                    "ultrafast", src("no-audio.mp4")}));
    // Opening for writing is enough to create the file with zero bytes; the QFile closes it when
    // it goes out of scope.
    QFile empty(src("empty.mp3"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

void TestKorvelApi::recordsKeepTheirLayout() {
    // The program reads these bytes at fixed places.
    AudioAttr a;
    std::memset(&a, 0, sizeof a);
    a.Channels = 0x11223344;
    a.SampleRate = 0x55667788;
    a.BitRate = 0x0A0B0C0D;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&a);
    QCOMPARE(sizeof a, size_t(140));
    // 0x44 is the low byte of 0x11223344, so these three checks fix the byte order (little-endian)
    // as well as the offsets 128, 132 and 136.
    QCOMPARE(bytes[128], static_cast<unsigned char>(0x44));
    QCOMPARE(bytes[132], static_cast<unsigned char>(0x88));
    QCOMPARE(bytes[136], static_cast<unsigned char>(0x0D));

    Job job;
    QVERIFY(job.setInput(src("a.mp3")));
    // The record is filled in a raw buffer of 0xEE bytes, so a duration the call did not write
    // would read back as a wildly wrong number instead of a plausible zero.
    std::vector<unsigned char> file(sizeof(InputFileAttr), 0xEE);
    QVERIFY(AV_GetInputFileAttr(job.handle(), reinterpret_cast<InputFileAttr *>(file.data()), &a, nullptr));
    // The buffer took its size from sizeof(InputFileAttr), so this pins the size of the struct.
    // 2604 is not a multiple of 8, so the record cannot have 8-byte alignment.
    QCOMPARE(file.size(), size_t(2604));
    int64_t duration = 0;
    // The duration is in microseconds, 5000000 for 5 s. It is copied out by offset, not read
    // through the field, so that a moved field is noticed.
    std::memcpy(&duration, file.data() + 2592, 8);
    QVERIFY(std::abs(duration - 5000000) < 60000);
}

void TestKorvelApi::handlesThatAreNotOpenAreRefused() {
    const int32_t closed = AV_Open();
    QVERIFY(closed != 0);
    QCOMPARE(AV_Close(closed), 1);
    InputFileAttr file{};
    AudioAttr audio{};
    // Four kinds of handle that are not open: zero, negative, closed and never given out. Nothing
    // is opened between the AV_Close above and the end of this loop, so the closed number cannot
    // have been given to a new handle.
    for (int32_t h : {int32_t(0), int32_t(-1), closed, int32_t(0x7FFFFFFF)}) {
        QCOMPARE(AV_SetInputpath(h, QFile::encodeName(src("a.mp3")).constData()), 0);
        QCOMPARE(AV_GetInputFileAttr(h, &file, &audio, nullptr), 0);
        QCOMPARE(AV_SetOutputFormatEx(h, KORVEL_FORMAT_WAV), 0);
        QCOMPARE(AV_SetAudioAttr(h, audioAttr("pcm_s16le", 2, 44100, 16000)), 0);
        QCOMPARE(AV_SetCutTime(h, 0, 10), 0);
        QCOMPARE(AV_SetOutputPath(h, "/tmp/x.wav"), 0);
        QCOMPARE(AV_Convert(h), 0);
        QCOMPARE(AV_GetProgress(h), 0);
        QCOMPARE(AV_GetLastError(h), 0);
        QCOMPARE(AV_Close(h), 0);
    }

    // An open handle refuses calls out of order with a reason.
    Job job;
    QCOMPARE(AV_GetInputFileAttr(job.handle(), &file, &audio, nullptr), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_NO_INPUT));
    QCOMPARE(AV_Convert(job.handle()), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_NO_INPUT));
    QCOMPARE(AV_SetInputpath(job.handle(), nullptr), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
    // An output format of 41, a negative start time and zero channels must each be refused; the
    // last error is read once, after the third call.
    QCOMPARE(AV_SetOutputFormatEx(job.handle(), 41), 0);
    QCOMPARE(AV_SetCutTime(job.handle(), -1, 10), 0);
    QCOMPARE(AV_SetAudioAttr(job.handle(), audioAttr("aac", 0, 48000, 128000)), 0);
    QCOMPARE(job.lastError(), int(KORVEL_ERROR_BAD_ARGUMENT));
}

void TestKorvelApi::handlesAreIndependent() {
    Job a, b, c;
    QVERIFY(a.handle() != 0 && b.handle() != 0 && c.handle() != 0);
    QVERIFY(a.handle() != b.handle() && b.handle() != c.handle() && a.handle() != c.handle());
    QVERIFY(a.setInput(src("a.mp3")));
    QVERIFY(b.setInput(src("mono.flac")));
    QVERIFY(!c.setInput(src("empty.mp3")));

    AudioAttr audio{};
    QVERIFY(AV_GetInputFileAttr(a.handle(), nullptr, &audio, nullptr));
    QCOMPARE(audio.Channels, 2);
    QVERIFY(AV_GetInputFileAttr(b.handle(), nullptr, &audio, nullptr));
    QCOMPARE(audio.Channels, 1);
    // The failure on c came after a's success, yet a still reports no error: the last error
    // belongs to the handle, not to the library as a whole.
    QCOMPARE(c.lastError(), int(KORVEL_ERROR_OPEN_INPUT));
    QCOMPARE(a.lastError(), int(KORVEL_ERROR_NONE));

    // Closing one leaves the others working; a failed input replaces an earlier good one.
    AV_Close(b.handle());
    QVERIFY(AV_GetInputFileAttr(a.handle(), nullptr, &audio, nullptr));
    QVERIFY(!a.setInput(src("missing.mp3")));
    QCOMPARE(AV_GetInputFileAttr(a.handle(), nullptr, &audio, nullptr), 0);
}

void TestKorvelApi::probeDescribesTheAudioStream_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bitRate"); // 0: the value ffprobe gives for the stream
    QTest::newRow("mp3") << "a.mp3"
                         << "mp3" << 2 << 44100 << 192000;
    QTest::newRow("mono flac") << "mono.flac"
                               << "flac" << 1 << 48000 << 0;
    // PCM has a fixed rate, so it can be worked out: 6 channels * 16 bits * 48000 samples =
    // 4608000 bits per second.
    QTest::newRow("5.1 wav") << "surround51.wav"
                             << "pcm_s16le" << 6 << 48000 << 6 * 16 * 48000;
    QTest::newRow("video: its audio stream") << "video.mp4"
                                             << "aac" << 2 << 32000 << 0;
    QTest::newRow("path with spaces, quotes, non-ASCII") << "it's a \"song\" — été 音乐.ogg"
                                                         << "vorbis" << 2 << 44100 << 0;
}

void TestKorvelApi::probeDescribesTheAudioStream() {
    QFETCH(QString, name);
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bitRate);

    Job job;
    QVERIFY(job.setInput(src(name)));
    InputFileAttr file;
    AudioAttr audio;
    std::memset(&file, 0, sizeof file);
    std::memset(&audio, 0, sizeof audio);
    QVERIFY(AV_GetInputFileAttr(job.handle(), &file, &audio, nullptr));

    const QJsonObject probed = probe(src(name));
    // ffprobe gives seconds, so they are scaled to microseconds; the two may differ by less than
    // 1000, which is 1 ms. The next check is looser, as it compares with the nominal 5 s.
    QVERIFY(std::abs(file.Duration - std::llround(durationOf(probed) * 1e6)) < 1000);
    QVERIFY(std::abs(file.Duration - 5000000) < 100000);
    QCOMPARE(QString::fromLatin1(audio.CodecName), codec);
    QCOMPARE(audio.Channels, channels);
    QCOMPARE(audio.SampleRate, rate);
    if (bitRate == 0) {
        // ffprobe writes bit_rate as a string. Where the stream has none, the conversion to int
        // yields 0 and the container's rate is used below.
        for (const QJsonValue &s : streamsOf(probed)) {
            if (s.toObject().value("codec_type").toString() == "audio")
                bitRate = s.toObject().value("bit_rate").toString().toInt();
        }
        if (bitRate == 0) // a lossless file's rate is its container's average
            bitRate = formatOf(probed).value("bit_rate").toString().toInt();
    }
    QCOMPARE(audio.BitRate, bitRate);
}

void TestKorvelApi::unusableInputsAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << "missing.mp3" << int(KORVEL_ERROR_OPEN_INPUT);
    QTest::newRow("empty file") << "empty.mp3" << int(KORVEL_ERROR_OPEN_INPUT);
    // "." resolves to the temporary folder itself, which exists but cannot be opened as media.
    QTest::newRow("folder") << "." << int(KORVEL_ERROR_OPEN_INPUT);
    // This file opens, so the refusal must carry a different code from the three rows above.
    QTest::newRow("video without audio") << "no-audio.mp4" << int(KORVEL_ERROR_NO_AUDIO);
}

void TestKorvelApi::unusableInputsAreRefused() {
    QFETCH(QString, name);
    QFETCH(int, error);
    Job job;
    QVERIFY(!job.setInput(src(name)));
    QCOMPARE(job.lastError(), error);
}

// Probes and conversions on several handles at once from several threads (run under the sanitizers to
// catch a race in the handle table).
void TestKorvelApi::jobsRunOnSeveralThreadsAtOnce() {
    // The threads count failures instead of using QVERIFY, which would only return from the lambda
    // and leave the test function running.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run; the rest is
        // captured by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                Job job;
                // Even threads read the FLAC and odd ones the MP3, so two threads at a time have
                // the same file as input.
                if (!job.setInput(src(t % 2 ? "a.mp3" : "mono.flac"))) {
                    ++failures;
                    continue;
                }
                // Thread and round make the name unique, as in t2-3.m4r, so no two conversions
                // write to the same file.
                const QString out = m_dir.filePath(QStringLiteral("t%1-%2.m4r").arg(t).arg(i));
                job.prepareRingtone(out, 1, 2);
                if (!job.convert() || AV_GetProgress(job.handle()) != 100)
                    ++failures;
                QFile::remove(out);
            }
        });
    }
    // Meanwhile this thread keeps the handle table changing: it asks for the progress of numbers 0
    // to 199, open or not, and opens handles of its own. It closes only the handle it has just
    // opened, never a worker's.
    for (int i = 0; i < 200; ++i) {
        AV_GetProgress(i);
        AV_Close(AV_Open());
    }
    for (std::thread &t : threads)
        t.join();
    // Checked only after every join: a QVERIFY or QCOMPARE that returned earlier would destroy
    // running threads, which ends the program.
    QCOMPARE(failures.load(), 0);
}

// The file the probe opened serves the first conversion; a second one on the same handle reads it anew.
void TestKorvelApi::oneHandleConvertsAgain() {
    Job job;
    // The input is set once for all three conversions; only the output settings change between
    // them.
    QVERIFY(job.setInput(src("video.mp4")));
    const QString wav = m_dir.filePath("again.wav");
    const QString first = m_dir.filePath("first.m4r");
    const QString second = m_dir.filePath("second.m4r");
    job.prepareWav(wav);
    QVERIFY(job.convert());
    job.prepareRingtone(first, 2, 2);
    QVERIFY(job.convert());
    job.prepareRingtone(second, 3, 1);
    QVERIFY(job.convert());
    // A decode of the video's AAC gives whole frames, so the WAV may run a frame past 5 s.
    QVERIFY2(std::abs(durationOf(probe(wav)) - 5.0) < 0.05,
             qPrintable(QString::number(durationOf(probe(wav)))));
    // The last argument of prepareRingtone is the length in seconds, here 2 and then 1. A cut must
    // be exact to 2 ms, much tighter than the 50 ms allowed for the uncut WAV.
    QVERIFY(std::abs(durationOf(probe(first)) - 2.0) < 0.002);
    QVERIFY(std::abs(durationOf(probe(second)) - 1.0) < 0.002);
    for (const QString &f : {wav, first, second})
        QFile::remove(f);
}

QTEST_GUILESS_MAIN(TestKorvelApi)
#include "test_korvel_api.moc"
