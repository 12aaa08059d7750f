/*
 * Writes WAV files with honest and misleading headers into a temporary directory, reads them back
 * through WaveFileReader into a WavePeakGenerator, and checks the peaks that come out. One
 * synthetic ramp supplies the samples for the format, header and refusal tests, so an expected
 * minimum or maximum follows from a frame number. encode() turns that ramp into another sample
 * format, and scan() runs open, read and takePeaks in order and packs the outcome into a Scan. The
 * last three tests drive the reader directly, because they need its error string, progress
 * callback or cancel flag.
 */
#include "source/wave_file_reader.h"
#include "source/wave_peak_generator.h"
#include "wav_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace WavFixture;
using Range = WavePeaks::Range;

// QCOMPARE finds this overload through the namespace WavePeaks lives in, so it has to stay outside
// the unnamed namespace below; without it a failed comparison would not show the two extremes.
// QTest::toString allocates the text and the test framework frees it.
char *toString(const WavePeaks::Range &r) {
    return QTest::toString(QStringLiteral("{%1, %2}").arg(r.min).arg(r.max));
}

namespace {

// Left: a ramp from -12800 to 12544 in steps of 256 per frame (every value exact in 8 bits too);
// right: the ramp inverted. 100 frames.
std::vector<std::int16_t> ramp() {
    // Samples are interleaved, left then right: frame 0 gives -12800 and 12800, frame 99 gives
    // 12544 and -12544. The left channel rises throughout, so a bin's minimum is its first frame
    // and its maximum its last, which the expected values below rely on.
    std::vector<std::int16_t> s;
    for (int f = 0; f < 100; ++f) {
        s.push_back(std::int16_t((f - 50) * 256));
        s.push_back(std::int16_t((50 - f) * 256));
    }
    return s;
}

// The ramp in another sample format.
QByteArray encode(const std::vector<std::int16_t> &s, WaveFileReader::SampleFormat format) {
    using F = WaveFileReader::SampleFormat;
    QByteArray b;
    for (std::int16_t v : s) {
        switch (format) {
        case F::UInt8:
            // 8-bit WAV samples are unsigned with silence at 128. v is a multiple of 256, so the
            // shift loses nothing: -12800 becomes -50 and is stored as 78.
            b.append(char((v >> 8) + 128));
            break;
        case F::Int16:
            put16(b, std::uint16_t(v));
            break;
        case F::Int24:
            // 0x7F is less than half a 16-bit step, so an arithmetic shift or rounding to nearest
            // gives v back, while a division truncating toward zero would turn -12800 into -12799.
            b.append(char(0x7F)); // low byte: noise below 16 bits
            put16(b, std::uint16_t(v));
            break;
        case F::Int32:
            // The low half comes first and is also below half a 16-bit step, so it has to vanish
            // like the 24-bit noise byte.
            put16(b, 0x1234);
            put16(b, std::uint16_t(v));
            break;
        case F::Float32: {
            // Dividing a 16-bit value by a power of two is exact in float: -12800 becomes
            // -0.390625 and scales back without error.
            const float f = float(v) / 32768.0f;
            put32(b, std::bit_cast<std::uint32_t>(f));
            break;
        }
        case F::Float64: {
            const double d = double(v) / 32768.0;
            put64(b, std::bit_cast<std::uint64_t>(d));
            break;
        }
        }
    }
    return b;
}

struct Scan {
    // Starts as Failed so that a refused open(), which returns before read() can set a result,
    // counts as a failure.
    WaveFileReader::Result result = WaveFileReader::Result::Failed;
    WavePeaks peaks;
    QString error;
    WaveFileReader::Info info;
};

// Uses bins of 32 frames so that the 100-frame ramp spans several. When open() fails, info and
// peaks keep their defaults. After a failed read() the peaks are still taken, which lets the
// refusal test check that nothing was left in them.
Scan scan(const QString &path) {
    Scan out;
    WaveFileReader reader;
    if (!reader.open(path)) {
        out.error = reader.errorString();
        return out;
    }
    out.info = reader.info();
    WavePeakGenerator gen(32);
    out.result = reader.read(gen);
    out.error = reader.errorString();
    out.peaks = gen.takePeaks();
    return out;
}

} // namespace

class TestWaveFileReader : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test calls initTestCase() before the other slots; a slot ending in _data fills the table
    // of rows for the test of the same name.
    void initTestCase();
    void readsEverySampleFormat_data();
    void readsEverySampleFormat();
    void headerSizesThatLieAreSurvived_data();
    void headerSizesThatLieAreSurvived();
    void unreadableFilesAreRefused_data();
    void unreadableFilesAreRefused();
    void aFifoIsRefusedWithoutHanging();
    void longStreamIsReadInChunksWithProgress();
    void cancelStopsTheRead();

  private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Removed with its contents when the test object is destroyed. The rows of one test overwrite
    // the same file in it.
    QTemporaryDir m_dir;
};

void TestWaveFileReader::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestWaveFileReader::readsEverySampleFormat_data() {
    using F = WaveFileReader::SampleFormat;
    // Bit depth alone does not settle the format: 32 bits means Int32 under tag 1 and Float32
    // under tag 3. The format column carries the enum as an int, and the test casts it back.
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("extensible");
    QTest::addColumn<int>("format");

    QTest::newRow("16-bit PCM") << 1 << 16 << false << int(F::Int16);
    QTest::newRow("8-bit PCM") << 1 << 8 << false << int(F::UInt8);
    QTest::newRow("24-bit PCM") << 1 << 24 << false << int(F::Int24);
    QTest::newRow("32-bit PCM") << 1 << 32 << false << int(F::Int32);
    QTest::newRow("32-bit float") << 3 << 32 << false << int(F::Float32);
    QTest::newRow("64-bit float") << 3 << 64 << false << int(F::Float64);
    QTest::newRow("24-bit PCM, extensible") << 1 << 24 << true << int(F::Int24);
    QTest::newRow("32-bit float, extensible") << 3 << 32 << true << int(F::Float32);
}

void TestWaveFileReader::readsEverySampleFormat() {
    QFETCH(int, tag);
    QFETCH(int, bits);
    QFETCH(bool, extensible);
    QFETCH(int, format);

    Layout l;
    l.tag = std::uint16_t(tag);
    l.bits = bits;
    l.extensible = extensible;
    const QString file = path("format.wav");
    QVERIFY(write(file, wav(l, encode(ramp(), WaveFileReader::SampleFormat(format)))));

    const Scan s = scan(file);
    QCOMPARE(s.result, WaveFileReader::Result::Ok);
    QCOMPARE(s.info.sampleFormat, WaveFileReader::SampleFormat(format));
    QCOMPARE(s.peaks.channels(), 2);
    QCOMPARE(s.peaks.sampleRate(), 44100);
    QCOMPARE(s.peaks.frameCount(), std::uint64_t(100));
    // Bins of 32 frames: frames 0-31, 32-63, 64-95, 96-99.
    QCOMPARE(s.peaks.binCount(), std::size_t(4));
    // Left bin 0 ends at frame 31, so its maximum is -12800 + 7936 = -4864. The right channel
    // falls, so in bin 3 its minimum comes from frame 99 (-12544) and its maximum from frame 96
    // (-11776).
    QCOMPARE(s.peaks.bin(0, 0), (Range{-12800, -12800 + 31 * 256}));
    QCOMPARE(s.peaks.bin(0, 3), (Range{(96 - 50) * 256, (99 - 50) * 256}));
    QCOMPARE(s.peaks.bin(1, 3), (Range{(50 - 99) * 256, (50 - 96) * 256}));
}

void TestWaveFileReader::headerSizesThatLieAreSurvived_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qulonglong>("frames");
    QTest::addColumn<bool>("toEnd");

    const QByteArray samples = pcm16(ramp()); // 100 frames, 400 bytes
    const QByteArray listChunk =
        chunk("LIST", QByteArray("INFOISFT\x05\0\0\0Quav\0", 17)); // odd size, padded

    Layout plain;
    QTest::newRow("honest header") << wav(plain, samples) << 100ull << false;

    Layout unknown;
    // All ones is the usual mark of a writer that could not go back to fill in the sizes, so the
    // end of the file has to bound the samples.
    unknown.dataSize = 0xFFFFFFFFu;
    unknown.riffSize = 0xFFFFFFFFu;
    QTest::newRow("sizes 0xFFFFFFFF: to the end") << wav(unknown, samples) << 100ull << true;

    Layout tooBig;
    tooBig.dataSize = 1000000;
    QTest::newRow("data larger than the file: to the end") << wav(tooBig, samples) << 100ull << true;

    Layout riffWrong;
    // Far less than the file holds, but the data chunk's own size is intact and decides, so toEnd
    // stays false.
    riffWrong.riffSize = 12;
    QTest::newRow("RIFF size too small is ignored") << wav(riffWrong, samples) << 100ull << false;

    Layout shortData;
    // 160 bytes at 4 bytes a frame declare 40 frames, so the left maximum must be that of frame
    // 39, -2816. A pair of the 0x7F bytes would read as 32639 and stand out at once.
    shortData.dataSize = 40 * 4;
    shortData.afterData = QByteArray(240, '\x7F');
    QTest::newRow("data smaller than what follows: only the declared frames")
        << wav(shortData, samples) << 40ull << false;

    Layout partial;
    // 399 bytes are 99 whole frames and 3 bytes of the next, too few for both channels.
    partial.dataSize = 4 * 99 + 3;
    QTest::newRow("trailing partial frame is dropped") << wav(partial, samples) << 99ull << false;

    Layout tail;
    tail.afterData = listChunk;
    tail.beforeData = listChunk;
    QTest::newRow("odd-sized chunks before and after the samples") << wav(tail, samples) << 100ull << false;

    Layout rf64;
    rf64.riffId = "RF64";
    rf64.riffSize = 0xFFFFFFFFu;
    rf64.dataSize = 0xFFFFFFFFu;
    // The 32-bit fields are all ones, so the real size, 100 frames of 4 bytes, has to come from
    // ds64. The chunk after the samples would add frames if the reader ran to the end of the file
    // instead.
    rf64.ds64Data = 400;
    rf64.afterData = listChunk;
    QTest::newRow("RF64: size from ds64") << wav(rf64, samples) << 100ull << false;

    Layout rf64Missing = rf64;
    rf64Missing.ds64Data.reset();
    // Without ds64 the read runs to the end, so the trailing chunk has to go or its bytes would
    // count as frames.
    rf64Missing.afterData.clear();
    QTest::newRow("RF64 without ds64: to the end") << wav(rf64Missing, samples) << 100ull << true;

    Layout bw64 = rf64;
    bw64.riffId = "BW64";
    // The value needs more than 32 bits and would become 0 if cut to them, so this row also
    // exercises the 64-bit size.
    bw64.ds64Data = 1ull << 33; // more than the file holds
    bw64.afterData.clear();
    QTest::newRow("BW64 with a ds64 size past the end") << wav(bw64, samples) << 100ull << true;
}

void TestWaveFileReader::headerSizesThatLieAreSurvived() {
    QFETCH(QByteArray, bytes);
    QFETCH(qulonglong, frames);
    QFETCH(bool, toEnd);

    const QString file = path("lies.wav");
    QVERIFY(write(file, bytes));
    const Scan s = scan(file);
    QCOMPARE(s.result, WaveFileReader::Result::Ok);
    QCOMPARE(s.info.toEndOfFile, toEnd);
    QCOMPARE(s.peaks.frameCount(), std::uint64_t(frames));
    // The first bin is the ramp's start whatever follows the samples.
    QCOMPARE(s.peaks.bin(0, 0), (Range{-12800, -12800 + 31 * 256}));
    // Bytes after the declared samples never reach the peaks.
    const std::size_t last = s.peaks.binCount() - 1;
    // The left ramp peaks at the last declared frame: 100 frames give 12544, 99 give 12288 and 40
    // give -2816. One frame too many would raise the value by 256.
    QCOMPARE(s.peaks.bin(0, last).max, std::int16_t((int(frames) - 1 - 50) * 256));
}

void TestWaveFileReader::unreadableFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray samples = pcm16(ramp());
    QTest::newRow("empty") << QByteArray();
    QByteArray noise(4096, '\0');
    // Fixed arithmetic instead of a random source, so a failure repeats. The first byte is 13, so
    // the data cannot begin with a RIFF tag.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes") << noise;
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    QTest::newRow("RIFF but not WAVE") << QByteArray("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20);
    // After the 12-byte RIFF header and the 8-byte chunk header, 30 bytes leave 10 of the format
    // chunk's 16.
    QTest::newRow("cut inside the header") << wav(Layout(), samples).left(30);

    Layout l;
    QTest::newRow("header only, no data chunk") << wav(l, samples).left(12 + 8 + 16);
    QTest::newRow("data chunk of zero bytes") << wav(l, QByteArray());
    QTest::newRow("data chunk with less than one frame") << wav(l, QByteArray(3, '\1'));
    // The rows above already hold their finished bytes, so this change reaches just the row below.
    l.dataSize = 0xFFFFFFFFu;
    QTest::newRow("unknown size, nothing follows") << wav(l, QByteArray());

    Layout adpcm;
    adpcm.tag = 2;
    adpcm.bits = 4;
    QTest::newRow("compressed samples") << wav(adpcm, samples);
    Layout float16;
    float16.tag = 3;
    float16.bits = 16;
    QTest::newRow("16-bit float") << wav(float16, samples);
    Layout noChannels;
    noChannels.channels = 0;
    QTest::newRow("no channels") << wav(noChannels, samples);
    Layout tooMany;
    tooMany.channels = 65;
    QTest::newRow("65 channels") << wav(tooMany, samples);
    Layout badAlign;
    // Two channels of 16 bits make 4 bytes a frame, so 6 contradicts the other fields.
    badAlign.blockAlign = 6;
    QTest::newRow("frame size disagrees") << wav(badAlign, samples);
    Layout noRate;
    noRate.sampleRate = 0;
    QTest::newRow("sample rate 0") << wav(noRate, samples);
    Layout dataFirst;
    dataFirst.dataBeforeFormat = true;
    QTest::newRow("samples before their format") << wav(dataFirst, samples);
    Layout badExt;
    badExt.extensible = true;
    QByteArray ext = wav(badExt, samples);
    // The GUID starts 24 bytes into the format chunk's body and its first two bytes carry the
    // format tag. Byte 5 breaks the fixed part while the tag stays readable, so a reader that
    // looks at the tag alone would accept the file.
    ext[12 + 8 + 24 + 5] = 'X'; // damage the sub-format GUID
    QTest::newRow("unknown extensible sub-format") << ext;
}

// A refusal may come from open() or from read(); scan() reports both as Failed with the reader's
// error text, so the rows need not say which.
void TestWaveFileReader::unreadableFilesAreRefused() {
    QFETCH(QByteArray, bytes);

    const QString file = path("bad.wav");
    QVERIFY(write(file, bytes));
    const Scan s = scan(file);
    QCOMPARE(s.result, WaveFileReader::Result::Failed);
    QVERIFY(!s.error.isEmpty());
    QVERIFY(s.peaks.isEmpty());
}

// One reader is used again after each refusal. Opening a FIFO for reading normally blocks until a
// writer appears, and none does here, so the file type has to be found out before such an open;
// otherwise the test would hang rather than fail.
void TestWaveFileReader::aFifoIsRefusedWithoutHanging() {
    WaveFileReader reader;
    QVERIFY(!reader.open(path("missing.wav")));
    QVERIFY(!reader.open(m_dir.path()));
    const QByteArray fifo = QFile::encodeName(path("pipe.wav"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QVERIFY(!reader.open(path("pipe.wav")));
    QCOMPARE(reader.errorString(), QStringLiteral("not a regular file"));
}

void TestWaveFileReader::longStreamIsReadInChunksWithProgress() {
    // Several chunks of 256 KiB and a partial one: 700000 frames of a stereo ramp.
    std::vector<std::int16_t> s(700000 * 2);
    for (std::size_t f = 0; f < 700000; ++f) {
        // Left climbs by one a frame and starts again from -32768 after 65536 frames. Right holds
        // the number of the 256-frame bin its frame falls in, so a lost or repeated chunk would
        // shift it, and bin 1000 must give 1000 for both extremes.
        s[2 * f] = std::int16_t(f % 65536 - 32768);
        s[2 * f + 1] = std::int16_t(f / 256);
    }
    Layout l;
    l.dataSize = 0xFFFFFFFFu;
    const QString file = path("long.wav");
    QVERIFY(write(file, wav(l, pcm16(s))));

    WaveFileReader reader;
    QVERIFY(reader.open(file));
    // The header gives no size, so this count has to come from the file: 2800000 bytes of samples
    // at 4 bytes a frame.
    QCOMPARE(reader.info().expectedFrames(), std::uint64_t(700000));
    WavePeakGenerator gen(256);
    QList<int> percents;
    QCOMPARE(reader.read(gen, nullptr, [&](int p) { percents << p; }), WaveFileReader::Result::Ok);
    const WavePeaks peaks = gen.takePeaks();
    QCOMPARE(peaks.frameCount(), std::uint64_t(700000));
    QCOMPARE(peaks.framesPerBin(), 256);
    QCOMPARE(peaks.binCount(), std::size_t(2735)); // 2734 whole bins and one of 96 frames
    QCOMPARE(peaks.bin(1, 1000), (Range{1000, 1000}));
    QCOMPARE(peaks.bin(0, 255), (Range{-32768 + 65280, 32767}));
    QCOMPARE(peaks.range(0, 0, peaks.binCount()), (Range{-32768, 32767}));
    // The samples fill ten chunks of 262144 bytes and part of another, which leaves several points
    // for reporting progress. Repeated percentages are allowed, falling ones are not.
    QVERIFY(percents.size() >= 2);
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
}

void TestWaveFileReader::cancelStopsTheRead() {
    const QString file = path("cancel.wav");
    // 1600000 bytes take more than one chunk of 256 KiB, so the read is still under way when the
    // first progress call arrives.
    QVERIFY(write(file, wav(Layout(), pcm16(std::vector<std::int16_t>(400000 * 2)))));
    WaveFileReader reader;
    QVERIFY(reader.open(file));
    std::atomic<bool> cancel{false};
    WavePeakGenerator gen;
    int calls = 0;
    // The callback sets the flag while read() is running. A single call shows that the reader
    // looks at the flag before it reports again.
    const auto result = reader.read(gen, &cancel, [&](int) {
        ++calls;
        cancel = true;
    });
    QCOMPARE(result, WaveFileReader::Result::Cancelled);
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(TestWaveFileReader)
#include "test_wave_file_reader.moc"
