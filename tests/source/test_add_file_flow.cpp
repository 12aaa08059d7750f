// Adding a source through the real window: from the dialog, a drop, the command line and Ctrl+O; probe,
// extraction, waveform, default segment; Cancel; the lengths that count; and the messages for files that
// cannot be used.
#include "KorvelAVTool.h"
#include "app/tmain.h"
#include "export/export_job.h"
#include "media_tools.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "sound_test_main.h"
#include "source/mmwaveeditx.h"
#include "source/peak_cache.h"
#include "source/source_loader.h"
#include "source/source_paths.h"
#include "test_home.h"
#include "wav_fixture.h"
#include "widgets/dialogs.h"
#include "widgets/picture_widget.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quavix;
using mediatools::ffmpeg;

namespace {

// A tone with a slow beat, so the waveform has a shape.
QStringList toneInput(int seconds, int rate) {
    // Input and filter arguments only; callers add the encoder options and the output path after
    // them. The volume moves between 0 and 0.6 once every 3 seconds, and eval=frame has ffmpeg
    // work the expression out for each frame instead of once at the start.
    return {"-f",  "lavfi",
            "-i",  QStringLiteral("sine=frequency=330:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
            "-af", "volume='0.3+0.3*sin(2*PI*t/3)':eval=frame"};
}

// 16-bit stereo PCM, the form the loader shows directly, without extracting it to a temporary WAV
// first.
QStringList stereoWav() {
    return {"-ac", "2", "-c:a", "pcm_s16le"};
}

// An MP3 whose Xing/Info header claims 2^31 - 1 frames (about 649 days) while it holds `seconds`.
bool makeLyingMp3(const QString &path, int seconds) {
    // Encodes a normal MP3 first, then overwrites only the frame count in its header. The sound
    // stays as it was, so the probe and the decoder arrive at different lengths.
    if (!ffmpeg(toneInput(seconds, 44100) +
                QStringList{"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", path}))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The header sits in the first audio frame, so the start of the file is enough. The encoder
    // writes it as "Xing" or "Info" depending on the kind of bit rate, so both are looked for.
    QByteArray bytes = file.read(8192);
    qsizetype tag = bytes.indexOf("Xing");
    if (tag < 0)
        tag = bytes.indexOf("Info");
    // Flags (4 bytes) follow the tag; flag 1 says the frame count comes next, big-endian.
    if (tag < 0 || tag + 12 > bytes.size() || !(bytes[tag + 7] & 1))
        return false;
    // The tag and the flags take 4 bytes each, so the count lies at tag + 8 to tag + 11, which is
    // why the check above needs tag + 12 bytes. At 1152 samples a frame and 44100 Hz the new count
    // means 56,097,532 seconds.
    return file.seek(tag + 8) && file.write(QByteArray::fromHex("7fffffff")) == 4;
}

// A drag of mime onto the middle of the window; returns the action the window answered with
// (Qt::IgnoreAction when it refused). With drop set, the drag ends in a drop.
Qt::DropAction dragOnto(QWidget *window, const QMimeData &mime, Qt::DropActions offered, bool drop) {
    const QPoint at(350, 200);
    // Enter, move and drop are sent in the order Qt delivers them in a real drag. sendEvent()
    // returns after the window has handled the event, so its answer can be read right away.
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    // Refusing either the enter or the move counts as refusing the drag, and no drop is sent then.
    if (!enter.isAccepted() || !move.isAccepted())
        return Qt::IgnoreAction;
    if (!drop)
        return move.dropAction();
    QDropEvent dropped(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
    return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

// The caller owns the result; the tests hold it in a unique_ptr that outlives the events pointing
// to it.
QMimeData *urlData(const QList<QUrl> &urls) {
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

} // namespace

class TestAddFileFlow : public QObject {
    Q_OBJECT

  private:
    TestHome m_home;
    QTemporaryDir m_media;
    // Replaced for every test by init() and destroyed by cleanup(), so pointers to its controls
    // must not be kept across either.
    std::unique_ptr<Tmain> m_window;

    QString media(const QString &name) const { return m_media.filePath(name); }
    template <typename T = QWidget> T *child(const char *name) const {
        // Looks a control up by object name and type. A name that is not found, or is of another
        // type, ends the whole run, because callers use the result without a check.
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLabel *label(const char *name) const { return child<QLabel>(name); }
    // A skinned button is on while it can be clicked.
    bool enabled(const char *name) const {
        // Skinned buttons are asked isClickable() and other controls, such as playbar,
        // isEnabled(); isEnabled() alone would not tell the state of a skinned button.
        QWidget *w = child(name);
        auto *button = qobject_cast<TRdVclImageButton *>(w);
        return button ? button->isClickable() : w->isEnabled();
    }
    QString outputBox() const { return child<TRdVclEdit>("edt_outpath")->text(); }
    const SourceLoader &loader() const { return m_window->sourceLoader(); }
    const Segment &segment() const { return m_window->session().segment(); }
    // Adds path through Add File, answering the dialog; returns the messages shown meanwhile.
    QList<dialogs::MessageRecord> add(const QString &path);
    void expectLoaded(const QString &path, int totalSec);
    // The earlier source every refusal and cancel must leave in place: a plain stereo WAV of 100 s.
    QString loadGoodSource();
    // Adds a short source, makes its ringtone and leaves the export's result shown; returns the
    // source, or nothing when that failed.
    QString showExportResult();
    // The files in the private temporary folder (part-files are hidden).
    QStringList tempFiles() const {
        // Hidden is needed for names that start with a dot, and System for entries such as links
        // without a target, so that nothing left behind escapes the checks.
        return QDir(m_window->exportJob().TempDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Access for tests that replace the free-space or other-work query, cancel a load or add a
    // source directly.
    SourceLoader &loaderToSet() const { return m_window->sourceLoader(); }

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void defaultSegment_data();
    void defaultSegment();
    void sourcesThatAreExtractedFirst_data();
    void sourcesThatAreExtractedFirst();
    void refusedFiles_data();
    void refusedFiles();
    void decodedLengthCounts_data();
    void decodedLengthCounts();
    void diskFullDuringTheExtraction();
    void cancelLeavesTheEarlierSource_data();
    void cancelLeavesTheEarlierSource();
    void drops_data();
    void drops();
    void dropsWhileWorkRuns_data();
    void dropsWhileWorkRuns();
    void commandLineFile_data();
    void commandLineFile();
    void ctrlO_data();
    void ctrlO();
    void leftoversOfAKilledRunAreRemovedAtStartUp();
    void cancelledDialogChangesNothing();
    void controlsThatStartWorkAreOffDuringALoad();
    void closingDuringTheExtractionStopsIt();
    void theWaveformGrowsAsTheSourceIsRead();
    void aSourceOpenedAgainShowsItsKeptPeaks();
    void aCacheFolderThatCannotBeMadeStillLoads();
};

void TestAddFileFlow::initTestCase() {
    QVERIFY(m_media.isValid());
    // Messages are recorded instead of waiting for a user, and the tests read them with
    // takeMessages().
    dialogs::setRecording(true);
}

void TestAddFileFlow::init() {
    // Drops answers, records and settings left by the test before, and recording is then turned on
    // again.
    dialogs::clearHooks();
    dialogs::setRecording(true);
    // When a test calls init() itself, the new window is built before the assignment destroys the
    // old one, so the two exist together for a moment.
    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAddFileFlow::cleanup() {
    // Runs after a failed test too, so a window does not live on into the next one.
    m_window.reset();
}

QList<dialogs::MessageRecord> TestAddFileFlow::add(const QString &path) {
    (void)dialogs::takeMessages();
    // The answer must be queued before the click, which asks for it at once. A null path stands
    // for a cancelled dialog.
    dialogs::queueFileAnswer(path);
    // The load runs inside the click and events are processed meanwhile, so a timer started before
    // add() fires during the load, and the load is over when add() returns. Several tests below
    // depend on both.
    QTest::mouseClick(child("Btn_add"), Qt::LeftButton, {}, QPoint(20, 10));
    return dialogs::takeMessages();
}

// The state a finished load leaves, also used after a refusal or a cancel to show that the earlier
// source is back. A failed check returns from this helper only; the calling test goes on, although
// it is marked as failed.
void TestAddFileFlow::expectLoaded(const QString &path, int totalSec) {
    QCOMPARE(label("lbl_path")->text(), path);
    QCOMPARE(loader().SourceFile(), path);
    QCOMPARE(loader().TotalSec(), totalSec);
    QVERIFY(!child("Panel2")->isHidden());
    QVERIFY(child("Panel_Wait")->isHidden());
    QVERIFY(child<TKORVELMMWaveEditX>("MMWaveEditX")->hasSelection());
    for (const char *name :
         {"Btn_start", "Btn_beginslip", "Btn_endslip", "Btn_starttime_up", "Btn_starttime_down",
          "Btn_endtime_up", "Btn_endtime_down", "Btn_setoutpath", "Btn_add", "Btn_Avplay", "playbar"})
        QVERIFY2(enabled(name), name);
    // The temporary WAV is gone after a load, whether the source was extracted or shown directly.
    QVERIFY(!QFile::exists(loader().TempWavFile()));
    QVERIFY(!loader().towaveTimer()->isActive());
    // The proposed name keeps everything before the last dot of the source's name: good.wav gives
    // good.m4r.
    QVERIFY(outputBox().endsWith(QFileInfo(path).completeBaseName() + ".m4r"));
}

QString TestAddFileFlow::loadGoodSource() {
    const QString good = media("good.wav");
    // The file is made once and used again by later tests, since the media folder lasts for the
    // whole run.
    if (!QFile::exists(good) && !ffmpeg(toneInput(100, 8000) + stereoWav() + QStringList{good}))
        return {};
    // An empty return value means failure here, so callers have to check it. The QVERIFY macros
    // cannot be used, as they return without a value.
    if (!add(good).isEmpty())
        return {};
    return good;
}

QString TestAddFileFlow::showExportResult() {
    const QString source = media("exported.wav");
    if (!QFile::exists(source) && !ffmpeg(toneInput(3, 8000) + stereoWav() + QStringList{source}))
        return {};
    if (!add(source).isEmpty())
        return {};
    const QString output = media("exported.m4r");
    // A result from an earlier row is removed first, so the check that the file exists can only be
    // met by this export.
    QFile::remove(output);
    m_window->session().setOutputPath(output);
    // Calls the handler directly, without a mouse click. The export is over when it returns, and
    // the window stays in the state that shows the result.
    m_window->exportJob().Btn_startClick();
    if (m_window->exportJob().state() != ExportJob::State::ShowingResult || !QFile::exists(output))
        return {};
    return source;
}

void TestAddFileFlow::defaultSegment_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("totalText");
    // The width of 40 seconds on a bar of 422 pixels, cut to whole pixels: 422 * 40 / 100 = 168.8
    // gives 168, and 12 seconds give 1406, wider than the bar itself.
    QTest::addColumn<int>("maxSpan");
    // The smaller of maxSpan and 422, so a source of up to 40 seconds fills the bar.
    QTest::addColumn<int>("barWidth");
    // The left edge of the end handle, 199 + barWidth: 199 + 168 = 367 for the 100 s source.
    QTest::addColumn<int>("endLeft");
    QTest::newRow("12 s") << 12 << 12 << "00:00:12"
                          << "00:00:12" << 1406 << 422 << 621;
    QTest::newRow("40 s") << 40 << 40 << "00:00:40"
                          << "00:00:40" << 422 << 422 << 621;
    // One second over the limit: the segment stays at 40 seconds and no longer covers the source,
    // so the bar shrinks from 422 to 411.
    QTest::newRow("41 s") << 41 << 40 << "00:00:40"
                          << "00:00:41" << 411 << 411 << 610;
    QTest::newRow("100 s") << 100 << 40 << "00:00:40"
                           << "00:01:40" << 168 << 168 << 367;
    QTest::newRow("1000 s") << 1000 << 40 << "00:00:40"
                            << "00:16:40" << 16 << 16 << 215;
}

void TestAddFileFlow::defaultSegment() {
    QFETCH(int, totalSec);
    QFETCH(int, endSec);
    QFETCH(QString, endText);
    QFETCH(QString, totalText);
    QFETCH(int, maxSpan);
    QFETCH(int, barWidth);
    QFETCH(int, endLeft);
    // Stereo WAVs are shown as they are, without an extraction.
    const QString path = media(QStringLiteral("tone %1 s.wav").arg(totalSec));
    if (!QFile::exists(path))
        QVERIFY(ffmpeg(toneInput(totalSec, 8000) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", path}));

    QVERIFY(add(path).isEmpty());
    expectLoaded(path, totalSec);
    // Set flags read -1 here and cleared ones 0; sourcesThatAreExtractedFirst expects 0 for the
    // same field.
    QCOMPARE(loader().MediaInfo().IsPlainWav, -1);
    QCOMPARE(loader().LoadState(), -1);
    QCOMPARE(segment().startSec(), 0);
    QCOMPARE(segment().endSec(), endSec);
    QCOMPARE(child<QLineEdit>("lbl_starttime")->text(), QString("00:00:00"));
    QCOMPARE(child<QLineEdit>("lbl_endtime")->text(), endText);
    QCOMPARE(label("lbl_totaltime")->text(), totalText);
    QCOMPARE(m_window->selection().MaxSpanPx(), maxSpan);
    // The bar starts at 204 and the handles at 199 and endLeft, 5 pixels before each end of it, so
    // they move with the bar's width.
    QCOMPARE(child("playbar")->geometry(), QRect(204, 327, barWidth, 8));
    QCOMPARE(child("Btn_beginslip")->x(), 199);
    QCOMPARE(child("Btn_endslip")->x(), endLeft);
    QCOMPARE(child<TKORVELMMWaveEditX>("MMWaveEditX")->selectionStart(), 0);
    // The selection ends at 421 at the most: a bar of 422 gives 421, while one of 168 gives 168.
    QCOMPARE(child<TKORVELMMWaveEditX>("MMWaveEditX")->selectionEnd(), std::min(barWidth, 421));

    // QUAVIX_SCREENSHOT_DIR=... keeps a picture of each loaded window, to look at by eye.
    const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        m_window->grab().save(shots + QStringLiteral("/loaded-%1s.png").arg(totalSec));
}

// Each row differs from a plain stereo 16-bit WAV in one way or another, so each has to pass
// through the temporary WAV.
void TestAddFileFlow::sourcesThatAreExtractedFirst_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    QTest::newRow("mono WAV") << "mono.wav" << QStringList{"-ac", "1", "-c:a", "pcm_s16le"};
    QTest::newRow("MP3") << "song.mp3" << QStringList{"-ac", "2", "-c:a", "libmp3lame", "-b:a", "96k"};
    // A WAV by name only is not enough to be shown directly: the samples are floats. The extension
    // in capitals also goes through the flow.
    QTest::newRow("stereo float WAV") << "float.WAV" << QStringList{"-ac", "2", "-c:a", "pcm_f32le"};
    // Quotes, a space and a letter outside ASCII have to survive the way to the extraction and
    // back into the label and the output name.
    QTest::newRow("name with quotes and letters") << "L'été \"live\".flac" << QStringList{"-ac", "2"};
}

void TestAddFileFlow::sourcesThatAreExtractedFirst() {
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    const QString path = media(name);
    QVERIFY(ffmpeg(toneInput(14, 44100) + encode + QStringList{path}));
    QVERIFY(add(path).isEmpty());
    expectLoaded(path, 14);
    QCOMPARE(loader().MediaInfo().IsPlainWav, 0);
    QCOMPARE(segment().endSec(), 14);
    // A handle of 0 means that no extraction job is open, so the job was closed after use.
    QCOMPARE(loader().AnalyseHandle(), 0);
}

void TestAddFileFlow::refusedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: made by ffmpeg from the arguments
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<qint64>("freeBytes"); // room in the temporary folder; -1: the disk's own figure
    QTest::addColumn<QString>("message");  // what follows the quoted path
    QByteArray junk;
    // Gives the same bytes on every run: the top byte of a product that wraps at 32 bits. The
    // first three are 0x00, 0x9E and 0x3C.
    for (int i = 0; i < 20000; ++i)
        junk.append(char((i * 2654435761u) >> 24));
    const QString unusable = " cannot be used";
    const QString tooShort = " is shorter than one second";
    // 14 s * 44100 * 4 bytes = 2,469,600, plus 64 MiB = 67,108,864, is 69,578,464 bytes, shown as
    // 69.6 MB in units of a million.
    const QString noRoom = " cannot be read for its waveform: that needs 69.6 MB of free disk space in ";
    QTest::newRow("empty file") << "empty.mp3" << QByteArray("") << QStringList{} << -1LL << unusable;
    QTest::newRow("random bytes") << "random.mp3" << junk << QStringList{} << -1LL << unusable;
    QTest::newRow("video without sound")
        << "silent film.mp4" << QByteArray()
        << QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=3", "-c:v", "mpeg4"}
        << -1LL << unusable;
    // Shown directly, and extracted first: both too short, though the probe found sound in them.
    QTest::newRow("0.9 s stereo WAV")
        << "short.wav" << QByteArray()
        << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=0.9"} + stereoWav() << -1LL
        << tooShort;
    QTest::newRow("0.26 s Ogg") << "short.ogg" << QByteArray()
                                << QStringList{"-f",  "lavfi", "-i",   "sine=sample_rate=44100:duration=0.26",
                                               "-ac", "2",     "-c:a", "libvorbis"}
                                << -1LL << tooShort;
    // 14 s need 2.5 MB of WAV and the margin of 64 MiB; 1 MB is free.
    QTest::newRow("no room for the extraction")
        << "roomy.mp3" << QByteArray() << toneInput(14, 44100) + QStringList{"-c:a", "libmp3lame"}
        << 1000000LL << noRoom;
}

void TestAddFileFlow::refusedFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, make);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, message);

    // A good source first: a refused file must leave it in place.
    const QString good = loadGoodSource();
    QVERIFY(!good.isEmpty());
    expectLoaded(good, 100);
    // Kept, together with the proposed output, to compare after the refusal.
    const QRect bar = child("playbar")->geometry();
    const QString proposed = outputBox();

    const QString bad = media(name);
    // The argument list decides, not the content: the row for the empty file has no arguments, so
    // an empty file is written without running ffmpeg.
    if (make.isEmpty()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else {
        QVERIFY(ffmpeg(make + QStringList{bad}));
    }
    // Set only after the good source has loaded, so that the made-up figure applies to the refused
    // file alone.
    if (freeBytes >= 0)
        loaderToSet().setFreeSpaceQuery([freeBytes](const QString &) { return freeBytes; });
    const QList<dialogs::MessageRecord> shown = add(bad);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    QCOMPARE(shown[0].caption, QString("Quavix"));
    // The message starts with the full path in quotes, followed by the reason from the table.
    QVERIFY2(shown[0].text.startsWith(u'"' + bad + u'"' + message), qPrintable(shown[0].text));
    if (freeBytes >= 0) {
        // Where the room is needed, and how much there is.
        QVERIFY2(shown[0].text.contains(m_window->exportJob().TempDir()), qPrintable(shown[0].text));
        // 1,000,000 bytes are shown as 1.0 MB, counted in millions like the amount needed.
        QVERIFY2(shown[0].text.contains("only 1.0 MB is free"), qPrintable(shown[0].text));
    }

    expectLoaded(good, 100);
    QCOMPARE(segment().endSec(), 40);
    QCOMPARE(child("playbar")->geometry(), bar);
    QCOMPARE(outputBox(), proposed);
    // After a refusal the state reads 0 although the earlier source is still shown; after a cancel
    // it reads -1 again, as cancelLeavesTheEarlierSource checks.
    QCOMPARE(loader().LoadState(), 0);
    QCOMPARE(loader().SourceFile(), good);
    // The refusal may come before, during or after the extraction, and none of these may leave a
    // file behind.
    QVERIFY2(tempFiles().isEmpty(), qPrintable(tempFiles().join(", ")));
}

void TestAddFileFlow::decodedLengthCounts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("claimedSec"); // what the probe believes; -1: not checked
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<qint64>("freeBytes"); // -1: the disk's own figure
    // Extracted: the header claims 649 days, which would need 9.9 TB for the WAV; 60 s decode.
    QTest::newRow("MP3 with a lying Xing header")
        << "lying mp3" << 56097532LL << 60 << "00:01:00" << 1000000000LL;
    // Shown directly: the fact and data chunks claim 100 s, the file holds 5.
    QTest::newRow("WAV claiming data past its end") << "cut wav" << 100LL << 5 << "00:00:05" << -1LL;
    // The lower limit itself is accepted; refusedFiles has the 0.9 s source just below it.
    QTest::newRow("exactly one second") << "one second" << -1LL << 1 << "00:00:01" << -1LL;
    // A WAV shown directly needs no room for an extraction.
    QTest::newRow("plain WAV on a full disk") << "plain wav" << -1LL << 3 << "00:00:03" << 0LL;
}

void TestAddFileFlow::decodedLengthCounts() {
    QFETCH(QString, kind);
    QFETCH(qint64, claimedSec);
    QFETCH(int, totalSec);
    QFETCH(QString, totalText);
    QFETCH(qint64, freeBytes);
    QString path;
    if (kind == "lying mp3") {
        path = media("lying.mp3");
        QVERIFY(makeLyingMp3(path, 60));
    } else if (kind == "cut wav") {
        path = media("cut.wav");
        WavFixture::Layout layout;
        QByteArray frames;
        // The count is in frames, 4,410,000 for 100 seconds, while the data size below is in
        // bytes, 4 for each stereo 16-bit frame: 17,640,000. The samples written take only 882,000
        // bytes.
        WavFixture::put32(frames, 100u * 44100);
        layout.beforeData = WavFixture::chunk("fact", frames);
        layout.dataSize = 100u * 44100 * 4;
        QVERIFY(WavFixture::write(path,
                                  WavFixture::wav(layout, WavFixture::pcm16(WavFixture::music(5 * 44100)))));
    } else {
        path = media(kind + ".wav");
        const int seconds = kind == "one second" ? 1 : 3;
        QVERIFY(ffmpeg(toneInput(seconds, 44100) + stereoWav() + QStringList{path}));
    }
    // For the lying MP3 a billion bytes are free: plenty for the 60 seconds that decode, far too
    // little for the length the header claims. A refusal based on the claim alone would fail the
    // row.
    if (freeBytes >= 0)
        loaderToSet().setFreeSpaceQuery([freeBytes](const QString &) { return freeBytes; });

    QVERIFY(add(path).isEmpty());
    expectLoaded(path, totalSec);
    QCOMPARE(label("lbl_totaltime")->text(), totalText);
    QCOMPARE(segment().endSec(), std::min(totalSec, 40));
    // The probe's figure is kept as it was read, next to the decoded length: for the cut WAV
    // DurationSec stays 100 while TotalSec is 5.
    if (claimedSec >= 0)
        QCOMPARE(loader().MediaInfo().DurationSec, claimedSec);
}

void TestAddFileFlow::diskFullDuringTheExtraction() {
    // The room check passes, but the disk fills anyway: here a file-size limit makes every write past
    // 2 MB fail, as a full disk would, while the extraction of 60 s needs 10 MB.
    const QString good = loadGoodSource();
    QVERIFY(!good.isEmpty());
    const QString path = media("filler.mp3");
    QVERIFY(ffmpeg(toneInput(60, 44100) + QStringList{"-c:a", "libmp3lame", path}));

    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    rlimit limited = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    limited.rlim_cur = 2 * 1024 * 1024;
    // By default this signal ends the process at the first write past the limit. Ignored, it lets
    // the write fail with an error that the extraction can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const QList<dialogs::MessageRecord> shown = add(path);
    // The limit and the handler are put back before any check, since a failed check returns and
    // would leave both in force for later tests.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(shown.size(), 1);
    // A failure during the work has another caption than a refused file, which is shown under
    // plain "Quavix".
    QCOMPARE(shown[0].caption, QString("Quavix: something went wrong"));
    QVERIFY2(shown[0].text.startsWith(u'"' + path + u'"' + " could not be shown as a waveform."),
             qPrintable(shown[0].text));
    expectLoaded(good, 100);
    QVERIFY2(tempFiles().isEmpty(), qPrintable(tempFiles().join(", ")));
}

void TestAddFileFlow::cancelLeavesTheEarlierSource_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel at 10%") << 10 << false;
    QTest::newRow("Escape at 90%") << 90 << true;
}

void TestAddFileFlow::cancelLeavesTheEarlierSource() {
    QFETCH(int, percent);
    QFETCH(bool, escape);
    const QString good = loadGoodSource();
    QVERIFY(!good.isEmpty());
    expectLoaded(good, 100);
    const QString proposed = outputBox();
    auto *view = child<TKORVELMMWaveEditX>("MMWaveEditX");
    const std::uint64_t goodFrames = view->peaks().frameCount();
    // Cancel is off while nothing loads; the watcher below sees it on during the extraction, and
    // it is off again at the end.
    QVERIFY(!enabled("Btn_WaitCancel"));
    m_window->activateWindow();
    // Key presses follow the keyboard focus, so the Escape row needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // Ten minutes of sound: its extraction writes 100 MB, long enough to be caught at any percent.
    const QString path = media("ten minutes.flac");
    if (!QFile::exists(path))
        QVERIFY(ffmpeg(toneInput(600, 8000) + QStringList{"-ac", "1", path}));
    int cancelledAt = -1;
    bool cancelWasOn = false;
    QTimer watcher;
    // Fires while add() is still inside the click, which is the only time at which the load can be
    // cancelled.
    watcher.setInterval(1);
    connect(&watcher, &QTimer::timeout, this, [&] {
        const int handle = loader().AnalyseHandle();
        // Acts once, and only while an extraction job is open; there is no progress to ask for
        // with a handle of 0.
        if (cancelledAt >= 0 || handle == 0)
            return;
        const int progress = AV_GetProgress(handle);
        if (progress < percent)
            return;
        // Recorded before the key or click is sent, so that a timeout arriving while that is
        // handled returns at the check above.
        cancelledAt = progress;
        // Read before cancelling, because the cancel itself hides the panel and turns the button
        // off.
        cancelWasOn = enabled("Btn_WaitCancel") && !child("Panel_Wait")->isHidden() && view->isReading();
        const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            m_window->grab().save(shots + QStringLiteral("/wait-%1.png").arg(percent));
        if (escape)
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(child("Btn_WaitCancel"), Qt::LeftButton, {}, QPoint(60, 14));
    });
    watcher.start();
    // A cancel is the user's wish, so it brings no message.
    QVERIFY(add(path).isEmpty());
    watcher.stop();

    // Below 100 shows that the extraction was still running. A value of -1 would mean that the
    // watcher did not get its chance.
    QVERIFY2(cancelledAt >= percent && cancelledAt < 100, qPrintable(QString::number(cancelledAt)));
    QVERIFY(cancelWasOn);
    // Everything as it was before the file was chosen, the earlier waveform too.
    expectLoaded(good, 100);
    QVERIFY(!view->isReading());
    // Starting a load puts the view into its reading state, so the earlier peaks have to be given
    // back after a cancel.
    QCOMPARE(view->peaks().frameCount(), goodFrames);
    QCOMPARE(loader().LoadState(), -1);
    QCOMPARE(loader().MediaInfo().IsPlainWav, -1);
    QCOMPARE(segment().endSec(), 40);
    QCOMPARE(outputBox(), proposed);
    QCOMPARE(loader().AnalyseHandle(), 0);
    QVERIFY(!enabled("Btn_WaitCancel"));
    QVERIFY2(tempFiles().isEmpty(), qPrintable(tempFiles().join(", ")));

    // The next file loads as usual.
    const QString next = media("next.mp3");
    // Shows that the cancelled state does not carry over into the next load.
    QVERIFY(ffmpeg(toneInput(12, 44100) + QStringList{"-c:a", "libmp3lame", next}));
    QVERIFY(add(next).isEmpty());
    expectLoaded(next, 12);
}

void TestAddFileFlow::drops_data() {
    QTest::addColumn<QStringList>("files"); // names in the media folder, or URLs as they are
    QTest::addColumn<int>("offered");       // Qt::DropActions
    QTest::addColumn<int>("action");        // the answer: Qt::IgnoreAction when refused
    const int all = int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    QTest::newRow("one audio file") << QStringList{"drop.wav"} << all << int(Qt::CopyAction);
    QTest::newRow("several files: the first")
        << QStringList{"drop.wav", "other.wav"} << all << int(Qt::CopyAction);
    // The answer is the copy action where it is offered; with only a link on offer the link is
    // taken.
    QTest::newRow("link only") << QStringList{"drop.wav"} << int(Qt::LinkAction) << int(Qt::LinkAction);
    // A move would let the file manager delete the source.
    QTest::newRow("move only") << QStringList{"drop.wav"} << int(Qt::MoveAction) << int(Qt::IgnoreAction);
    QTest::newRow("folder") << QStringList{"folder"} << all << int(Qt::IgnoreAction);
    // The first entry decides. A usable file later in the list does not rescue the drop.
    QTest::newRow("folder first") << QStringList{"folder", "drop.wav"} << all << int(Qt::IgnoreAction);
    QTest::newRow("missing file") << QStringList{"gone.mp3"} << all << int(Qt::IgnoreAction);
    QTest::newRow("web address") << QStringList{"https://example.org/song.mp3"} << all
                                 << int(Qt::IgnoreAction);
    // Without URLs the data carries plain text instead, so it is not empty.
    QTest::newRow("no URLs") << QStringList{} << all << int(Qt::IgnoreAction);
}

void TestAddFileFlow::drops() {
    QFETCH(QStringList, files);
    QFETCH(int, offered);
    QFETCH(int, action);
    QDir(m_media.path()).mkpath("folder");
    for (const char *name : {"drop.wav", "other.wav"}) {
        // The two files differ in length, 9 and 7 seconds, so the check for 9 seconds shows that
        // the first one was loaded.
        if (!QFile::exists(media(name)))
            QVERIFY(ffmpeg(toneInput(name[0] == 'd' ? 9 : 7, 8000) + stereoWav() + QStringList{media(name)}));
    }
    QList<QUrl> urls;
    // A colon marks an entry that is a URL already; the others are names in the media folder. A
    // local name with a colon would be taken for a URL.
    for (const QString &file : files)
        urls << (file.contains(':') ? QUrl(file) : QUrl::fromLocalFile(media(file)));
    std::unique_ptr<QMimeData> mime(urlData(urls));
    if (files.isEmpty())
        mime->setText("just text");

    // The same drag runs first without and then with the drop, so the answer given while hovering
    // must agree with the one given at the drop.
    QCOMPARE(int(dragOnto(m_window.get(), *mime, Qt::DropActions(offered), false)), action);
    (void)dialogs::takeMessages();
    QCOMPARE(int(dragOnto(m_window.get(), *mime, Qt::DropActions(offered), true)), action);
    if (action == Qt::IgnoreAction) {
        // An accepted drop loads after its event has returned, so pending events are run before
        // checking that nothing started.
        QCoreApplication::processEvents();
        QVERIFY(!loader().isLoading());
        QVERIFY(label("lbl_path")->text().isEmpty());
    } else {
        // The label is waited for first. Waiting only for the load to end could pass before it had
        // begun.
        QTRY_VERIFY(!label("lbl_path")->text().isEmpty());
        QTRY_VERIFY(!loader().isLoading());
        expectLoaded(media("drop.wav"), 9);
    }
    QVERIFY(dialogs::takeMessages().isEmpty());
    // The source must still exist after an accepted drop.
    QVERIFY(QFile::exists(media("drop.wav")));
}

void TestAddFileFlow::dropsWhileWorkRuns_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("a load runs") << "load";
    QTest::newRow("an export runs") << "export";
    QTest::newRow("an export's result is shown") << "result";
}

void TestAddFileFlow::dropsWhileWorkRuns() {
    QFETCH(QString, work);
    const QString dropped = media("dropped late.wav");
    if (!QFile::exists(dropped))
        QVERIFY(ffmpeg(toneInput(5, 8000) + stereoWav() + QStringList{dropped}));
    std::unique_ptr<QMimeData> mime(urlData({QUrl::fromLocalFile(dropped)}));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QString earlier; // the source shown before the drop

    if (work == "load") {
        const QString path = media("long load.flac");
        QVERIFY(ffmpeg(toneInput(600, 8000) + QStringList{"-ac", "1", path}));
        // Starts with an accepted action, so the check below fails unless the drag really ran and
        // was refused.
        Qt::DropAction during = Qt::CopyAction;
        bool tried = false;
        QTimer watcher;
        watcher.setInterval(1);
        connect(&watcher, &QTimer::timeout, this, [&] {
            // Waits until the extraction job is open, then acts once.
            if (tried || loader().AnalyseHandle() == 0)
                return;
            tried = true;
            during = dragOnto(m_window.get(), *mime, offered, true);
            // Ends the ten-minute load as soon as the drop has been tried; add() returns after
            // that.
            loaderToSet().cancelLoad();
        });
        watcher.start();
        QVERIFY(add(path).isEmpty());
        watcher.stop();
        QVERIFY(tried);
        QCOMPARE(during, Qt::IgnoreAction);
    } else {
        if (work == "result") {
            earlier = showExportResult();
            QVERIFY(!earlier.isEmpty());
        } else {
            // Stands in for a running export: the loader asks this query before it takes a source.
            loaderToSet().setOtherWorkQuery([] { return true; });
        }
        QCOMPARE(dragOnto(m_window.get(), *mime, offered, true), Qt::IgnoreAction);
        // A direct call is refused as well, so the rule does not rest on the window's drop
        // handling alone.
        QVERIFY(!loaderToSet().addSource(dropped));
    }
    QCoreApplication::processEvents();
    QVERIFY(!loader().isLoading());
    // Empty for the load and export rows, where no source was shown before, and the exported
    // file's path for the result row.
    QCOMPARE(label("lbl_path")->text(), earlier);
    QVERIFY(tempFiles().isEmpty());
}

void TestAddFileFlow::commandLineFile_data() {
    QTest::addColumn<QByteArray>("argument"); // raw bytes; "<media>" stands for the media folder
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("message"); // what the refusal says, when there is one
    QTest::newRow("absolute path") << QByteArray("<media>/opened with.wav") << true << QString();
    QTest::newRow("relative path") << QByteArray("opened with.wav") << true << QString();
    // The space is written as %20 and has to be decoded on the way to the file name.
    QTest::newRow("file URL") << QByteArray("file://<media>/opened%20with.wav") << true << QString();
    QTest::newRow("no argument") << QByteArray() << false << QString();
    // The bytes 0xff and 0xfe do not occur in UTF-8, so the name cannot pass through a QString
    // unchanged. The space after the escape also ends it, as a hex escape takes every hex digit
    // that follows.
    QTest::newRow("name that is not UTF-8") << QByteArray("<media>/\xff\xfe opened.wav") << true << QString();
    QTest::newRow("missing file") << QByteArray("<media>/not there.wav") << false
                                  << "cannot be added: there is no such file.";
    QTest::newRow("missing file whose name is not UTF-8")
        << QByteArray("<media>/\xff not there.wav") << false << "cannot be added: there is no such file.";
    QTest::newRow("folder") << QByteArray("<media>") << false << "is a folder.";
}

void TestAddFileFlow::commandLineFile() {
    QFETCH(QByteArray, argument);
    QFETCH(bool, loads);
    QFETCH(QString, message);
    const QString path = media("opened with.wav");
    if (!QFile::exists(path))
        QVERIFY(ffmpeg(toneInput(8, 8000) + stereoWav() + QStringList{path}));
    const QByteArray folder = QFile::encodeName(m_media.path());
    // Works on bytes, as the program receives its arguments, so the odd name is not decoded before
    // commandLineSourcePath() sees it.
    argument.replace("<media>", folder);
    const QByteArray oddName = folder + "/\xff\xfe opened.wav";
    // A name QTemporaryDir cannot remove by itself.
    auto removeOddName = qScopeGuard([&oddName] { ::unlink(oddName.constData()); });
    // A hard link gives the same 8 seconds of sound a second name. The system call takes the raw
    // bytes, which Qt's own file functions could not carry through a QString.
    if (::access(oddName.constData(), F_OK) != 0)
        QCOMPARE(::link(QFile::encodeName(path).constData(), oddName.constData()), 0);
    // The function gets both forms: the decoded list, in which the odd bytes are lost, and the raw
    // argument.
    QStringList arguments{"quavix"};
    if (!argument.isEmpty())
        arguments << QFile::decodeName(argument);
    const QString cwd = QDir::currentPath();
    // The relative row has to be resolved against this folder. The old folder is back before the
    // load starts, so the returned path must not depend on the current one.
    QDir::setCurrent(m_media.path());
    const QString named = commandLineSourcePath(arguments, argument);
    QDir::setCurrent(cwd);

    // A new window, as at start-up: the file is added once it is shown.
    m_window = std::make_unique<Tmain>();
    m_window->addSourceAtStart(named);
    // Nothing is loaded yet: the path only waits until the window is shown.
    QVERIFY(label("lbl_path")->text().isEmpty());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (loads) {
        QTRY_VERIFY(!label("lbl_path")->text().isEmpty());
        QTRY_VERIFY(!loader().isLoading());
        // These rows cannot go through expectLoaded(), which wants the label and the source path
        // to be the same text.
        if (argument.contains('\xff')) {
            // Opened by its descriptor, shown and named after by the name the user gave.
            QCOMPARE(loader().SourceFile(), named);
            // Decoding puts one U+FFFD in place of each invalid byte, so two stand before "
            // opened.wav".
            QCOMPARE(label("lbl_path")->text(), QString::fromUtf8(oddName));
            QVERIFY(label("lbl_path")->text().endsWith(u"\uFFFD\uFFFD opened.wav"));
            // Each replacement character becomes an underscore in the proposed output name.
            QCOMPARE(QFileInfo(outputBox()).fileName(), "__ opened.m4r");
        } else {
            expectLoaded(path, 8);
        }
        QVERIFY(dialogs::takeMessages().isEmpty());
    } else if (message.isEmpty()) {
        // Without an argument there is nothing to wait for, so one round of events has to do.
        QCoreApplication::processEvents();
        QVERIFY(label("lbl_path")->text().isEmpty());
        QVERIFY(dialogs::takeMessages().isEmpty());
    } else {
        QTRY_VERIFY(!loader().isLoading());
        const QList<dialogs::MessageRecord> shown = dialogs::takeMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(message), qPrintable(shown[0].text));
        // A refused argument leaves the window as empty as a start without one.
        QVERIFY(label("lbl_path")->text().isEmpty());
    }
}

void TestAddFileFlow::ctrlO_data() {
    QTest::addColumn<QString>("work"); // what runs as the key comes
    QTest::newRow("nothing") << QString();
    QTest::newRow("a load") << "load";
    QTest::newRow("an export, its result shown") << "result";
}

void TestAddFileFlow::ctrlO() {
    QFETCH(QString, work);
    const QString path = media("keyed.wav");
    if (!QFile::exists(path))
        QVERIFY(ffmpeg(toneInput(6, 8000) + stereoWav() + QStringList{path}));
    QString earlier; // the source shown before the key
    if (work == "result") {
        earlier = showExportResult();
        QVERIFY(!earlier.isEmpty());
    }
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Ctrl+O, with path as the dialog's answer; returns whether the dialog was asked.
    auto ctrlO = [this, &path] {
        (void)dialogs::takeFileDialogs();
        // If the shortcut is ignored, this answer stays in the queue and would be given to the
        // next dialog, so it is used up below before returning false.
        dialogs::queueFileAnswer(path);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        // The record of dialogs was emptied before the key press, so an entry now comes from this
        // key alone.
        if (!dialogs::takeFileDialogs().isEmpty())
            return true;
        (void)dialogs::openFile(nullptr, {}, {}, {}); // the answer left queued
        return false;
    };
    if (work.isEmpty()) {
        QVERIFY(ctrlO());
        expectLoaded(path, 6);
        return;
    }
    if (work == "load") {
        // The key comes during the extraction of a long source; that load is cancelled after it.
        const QString slow = media("long load.flac");
        if (!QFile::exists(slow))
            QVERIFY(ffmpeg(toneInput(600, 8000) + QStringList{"-ac", "1", slow}));
        bool tried = false;
        // Starts as true, so a key press that did not happen cannot pass for an ignored one.
        bool asked = true;
        QTimer watcher;
        watcher.setInterval(1);
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (tried || loader().AnalyseHandle() == 0)
                return;
            tried = true;
            // Runs inside the load that add() below has started, as the drop in dropsWhileWorkRuns
            // does.
            asked = ctrlO();
            loaderToSet().cancelLoad();
        });
        watcher.start();
        QVERIFY(add(slow).isEmpty());
        watcher.stop();
        QVERIFY(tried);
        QVERIFY(!asked);
    } else {
        QVERIFY(!ctrlO());
    }
    // The earlier source stays after an ignored key; after the cancelled load the label is still
    // empty.
    QCOMPARE(label("lbl_path")->text(), earlier);
}

void TestAddFileFlow::leftoversOfAKilledRunAreRemovedAtStartUp() {
    // Kept as a copy, since the window that knows the folder is destroyed next. File names are
    // appended directly, so the path has to end with a separator.
    const QString temp = m_window->exportJob().TempDir();
    QVERIFY(!temp.isEmpty());
    // The cleaning belongs to start-up, so the files are laid out while no window exists and a new
    // one is made afterwards.
    m_window.reset();
    auto make = [&temp](const QString &name) {
        QFile f(temp + name);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    // Left by a killed run: the temporary WAV and an unlocked part-file.
    QVERIFY(make("korvel.wav"));
    // The name has the form that is cleaned up: the prefix and then eight hex digits, with nothing
    // after them. The kept names below break that form by an extension or by other letters.
    QVERIFY(make(".korvel-part-0123abcd"));
    // Not ours to remove: a part-file a running conversion holds locked, names of other forms, a link.
    QVERIFY(make(".korvel-part-89abcdef"));
    // A flock lock belongs to the opened descriptor, so the start-up code, which opens the file
    // anew, finds it locked even within the same process.
    const int lockFd = ::open(QFile::encodeName(temp + ".korvel-part-89abcdef").constData(), O_RDONLY);
    QVERIFY(lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0);
    QVERIFY(make(".korvel-part-0123abcd.wav"));
    QVERIFY(make(".korvel-part-XYZ"));
    QVERIFY(make("notes.txt"));
    const QString outside = media("outside.txt");
    QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
    // The name matches the form, but it is a link: it stays, and so does the file it points to.
    QVERIFY(QFile::link(outside, temp + ".korvel-part-deadbeef"));

    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ::close(lockFd);
    // Sorted because the order of a folder listing is not the order compared with.
    QStringList left = tempFiles();
    left.sort();
    QCOMPARE(left, (QStringList{".korvel-part-0123abcd.wav", ".korvel-part-89abcdef", ".korvel-part-XYZ",
                                ".korvel-part-deadbeef", "notes.txt"}));
    QVERIFY(QFile::exists(outside));
    // Clears the rest away, as later tests expect this folder to be empty.
    for (const QString &name : left)
        QFile::remove(temp + name);
}

void TestAddFileFlow::cancelledDialogChangesNothing() {
    // A temporary WAV already lies in place, so a flow that went on after the cancelled dialog
    // would find something to show.
    QFile stale(loader().TempWavFile());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QString box = outputBox();
    // The null path makes the dialog answer as if it had been cancelled, and that brings no
    // message.
    QVERIFY(add(QString()).isEmpty());
    QVERIFY(label("lbl_path")->text().isEmpty());
    QCOMPARE(loader().TotalSec(), 0);
    QCOMPARE(outputBox(), box);
    // Without a source nothing can be exported, so the start button stays off.
    QVERIFY(!enabled("Btn_start"));
    QVERIFY(child("Panel2")->isHidden());
}

void TestAddFileFlow::controlsThatStartWorkAreOffDuringALoad() {
    // A loaded source has every control on; while the next one loads, nothing that starts an export,
    // a preview or a change of the segment may be clicked, through the extraction, the waveform
    // load and the event processing at the end of the flow.
    const QString first = media("first.wav");
    // Shown directly, so the load sampled later is the one that also goes through the extraction.
    QVERIFY(ffmpeg(toneInput(50, 8000) + QStringList{"-ac", "2", "-c:a", "pcm_s16le", first}));
    QVERIFY(add(first).isEmpty());
    expectLoaded(first, 50);

    const QString second = media("second.mp3");
    QVERIFY(ffmpeg(toneInput(30, 44100) + QStringList{"-ac", "2", "-c:a", "libmp3lame", second}));
    // Btn_WaitCancel is left out on purpose: it has to be on during the extraction.
    const QList<const char *> work = {
        "Btn_add",          "Btn_start",          "Btn_setoutpath", "Btn_beginslip",    "Btn_endslip",
        "Btn_starttime_up", "Btn_starttime_down", "Btn_endtime_up", "Btn_endtime_down", "Btn_Avplay",
        "playbar"};
    int samples = 0;
    // Names are collected, each one once, so a failure lists every control that was on and not
    // just the first.
    QStringList enabledDuringLoad;
    QTimer sampler;
    sampler.setInterval(1);
    connect(&sampler, &QTimer::timeout, this, [&] {
        // Timeouts before and after the load are not counted, as the controls are rightly on then.
        if (!loader().isLoading())
            return;
        ++samples;
        for (const char *name : work)
            if (enabled(name) && !enabledDuringLoad.contains(QLatin1String(name)))
                enabledDuringLoad << QLatin1String(name);
    });
    sampler.start();
    QVERIFY(add(second).isEmpty());
    sampler.stop();
    // Without a single sample the empty list below would prove nothing.
    QVERIFY(samples > 0);
    QVERIFY2(enabledDuringLoad.isEmpty(), qPrintable(enabledDuringLoad.join(", ")));
    expectLoaded(second, 30);
}

void TestAddFileFlow::closingDuringTheExtractionStopsIt() {
    // An hour of sound takes seconds to extract; the window is closed a moment after it starts.
    const QString path = media("long.flac");
    QVERIFY(ffmpeg(toneInput(3600, 8000) + QStringList{"-ac", "1", path}));
    bool closed = false;
    // Fires while add() runs. The window is the context object, so the call is dropped if the
    // window is gone by then.
    QTimer::singleShot(300, m_window.get(), [this, &closed] {
        // A failure here leaves the lambda only, so the window is not closed; closed then stays
        // false and the check after add() fails as well.
        QVERIFY(loader().AnalyseHandle() != 0);
        closed = true;
        m_window->close();
    });
    QVERIFY(add(path).isEmpty());
    QVERIFY(closed);
    // The extraction was stopped, not run to its end, and its job is closed.
    QCOMPARE(loader().lastExtractionFailure(), ConversionJob::Failure::Cancelled);
    QCOMPARE(loader().AnalyseHandle(), 0);
    QVERIFY(QDir(m_window->exportJob().TempDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(label("lbl_path")->text().isEmpty());
}

void TestAddFileFlow::theWaveformGrowsAsTheSourceIsRead() {
    // An hour of sound takes seconds to read: the view shows the part read so far at each progress step.
    const QString path = media("long.flac");
    // Uses the file of closingDuringTheExtractionStopsIt when that test has run. Its load was
    // cancelled, so no peaks were kept for this path and the source is read in full.
    if (!QFile::exists(path))
        QVERIFY(ffmpeg(toneInput(3600, 8000) + QStringList{"-ac", "1", path}));
    auto *view = child<TKORVELMMWaveEditX>("MMWaveEditX");
    QWidget *wait = child("Panel_Wait");
    QWidget *area = child("Panel2");
    int partial = 0;
    QStringList faults;
    // The checks run inside the signal, at each step of the reading. Faults are gathered because
    // the state is different again once add() returns.
    connect(&loader(), &SourceLoader::readProgressShown, this, [&] {
        const std::uint64_t known = view->readingKnownFrames();
        const std::uint64_t total = view->peaks().frameCount();
        if (!view->isReading())
            faults << "not shown as being read";
        if (view->hasSelection())
            faults << "a selection while reading";
        if (area->isHidden() || wait->isHidden())
            faults << "the view or the wait panel hidden";
        // The wait panel leaves the upper part of the view, where the waveform is, in sight.
        if (wait->geometry().top() < area->geometry().center().y())
            faults << "the wait panel covers the view";
        // Counts the steps at which part of the source, but not all of it, was known. One is
        // enough to show that the waveform did not appear in one go at the end.
        if (known > 0 && known < total)
            ++partial;
    });
    QVERIFY(add(path).isEmpty());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    QVERIFY(partial > 0);
    QVERIFY(!view->isReading());
    QVERIFY(!loader().lastLoadFromCache());
    expectLoaded(path, 3600);
}

void TestAddFileFlow::aSourceOpenedAgainShowsItsKeptPeaks() {
    const QString path = media("again.mp3");
    QVERIFY(ffmpeg(toneInput(20, 44100) + QStringList{"-ac", "2", "-c:a", "libmp3lame", path}));
    QVERIFY(add(path).isEmpty());
    QVERIFY(!loader().lastLoadFromCache());
    auto *view = child<TKORVELMMWaveEditX>("MMWaveEditX");
    // A copy, because the view it comes from is destroyed when init() replaces the window below.
    const WavePeaks first = view->peaks();
    const int totalSec = loader().TotalSec();

    // Opened again, in a new window too: from the kept peaks, without reading the file.
    for (int window = 0; window < 2; ++window) {
        // The first pass uses the window that read the file and the second a new one, so the kept
        // peaks do not depend on the window.
        QVERIFY(add(path).isEmpty());
        QVERIFY(loader().lastLoadFromCache());
        // Looked up again in every pass, since init() at the end of the pass before destroyed the
        // earlier view.
        view = child<TKORVELMMWaveEditX>("MMWaveEditX");
        QCOMPARE(view->peaks().frameCount(), first.frameCount());
        QCOMPARE(view->peaks().binCount(), first.binCount());
        // One bin from the middle stands for the contents, next to the two counts.
        QCOMPARE(view->peaks().bin(0, first.binCount() / 2), first.bin(0, first.binCount() / 2));
        expectLoaded(path, totalSec);
        init();
    }

    // Changed since: read again.
    QVERIFY(ffmpeg(toneInput(25, 44100) + QStringList{"-ac", "2", "-c:a", "libmp3lame", path}));
    QVERIFY(add(path).isEmpty());
    QVERIFY(!loader().lastLoadFromCache());
    expectLoaded(path, 25);
    // Gone since: told as before, whatever was kept.
    QVERIFY(QFile::remove(path));
    const QList<dialogs::MessageRecord> messages = add(path);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].text.startsWith(u'"' + path + u'"'));
}

void TestAddFileFlow::aCacheFolderThatCannotBeMadeStillLoads() {
    // A file where the cache folder would be: nothing can be kept there, even by root.
    const QString folder = PeakCache::defaultFolder();
    // Makes the parent folder, which the blocking file needs, and then frees the name if a real
    // cache folder has it.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QDir(folder).removeRecursively();
    // Removes a plain file of that name. remove() also returns false when there is nothing to
    // remove, so the second condition accepts that case.
    QVERIFY(QFile::remove(folder) || !QFileInfo::exists(folder));
    {
        QFile blocker(folder);
        // Opening for writing creates the empty file, and the end of the block closes it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Runs on every way out, a failed check included, so that the blocking file does not stay and
    // keep later loads from storing peaks.
    const auto unblock = qScopeGuard([folder] { QFile::remove(folder); });
    const QString path = media("uncached.mp3");
    QVERIFY(ffmpeg(toneInput(12, 44100) + QStringList{"-ac", "2", "-c:a", "libmp3lame", path}));
    // The second round is the telling one: had the first kept its peaks somewhere, this load would
    // come from them.
    for (int time = 0; time < 2; ++time) {
        QVERIFY(add(path).isEmpty());
        QVERIFY(!loader().lastLoadFromCache());
        expectLoaded(path, 12);
    }
}

QUAVIX_SOUND_TEST_MAIN(TestAddFileFlow)
#include "test_add_file_flow.moc"
