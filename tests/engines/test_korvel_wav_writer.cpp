// The WAV writer's header: a plain RIFF file while the sizes fit in 32 bits, an RF64 file (with its ds64
// chunk and 0xFFFFFFFF in the 32-bit size fields) beyond. The 4 GiB limit is lowered here so that a
// small file shows the RF64 form; ffprobe reads both back whole.
#include "korvel_test_support.h"
#include "wav_writer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace korveltest;
namespace korvel = quavix::korvel;

// Drives the WAV writer directly on a file descriptor, without a conversion: begin, then blocks of
// samples, then finish. The finished file is checked twice, byte by byte at its header fields and
// then as other programs read it. A second test lets the device refuse the data and expects one of
// the three steps to say so.
class TestKorvelWavWriter : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void headerFitsTheSize_data();
    void headerFitsTheSize();
    void failedWriteIsReported();
};

namespace {
// RIFF fields are little-endian at any offset, hence the unaligned read. The caller must make sure
// that four bytes are there.
quint32 u32(const QByteArray &b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 u64(const QByteArray &b, qsizetype at) {
    return qFromLittleEndian<quint64>(b.constData() + at);
}
} // namespace

void TestKorvelWavWriter::headerFitsTheSize_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<bool>("rf64");
    QTest::newRow("stereo, plain") << 2 << quint64(korvel::WavWriter::PlainRiffLimit) << false;
    // The data is 24000 frames of 2 bytes per channel: 96000 bytes in stereo and 288000 in 5.1, so
    // both pass a limit of 50000.
    QTest::newRow("stereo, past the limit") << 2 << quint64(50000) << true;
    QTest::newRow("5.1, plain") << 6 << quint64(korvel::WavWriter::PlainRiffLimit) << false;
    QTest::newRow("5.1, past the limit") << 6 << quint64(50000) << true;
}

void TestKorvelWavWriter::headerFitsTheSize() {
    QFETCH(int, channels);
    QFETCH(quint64, limit);
    QFETCH(bool, rf64);
    QTemporaryDir dir;
    const QString path = dir.filePath("w.wav");
    const int rate = 8000;
    // Three seconds, and a multiple of the 100 frames in a block, so the loop writes whole blocks
    // only.
    const int frames = rate * 3;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    {
        korvel::WavWriter writer(fd, channels, rate, limit);
        QVERIFY(writer.begin());
        std::vector<qint16> block(size_t(channels) * 100);
        for (int f = 0; f < frames; f += 100) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = qint16((f + int(i)) * 37);
            // The length is in bytes: two for each 16-bit sample.
            QVERIFY(writer.write(block.data(), block.size() * 2));
        }
        QVERIFY(writer.finish());
    }
    ::close(fd);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    const quint64 dataBytes = quint64(frames) * channels * 2;
    // Searched for, so that no fixed header length is assumed.
    const qsizetype data = b.indexOf("data");
    QVERIFY(data > 0);
    // The 8 bytes are the chunk's name and size. Equality means that the samples run to the very
    // end of the file.
    QCOMPARE(quint64(b.size()) - quint64(data) - 8, dataBytes);
    QCOMPARE(b.mid(8, 4), QByteArray("WAVE"));
    if (rf64) {
        QCOMPARE(b.left(4), QByteArray("RF64"));
        QCOMPARE(u32(b, 4), 0xFFFFFFFFu);
        QCOMPARE(b.mid(12, 4), QByteArray("ds64"));
        // A RIFF size leaves out the first 8 bytes of the file.
        QCOMPARE(u64(b, 20), quint64(b.size()) - 8);
        QCOMPARE(u64(b, 28), dataBytes);
        // Counts frames, not single values: 24000 for stereo and 5.1 alike.
        QCOMPARE(u64(b, 36), quint64(frames));
        QCOMPARE(u32(b, data + 4), 0xFFFFFFFFu);
    } else {
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        QCOMPARE(quint64(u32(b, 4)), quint64(b.size()) - 8);
        // The plain file has a filler chunk at the offset where the RF64 form has ds64; readers
        // skip it.
        QCOMPARE(b.mid(12, 4), QByteArray("JUNK"));
        QCOMPARE(quint64(u32(b, data + 4)), dataBytes);
    }

    const QJsonObject probed = probe(path);
    const QJsonObject s = streamsOf(probed)[0].toObject();
    QCOMPARE(s.value("codec_name").toString(), QStringLiteral("pcm_s16le"));
    QCOMPARE(s.value("channels").toInt(), channels);
    QVERIFY(std::abs(durationOf(probed) - 3.0) < 0.001);
    QCOMPARE(decodeS16(path, channels, rate).size(), qsizetype(frames) * channels);
}

void TestKorvelWavWriter::failedWriteIsReported() {
    // Every write to this device fails as on a full disk.
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        QSKIP("no /dev/full");
    korvel::WavWriter writer(fd, 2, 44100);
    bool ok = writer.begin();
    std::vector<char> chunk(1 << 20);
    // Stops at the first failure. A writer may hold data back, so the error may appear in begin,
    // in a later write or only in finish; any of them will do.
    for (int i = 0; i < 8 && ok; ++i)
        ok = writer.write(chunk.data(), chunk.size());
    ok = ok && writer.finish();
    ::close(fd);
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestKorvelWavWriter)
#include "test_korvel_wav_writer.moc"
