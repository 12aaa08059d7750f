// One ringtone conversion through the conversion library: the file a phone needs, cut at the
// right sample, with progress, a cancel that leaves nothing, and a cut reaching past the end.
#include "KorvelAVTool.h"
#include "export/ringtone_conversion.h"
#include "ringtone_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace quavix;
using namespace ringtonechecks;

class TestRingtoneConversion : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QString m_source;
    // The output has a folder of its own, apart from the source in m_dir, so outFiles() lists just
    // what a conversion left behind.
    QString out() const { return m_dir.filePath(QStringLiteral("out/temp.m4a")); }
    // Hidden files are listed too, so a leftover with a leading dot would also be noticed.
    QStringList outFiles() const {
        return QDir(m_dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    }

  private Q_SLOTS:
    void initTestCase();
    // Runs after each test and each data row, so none finds the output of the one before.
    void cleanup() { QFile::remove(out()); }
    void makesTheCut_data();
    void makesTheCut();
    void progressOnlyRisesToTheEnd();
    void cancelStopsAndLeavesNothing();
    void refusedSource();
};

void TestRingtoneConversion::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("out")));
    m_source = m_dir.filePath(QStringLiteral("noise.mp3"));
    // The source is 60 s long, which the rows of makesTheCut_data() rely on.
    QVERIFY(ffmpeg(noiseInput(60) +
                   QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k", m_source}));
}

void TestRingtoneConversion::makesTheCut_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("seconds");
    QTest::newRow("first 40 s") << 0 << 40 << 40.0;
    QTest::newRow("10 s from 17") << 17 << 10 << 10.0;
    // 55 + 7 is 62, two seconds past the end of the 60-s source, so 5 s remain and the conversion
    // still succeeds.
    QTest::newRow("end past the file's end") << 55 << 7 << 5.0;
}

void TestRingtoneConversion::makesTheCut() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(double, seconds);
    RingtoneConversion conversion;
    QVERIFY(conversion.setSource(m_source));
    conversion.prepare(out(), start, length);
    QVERIFY(conversion.run());
    QCOMPARE(conversion.error(), 0);
    QCOMPARE(conversion.progress(), 100);
    verifyRingtone(out(), seconds);
    QVERIFY(startsAt(out(), m_source, start));
    QCOMPARE(outFiles(), QStringList{"temp.m4a"});
}

void TestRingtoneConversion::progressOnlyRisesToTheEnd() {
    RingtoneConversion conversion;
    QVERIFY(conversion.setSource(m_source));
    conversion.prepare(out(), 20, 40);
    std::atomic<bool> done{false};
    // run() blocks until the conversion ends, so it gets its own thread while this one polls the
    // progress.
    std::thread worker([&] {
        (void)conversion.run();
        done = true;
    });
    QList<int> seen;
    while (!done) {
        const int p = conversion.progress();
        // Only changes are recorded. A fall would be recorded as well, and the sort check below
        // would then fail.
        if (seen.isEmpty() || seen.constLast() != p)
            seen << p;
        std::this_thread::yield();
    }
    worker.join();
    // Read once more after the join, since the loop may end before it sees the final value; a
    // repeated 100 still counts as sorted.
    seen << conversion.progress();
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.constLast(), 100);
    QVERIFY2(seen.size() > 3, "the progress of a 40-s cut moves in steps");
}

void TestRingtoneConversion::cancelStopsAndLeavesNothing() {
    RingtoneConversion conversion;
    QVERIFY(conversion.setSource(m_source));
    conversion.prepare(out(), 20, 40);
    // Starts as true, so that only a false returned by run() passes the check. It needs no atomic,
    // as it is read after the join.
    bool result = true;
    std::thread worker([&] { result = conversion.run(); });
    // Waits until the conversion has really begun, so that the cancel meets it at work and not
    // before its start.
    QTRY_VERIFY_WITH_TIMEOUT(conversion.progress() > 0, 20000);
    conversion.cancel();
    // The handle has to be 0 as soon as cancel() returns, before the worker is joined.
    QCOMPARE(conversion.handle(), 0);
    worker.join();
    QVERIFY(!result);
    QVERIFY(conversion.cancelled());
    QCOMPARE(conversion.error(), int(KORVEL_ERROR_CANCELLED));
    QVERIFY(outFiles().isEmpty());
}

void TestRingtoneConversion::refusedSource() {
    const QString notMedia = m_dir.filePath(QStringLiteral("notes.mp3"));
    QFile f(notMedia);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The name ends in .mp3 but the content is no audio, and the refusal has to come from
    // setSource() already, before prepare() or run().
    f.write(QByteArray(4096, 'x'));
    f.close();
    RingtoneConversion conversion;
    QVERIFY(!conversion.setSource(notMedia));
    QCOMPARE(conversion.error(), int(KORVEL_ERROR_OPEN_INPUT));
}

QTEST_GUILESS_MAIN(TestRingtoneConversion)
#include "test_ringtone_conversion.moc"
