// The program's client of the conversion library, on a ringtone: the file a phone needs, cut at the
// right sample, with progress, a close that stops the conversion and leaves nothing, a cut reaching
// past the end, and the probe of a source.
#include "conversion/conversion_job.h"
#include "ringtone_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace quavix;
using namespace ringtonechecks;

// Runs ConversionJob on a shared noise file and looks at the ringtone it writes, or at the reason
// it gives for failing. The order is setInput, prepareRingtoneSamples, then run, which blocks; the
// tests that watch progress or close the job therefore run it on a second thread. All results go
// to one path, which cleanup clears after each test and row, so that outFiles shows what a single
// run left.
class TestConversionJob : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QString m_source;
    QString out() const { return m_dir.filePath(QStringLiteral("out/temp.m4a")); }
    // Hidden files are listed too, so a leftover working file with a dotted name would be noticed.
    QStringList outFiles() const {
        return QDir(m_dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    }

  private Q_SLOTS:
    void initTestCase();
    void cleanup() { QFile::remove(out()); }
    void makesTheCut_data();
    void makesTheCut();
    void progressOnlyRisesToTheEnd();
    void cancelStopsAndLeavesNothing();
    void refusedSource();
    void probeTellsLengthAndStream();
};

void TestConversionJob::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("out")));
    m_source = sharedMedia(QStringLiteral("noise.mp3"));
    QVERIFY(QFile::exists(m_source));
}

void TestConversionJob::makesTheCut_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("seconds");
    QTest::newRow("first 40 s") << 0 << 40 << 40.0;
    QTest::newRow("10 s from 17") << 17 << 10 << 10.0;
    // The cut asks for 55 to 62 seconds of a 60-second source, so 5 seconds remain and the job
    // still succeeds.
    QTest::newRow("end past the file's end") << 55 << 7 << 5.0;
}

void TestConversionJob::makesTheCut() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(double, seconds);
    ConversionJob conversion;
    QVERIFY(conversion.setInput(m_source));
    // Start and end are positions in samples, not a start and a length: the second row asks for 17
    // * Rate to 27 * Rate.
    conversion.prepareRingtoneSamples(out(), start * Rate, (start + length) * Rate);
    QVERIFY(conversion.run());
    QCOMPARE(conversion.error(), ConversionJob::Failure::None);
    QCOMPARE(conversion.progress(), 100);
    verifyRingtone(out(), seconds);
    QVERIFY(startsAt(out(), m_source, start));
    QCOMPARE(outFiles(), QStringList{"temp.m4a"});
}

void TestConversionJob::progressOnlyRisesToTheEnd() {
    ConversionJob conversion;
    QVERIFY(conversion.setInput(m_source));
    conversion.prepareRingtoneSamples(out(), 20 * Rate, (20 + 40) * Rate);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        (void)conversion.run();
        done = true;
    });
    QList<int> seen;
    while (!done) {
        const int p = conversion.progress();
        // Notes a value only when it changes, otherwise the polling would fill the list with
        // repeats.
        if (seen.isEmpty() || seen.constLast() != p)
            seen << p;
        std::this_thread::yield();
    }
    worker.join();
    // The job may finish between the last poll and the end of the loop, so the final value is read
    // after the join.
    seen << conversion.progress();
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.constLast(), 100);
    QVERIFY2(seen.size() > 3, "the progress of a 40-s cut moves in steps");
}

void TestConversionJob::cancelStopsAndLeavesNothing() {
    ConversionJob conversion;
    QVERIFY(conversion.setInput(m_source));
    conversion.prepareRingtoneSamples(out(), 20 * Rate, (20 + 40) * Rate);
    bool result = true;
    std::thread worker([&] { result = conversion.run(); });
    // Waits until the conversion is under way, so that close meets a running job and not one that
    // has yet to start.
    QTRY_VERIFY_WITH_TIMEOUT(conversion.progress() > 0, 20000);
    conversion.close();
    QCOMPARE(conversion.handle(), 0);
    QCOMPARE(conversion.progress(), 0);
    // The result is a plain bool written by the worker, so it may be read only after the join.
    worker.join();
    QVERIFY(!result);
    QVERIFY(conversion.closed());
    QCOMPARE(conversion.error(), ConversionJob::Failure::Cancelled);
    QVERIFY(outFiles().isEmpty());
}

void TestConversionJob::refusedSource() {
    // The name says mp3 but the content is no audio; setInput already refuses it, before any run.
    const QString notMedia = m_dir.filePath(QStringLiteral("notes.mp3"));
    QFile f(notMedia);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    ConversionJob conversion;
    QVERIFY(!conversion.setInput(notMedia));
    QCOMPARE(conversion.error(), ConversionJob::Failure::Unreadable);
}

void TestConversionJob::probeTellsLengthAndStream() {
    ConversionJob job;
    QVERIFY(job.setInput(m_source));
    InputFileAttr file;
    AudioAttr audio;
    QVERIFY(job.probe(file, audio));
    // Duration is in microseconds: 60 seconds, give or take a tenth.
    QVERIFY(std::abs(file.Duration - 60'000'000) < 100'000);
    QCOMPARE(QByteArray(audio.CodecName), QByteArray("mp3"));
    QCOMPARE(audio.Channels, 2);
    QCOMPARE(audio.SampleRate, 44100);

    // Without a usable input there is nothing to probe, and the job says why.
    ConversionJob empty;
    QVERIFY(!empty.probe(file, audio));
    QCOMPARE(empty.error(), ConversionJob::Failure::Unreadable);
}

QTEST_GUILESS_MAIN(TestConversionJob)
#include "test_conversion_job.moc"
