// The peaks of files read before, kept in the cache folder: found again for the same file as it was,
// never for a changed one, never from a damaged or foreign entry; bounded, least recently used out
// first; written whole while other windows read and write; and a folder that cannot be written costs
// nothing but the keeping.
#include "../export/privileged_fs.h"
#include "source/peak_cache.h"
#include "source/wave_peak_generator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The two channels differ in loudness, sign and pitch, so peaks stored under the wrong channel
// would show. The pitch argument lets tests make peaks that differ from one another.
WavePeaks peaksOf(std::uint64_t frames, double pitch) {
    std::vector<std::int16_t> samples(frames * 2);
    for (std::uint64_t f = 0; f < frames; ++f) {
        samples[2 * f] = static_cast<std::int16_t>(20000 * std::sin(double(f) * pitch));
        samples[2 * f + 1] = static_cast<std::int16_t>(-9000 * std::sin(double(f) * pitch / 3));
    }
    WavePeakGenerator generator;
    generator.init({44100, 2}, frames);
    generator.process(samples.data(), frames);
    generator.done();
    return generator.takePeaks();
}

// The shape is compared first; equal channel and bin counts make the indices in the loop below
// valid for both.
bool samePeaks(const WavePeaks &a, const WavePeaks &b) {
    if (a.channels() != b.channels() || a.sampleRate() != b.sampleRate() ||
        a.framesPerBin() != b.framesPerBin() || a.frameCount() != b.frameCount() ||
        a.binCount() != b.binCount())
        return false;
    for (int c = 0; c < a.channels(); ++c) {
        for (std::size_t i = 0; i < a.binCount(); ++i) {
            if (a.bin(c, i) != b.bin(c, i))
                return false;
        }
    }
    return true;
}

// Opening with WriteOnly empties an existing file, so shorter bytes leave nothing of the old
// contents behind them.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets a file's modification time, seconds since the epoch.
bool setTime(const QString &path, qint64 seconds) {
    // The first entry is the access time, the second the modification time. The nanoseconds are 0,
    // so setting the same second again gives exactly the same time.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// Qt Test calls init before each test and each data row, so they all start with a fresh folder and
// no cache entries. The tests work on small files of plain bytes: the cache looks at a source file
// to make its key and does not need real audio in it.
class TestPeakCache : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void theSameFileIsFoundAgain();
    void aChangedFileIsNotFound_data();
    void aChangedFileIsNotFound();
    void aDamagedOrForeignEntryIsNotTrusted_data();
    void aDamagedOrForeignEntryIsNotTrusted();
    void theBoundRemovesTheLeastRecentlyUsed();
    void twoWindowsWritingAtOnceNeverShowHalfAnEntry();
    void anUnwritableFolderKeepsNothing();

  private:
    // Writes a source file with a fixed modification time, so that two files made here differ in
    // neither time nor, by default, bytes.
    QString source(const QString &name, const QByteArray &bytes = QByteArray(200000, 'a'));

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cache;
};

// Assigning the new folder destroys the previous one together with its files.
void TestPeakCache::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // These nested folders do not exist yet; storing the first entry has to work without the test
    // creating them.
    m_cache = m_dir->filePath(QStringLiteral("cache/quavix/peaks"));
}

QString TestPeakCache::source(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir->filePath(name);
    return writeFile(path, bytes) && setTime(path, 1700000000) ? path : QString();
}

void TestPeakCache::theSameFileIsFoundAgain() {
    const QString song = source(QStringLiteral("song.mp3"));
    const QString other = source(QStringLiteral("other.mp3"));
    const PeakCache cache(m_cache);
    // Looking in a cache folder that does not exist yet must simply find nothing.
    QVERIFY(!cache.find(PeakCache::keyOf(song)));
    // 441017 frames is an odd number, so with any even bin size the last bin is only partly filled
    // and must survive the round trip too.
    const WavePeaks peaks = peaksOf(10 * 44100 + 17, 0.05);
    QVERIFY(cache.store(PeakCache::keyOf(song), peaks));
    // The key is made again from the file instead of being reused, as a later run of the program
    // would have to do.
    const std::optional<WavePeaks> found = cache.find(PeakCache::keyOf(song));
    QVERIFY(found);
    QVERIFY(samePeaks(*found, peaks));
    // Another file has no entry, even with the same bytes and time.
    QVERIFY(!cache.find(PeakCache::keyOf(other)));
    // A file that is gone has no key.
    QVERIFY(!PeakCache::keyOf(m_dir->filePath(QStringLiteral("gone.mp3"))).valid);
}

void TestPeakCache::aChangedFileIsNotFound_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("longer") << "longer";
    QTest::newRow("touched") << "touched";
    QTest::newRow("same size and time, other first bytes") << "head";
    QTest::newRow("same size and time, other last bytes") << "tail";
    QTest::newRow("replaced by a copy with the same time") << "replaced";
}

// Stores peaks, changes the file in one way, and expects the new key not to match the old entry.
// Storing again must then replace that entry.
void TestPeakCache::aChangedFileIsNotFound() {
    QFETCH(QString, change);
    const QString song = source(QStringLiteral("song.flac"));
    const PeakCache cache(m_cache);
    QVERIFY(cache.store(PeakCache::keyOf(song), peaksOf(44100 * 3, 0.02)));
    QVERIFY(cache.find(PeakCache::keyOf(song)));

    // The same contents source() wrote, so each branch below changes only what its row names.
    QByteArray bytes(200000, 'a');
    if (change == "longer") {
        bytes.append("more");
    } else if (change == "head") {
        bytes[10] = 'b';
    } else if (change == "tail") {
        bytes[bytes.size() - 10] = 'b';
    }
    if (change == "replaced") {
        const QString copy = source(QStringLiteral("copy.flac"));
        // The copy has the same bytes, size and modification time and takes over the path, so only
        // the file's own identity, such as its inode, tells it from the old one.
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(song).constData()) == 0);
    } else if (change == "touched") {
        QVERIFY(setTime(song, 1700000100));
    } else {
        // Written in place, its time put back.
        QFile file(song);
        // ReadWrite keeps the existing file and writes over it from the start, so it stays the
        // same file, unlike in the replaced case.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // With the time put back, and the same size in the head and tail rows, a key made of path,
        // size and time alone would still match.
        QVERIFY(setTime(song, 1700000000));
    }
    QVERIFY(!cache.find(PeakCache::keyOf(song)));
    // Read again, it is kept anew.
    QVERIFY(cache.store(PeakCache::keyOf(song), peaksOf(44100 * 4, 0.02)));
    // The old entry held 3 s, so a count of 4 s shows that the new peaks are the ones returned.
    QCOMPARE(cache.find(PeakCache::keyOf(song))->frameCount(), 44100ULL * 4);
}

void TestPeakCache::aDamagedOrForeignEntryIsNotTrusted_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("a bit flipped in the peaks") << "peaks";
    QTest::newRow("a bit flipped in the header") << "header";
    QTest::newRow("a bit flipped in the checksum") << "checksum";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("empty") << "empty";
    QTest::newRow("longer") << "appended";
    QTest::newRow("another program's file") << "foreign";
    QTest::newRow("the entry of another file") << "other";
}

// Stores a good entry, overwrites its file with a damaged version, and expects find to return
// nothing instead of wrong peaks. A store over the damaged entry must repair it.
void TestPeakCache::aDamagedOrForeignEntryIsNotTrusted() {
    QFETCH(QString, damage);
    const QString song = source(QStringLiteral("song.ogg"));
    const PeakCache cache(m_cache);
    const PeakCache::Key key = PeakCache::keyOf(song);
    const WavePeaks peaks = peaksOf(44100 * 5, 0.03);
    QVERIFY(cache.store(key, peaks));
    const QString entry = cache.entryPath(key.path, QStringLiteral(".peaks"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();

    if (damage == "peaks") {
        // XOR changes exactly one bit whatever the byte held, so the damage is certain and as
        // small as it can be.
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x10);
    } else if (damage == "header") {
        bytes[20] = char(bytes[20] ^ 0x01);
    } else if (damage == "checksum") {
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
    } else if (damage == "truncated") {
        bytes.chop(bytes.size() / 3);
    } else if (damage == "empty") {
        bytes.clear();
    } else if (damage == "appended") {
        // The original bytes are all intact here; the entry must be refused for its extra length.
        bytes.append(QByteArray(64, '\0'));
    } else if (damage == "foreign") {
        // Eight bytes replace eight, so the length stays right and only the start of the file is
        // wrong.
        bytes.replace(0, 8, "PK\x03\x04....");
    } else if (damage == "other") {
        // Whole and sound, but written for another file.
        const QString other = source(QStringLiteral("other.ogg"));
        // This entry is undamaged, so a checksum alone would pass it; find must notice that it was
        // written for a different file.
        QVERIFY(cache.store(PeakCache::keyOf(other), peaksOf(44100 * 2, 0.1)));
        QFile otherEntry(cache.entryPath(QFile::encodeName(other), QStringLiteral(".peaks")));
        QVERIFY(otherEntry.open(QIODevice::ReadOnly));
        bytes = otherEntry.readAll();
    }
    QVERIFY(writeFile(entry, bytes));
    QVERIFY(!cache.find(key));
    // Read again, it is kept anew.
    QVERIFY(cache.store(key, peaks));
    QVERIFY(cache.find(key));
    QVERIFY(samePeaks(*cache.find(key), peaks));
}

void TestPeakCache::theBoundRemovesTheLeastRecentlyUsed() {
    const WavePeaks peaks = peaksOf(60 * 44100, 0.01);
    // Uses a folder of its own, so that its entry does not count towards the bound tested below.
    const PeakCache sizer(m_dir->filePath(QStringLiteral("sizer")));
    const QString probe = source(QStringLiteral("probe.wav"));
    QVERIFY(sizer.store(PeakCache::keyOf(probe), peaks));
    // The size is measured, not calculated, so the test still holds if the entry format changes.
    const qint64 entryBytes = QFileInfo(sizer.entryPath(QFile::encodeName(probe), ".peaks")).size();

    // Room for two entries and a half.
    const PeakCache cache(m_cache, entryBytes * 5 / 2);
    QStringList songs;
    for (int i = 0; i < 3; ++i)
        songs << source(QStringLiteral("song%1.mp3").arg(i));
    const auto entry = [&](int i) { return cache.entryPath(QFile::encodeName(songs[i]), ".peaks"); };
    QVERIFY(cache.store(PeakCache::keyOf(songs[0]), peaks));
    // Times are set by hand because two quick stores could carry nearly the same time. Entry 0
    // starts out as the oldest, at 1000 against 2000.
    QVERIFY(setTime(entry(0), 1000));
    QVERIFY(cache.store(PeakCache::keyOf(songs[1]), peaks));
    QVERIFY(setTime(entry(1), 2000));
    // The first is opened again: the second is now the least recently used.
    QVERIFY(cache.find(PeakCache::keyOf(songs[0])));
    // Three entries exceed the room for two and a half, so one must go. The find above has to have
    // renewed entry 0's time, or it would be removed in place of entry 1.
    QVERIFY(cache.store(PeakCache::keyOf(songs[2]), peaks));
    QVERIFY(QFile::exists(entry(0)));
    QVERIFY(!QFile::exists(entry(1)));
    QVERIFY(QFile::exists(entry(2)));
    QVERIFY(cache.find(PeakCache::keyOf(songs[0])));
    QVERIFY(!cache.find(PeakCache::keyOf(songs[1])));
    // An entry larger than the whole bound is not kept, and pushes nothing out.
    const PeakCache tiny(m_cache, entryBytes / 2);
    // The size has to be checked before room is made; otherwise the store would empty the folder
    // for an entry that cannot fit.
    QVERIFY(!tiny.store(PeakCache::keyOf(songs[1]), peaks));
    QVERIFY(QFile::exists(entry(0)));
}

void TestPeakCache::twoWindowsWritingAtOnceNeverShowHalfAnEntry() {
    const QString song = source(QStringLiteral("song.m4a"));
    const PeakCache::Key key = PeakCache::keyOf(song);
    const WavePeaks peaks = peaksOf(30 * 44100, 0.04);
    const PeakCache first(m_cache);
    const PeakCache second(m_cache);
    // Stored once before the threads start, so each find in the loop has an entry to return and an
    // empty result counts as a failure.
    QVERIFY(first.store(key, peaks));
    std::atomic<bool> stop{false};
    std::atomic<int> stored{0};
    const auto writer = [&](const PeakCache &cache) {
        while (!stop.load()) {
            if (cache.store(key, peaks))
                ++stored;
        }
    };
    // std::thread copies its arguments; cref passes the cache by reference.
    std::thread a(writer, std::cref(first));
    std::thread b(writer, std::cref(second));
    int reads = 0;
    bool allWhole = true;
    // Runs until there have been at least 40 reads and 20 stores, so that reading and writing
    // really overlap however the threads are scheduled.
    for (; reads < 40 || stored.load() < 20; ++reads) {
        const std::optional<WavePeaks> found = second.find(key);
        // The result is only noted here. A QVERIFY would return from the test on failure, and
        // destroying threads that are still joinable ends the program.
        allWhole = allWhole && found && samePeaks(*found, peaks);
    }
    stop = true;
    a.join();
    b.join();
    QVERIFY(allWhole);
    // Nothing is left of the writes but the entry.
    QCOMPARE(QDir(m_cache).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestPeakCache::anUnwritableFolderKeepsNothing() {
    // The folder is made first, so that what fails below is writing into it and not creating it.
    QVERIFY(QDir().mkpath(m_cache));
    if (!privilegedfs::makeReadOnly(m_cache))
        QSKIP("cannot make a read-only folder here");
    const QString song = source(QStringLiteral("song.mp3"));
    const PeakCache cache(m_cache);
    QVERIFY(!cache.store(PeakCache::keyOf(song), peaksOf(44100 * 2, 0.05)));
    QVERIFY(!cache.find(PeakCache::keyOf(song)));
    // Makes the folder writable again, so that the temporary folder can be removed.
    privilegedfs::undoReadOnly(m_cache);
}

// Written out instead of using QTEST_MAIN, so that enterPrivateMounts runs before the application
// object exists. The value returned by qExec becomes the exit code, which is 0 when no test
// failed.
int main(int argc, char **argv) {
    privilegedfs::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestPeakCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_peak_cache.moc"
