// Making a ringtone through the real window: the file a phone needs from the chosen segment, the
// checks before an export, the progress, the result panel, and the drills in which the disk, the
// folders, the source or the process itself fail while the user's files must stay safe.
#include "app/tmain.h"
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "common/paths.h"
#include "export/export_job.h"
#include "export/output_choice.h"
#include "export/output_naming.h"
#include "privileged_fs.h"
#include "ringtone_checks.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "sound_test_main.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/dialogs.h"

#include "KorvelAVTool.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace quavix;
using namespace ringtonechecks;

namespace {

QString info(const char *key) {
    return langText(QStringLiteral("information"), QLatin1String(key));
}

QByteArray digest(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray OldRingtone = "an older ringtone";

// Files, hidden ones included, in folder.
QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Where an existing output file comes from in a drill.
enum class Setup {
    Nothing,
    ReadOnlyFolder,
    FolderInProc,
    FolderUnderAFile,
    DiskFullWhileConverting,
    DiskFullWhileMoving,
};

// Loads a source and makes a ringtone in a process of its own, for the test to kill. Arguments:
// the source and the output path.
int runExportChild(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    // The same folders as the test that started it.
    QStandardPaths::setTestModeEnabled(true);
    Tmain window;
    window.show();
    QCoreApplication::processEvents();
    dialogs::setRecording(true);
    dialogs::queueFileAnswer(QString::fromLocal8Bit(argv[2]));
    window.sourceLoader().Btn_addClick();
    window.session().setOutputPath(QString::fromLocal8Bit(argv[3]));
    window.exportJob().Btn_startClick();
    return 0;
}

// Loads a source and makes a ringtone as the program's own event loop runs, and closes the window
// (the question answered with OK) once the conversion is under way. Returns what the program would
// return; 3 when the export ended before the window could be closed. Arguments: the source and the
// output path.
int runCloseChild(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QStandardPaths::setTestModeEnabled(true);
    Tmain window;
    window.show();
    QCoreApplication::processEvents();
    dialogs::setRecording(true);
    dialogs::queueFileAnswer(QString::fromLocal8Bit(argv[2]));
    window.sourceLoader().Btn_addClick();
    window.session().setOutputPath(QString::fromLocal8Bit(argv[3]));
    bool closed = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        const int handle = window.exportJob().ExportHandle();
        if (!closed && handle != 0 && AV_GetProgress(handle) > 0) {
            closed = true;
            window.close();
        }
    });
    QObject::connect(&window.exportJob(), &ExportJob::stateChanged, &app, [](ExportJob::State state) {
        if (state == ExportJob::State::ShowingResult)
            QCoreApplication::exit(3);
    });
    watch.start();
    QTimer::singleShot(0, &window, [&window] { window.exportJob().Btn_startClick(); });
    return QApplication::exec();
}

// How an export is stopped in a drill.
enum class Stop { CancelButton, EscapeKey, DesktopClose, CloseButton };

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Stop)

class TestExportJob : public QObject {
    Q_OBJECT

  private:
    TestHome m_home;
    QTemporaryDir m_media;
    std::unique_ptr<Tmain> m_window;
    QString m_wav; // 60 s of noise, stereo 44.1 kHz: shown as it is, without an extraction
    QString m_mp3; // the same length as an MP3, which is extracted first
    QString m_out; // a fresh output folder for each test
    int m_count = 0;

    template <typename T = QWidget> T *child(const char *name) const {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    bool enabled(const char *name) const {
        QWidget *w = child(name);
        auto *button = qobject_cast<TRdVclImageButton *>(w);
        return button ? button->isClickable() : w->isEnabled();
    }
    bool shown(const char *name) const { return !child(name)->isHidden(); }
    TRdVclEdit *box() const { return child<TRdVclEdit>("edt_outpath"); }
    ExportJob &job() const { return m_window->exportJob(); }
    QString tempDir() const { return job().TempDir(); }

    void load(const QString &source);
    // Puts the segment where the handles, the bar or the step buttons would.
    void placeSegment(int startSec, int endSec);
    // Clicks Make Ringtone; returns once the export (or its refusal) is over, with the messages
    // shown meanwhile.
    QList<dialogs::MessageRecord> makeRingtone();
    void expectSuccess();
    void expectFailure(const char *reasonKey);
    // OK on the result panel, and the window is as it was before the export.
    void dismissResult();
    void prepare(Setup setup, const QString &folder);
    void undo(Setup setup, const QString &folder);

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void makesTheSegment_data();
    void makesTheSegment();
    void aShortFileTakenWholeEndsAtItsLastSample();
    void theShownLengthIsTheRingtonesLength_data();
    void theShownLengthIsTheRingtonesLength();
    void progressFollowsTheConversion();
    void refusals_data();
    void refusals();
    void replacesAnExistingRingtoneWhenAsked();
    void secondExportWhileTheResultIsShown();
    void refusedSource();
    void failedExports_data();
    void failedExports();
    void oldRingtoneThatCannotBeReplaced();
    void sourceChangedDuringTheExport_data();
    void sourceChangedDuringTheExport();
    void closingDuringTheExport();
    void stoppingTheExport_data();
    void stoppingTheExport();
    void theProgramEndsWhenClosedDuringTheExport();
    void resultPanelsLookApartOverTheWaveform();
    void killedDuringTheExport();
    void saveDialog_data();
    void saveDialog();
    void saveDialogHoldsTheProposedName_data();
    void saveDialogHoldsTheProposedName();
    void anOutputFolderOnAGoneDriveIsTold();
};

void TestExportJob::initTestCase() {
    QVERIFY(m_media.isValid());
    m_wav = sharedMedia(QStringLiteral("noise.wav"));
    m_mp3 = sharedMedia(QStringLiteral("noise.mp3"));
    QVERIFY(QFile::exists(m_wav) && QFile::exists(m_mp3));
}

void TestExportJob::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    m_out = m_media.filePath(QStringLiteral("out-%1").arg(++m_count));
    QVERIFY(QDir().mkpath(m_out));
    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestExportJob::cleanup() {
    m_window.reset();
}

void TestExportJob::load(const QString &source) {
    dialogs::queueFileAnswer(source);
    QTest::mouseClick(child("Btn_add"), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(child<QLabel>("lbl_path")->text(), source);
    QVERIFY(dialogs::takeMessages().isEmpty());
}

void TestExportJob::placeSegment(int startSec, int endSec) {
    // The session owns the segment; the bar and the handles follow it.
    (void)m_window->session().setSegment(startSec, endSec, Session::Change::BarReleased);
}

QList<dialogs::MessageRecord> TestExportJob::makeRingtone() {
    (void)dialogs::takeMessages();
    QTest::mouseClick(child("Btn_start"), Qt::LeftButton, {}, QPoint(40, 20));
    return dialogs::takeMessages();
}

void TestExportJob::expectSuccess() {
    QVERIFY(shown("Finish_main"));
    QVERIFY(shown("success_icon"));
    QVERIFY(shown("lbl_success_information"));
    QVERIFY(!shown("fail_icon"));
    QVERIFY(!shown("lbl_Fail_reason"));
    QVERIFY(shown("Btn_Finish"));
    QVERIFY(!shown("Cutimage"));
    QVERIFY(!shown("Cut_processbar1"));
    QVERIFY(shown("Panel2")); // the waveform stays drawn behind the panel
    QCOMPARE(job().ExportHandle(), 0);
    QVERIFY(!job().cutTimer()->isActive());
    QVERIFY(!QFile::exists(tempDir() + "temp.m4a"));
}

void TestExportJob::expectFailure(const char *reasonKey) {
    QVERIFY(shown("Finish_main"));
    QVERIFY(shown("fail_icon"));
    QVERIFY(shown("lbl_fail_information"));
    QVERIFY(!shown("success_icon"));
    QVERIFY(shown("lbl_Fail_reason"));
    QCOMPARE(child<QLabel>("lbl_Fail_reason")->text(), info(reasonKey));
    QVERIFY(shown("Btn_Finish"));
    QCOMPARE(job().ExportHandle(), 0);
    QVERIFY(!job().cutTimer()->isActive());
    // Nothing of the intermediate file stays in the private folder.
    QCOMPARE(filesIn(tempDir()), QStringList());
}

void TestExportJob::dismissResult() {
    // While the result is shown, only Make Ringtone and the close button are on, and the open-folder
    // button while the output folder is there.
    const bool folderThere = QFileInfo(folderPart(m_window->session().outputPath())).isDir();
    QVERIFY(enabled("Btn_FrmClose"));
    QVERIFY(!enabled("Btn_add"));
    QVERIFY(!enabled("Btn_setoutpath"));
    QVERIFY(enabled("Btn_start"));
    QCOMPARE(enabled("Btn_broweroutpath"), folderThere);
    QTest::mouseClick(child("Btn_Finish"), Qt::LeftButton, {}, QPoint(20, 10));
    for (const char *name : {"Finish_main", "success_icon", "fail_icon", "lbl_success_information",
                             "lbl_fail_information", "lbl_Fail_reason", "Btn_Finish"})
        QVERIFY2(!shown(name), name);
    QVERIFY(shown("Panel2"));
    QVERIFY(shown("Image_cover"));
    for (const char *name : {"Btn_FrmClose", "Btn_setoutpath", "Btn_add", "Btn_Avplay", "Btn_starttime_up",
                             "Btn_starttime_down", "Btn_endtime_up", "Btn_endtime_down", "Btn_start"})
        QVERIFY2(enabled(name), name);
    QCOMPARE(enabled("Btn_broweroutpath"), folderThere);
}

void TestExportJob::makesTheSegment_data() {
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<double>("seconds");
    QTest::newRow("the default 40 s of an MP3") << true << 0 << 40 << 40.0;
    QTest::newRow("10 s from 17 of a WAV") << false << 17 << 27 << 10.0;
    QTest::newRow("from 0:20 of an MP3") << true << 20 << 60 << 40.0;
    // A segment asked to end past the end of the file ends where the file does.
    QTest::newRow("end past the file's end") << false << 55 << 62 << 5.0;
}

void TestExportJob::makesTheSegment() {
    QFETCH(bool, mp3);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(double, seconds);
    const QString source = mp3 ? m_mp3 : m_wav;
    const QByteArray before = digest(source);
    load(source);
    if (start != 0 || end != 40)
        placeSegment(start, end);
    const QString output = m_out + QStringLiteral("/my ring:tone.m4r");
    m_window->session().setOutputPath(output);
    // The output folder is there: Open folder is on before any ringtone is made.
    QVERIFY(enabled("Btn_broweroutpath"));

    QVERIFY(makeRingtone().isEmpty());
    expectSuccess();
    QCOMPARE(box()->text(), output);
    verifyRingtone(output, seconds);
    QVERIFY(startsAt(output, source, start));
    QCOMPARE(filesIn(m_out), QStringList{"my ring:tone.m4r"});
    QCOMPARE(digest(source), before);
    QCOMPARE(child<QLabel>("Cut_lblInpath")->text(), source);
    QCOMPARE(child<QLabel>("Cut_lbloutpath")->text(), output);
    dismissResult();
    QCOMPARE(box()->text(), output);
}

void TestExportJob::aShortFileTakenWholeEndsAtItsLastSample() {
    // 12.27 s: the default segment is the whole file, the 0.27 s after its last whole second included.
    const QString source = m_media.filePath(QStringLiteral("short.wav"));
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=12.27:c=pink:r=44100:a=0.5", "-ac", "2",
                                "-c:a", "pcm_s16le", source}));
    load(source);
    QCOMPARE(m_window->session().segment().endSample, 588960);
    const QString output = m_out + QStringLiteral("/short.m4r");
    m_window->session().setOutputPath(output);
    QVERIFY(makeRingtone().isEmpty());
    expectSuccess();
    verifyRingtone(output, 12.27);
    QVERIFY(startsAt(output, source, 0));
}

void TestExportJob::theShownLengthIsTheRingtonesLength_data() {
    QTest::addColumn<QString>("startTyped");
    QTest::addColumn<QString>("endTyped");
    QTest::addColumn<int>("key"); // pressed three times with the window focused; then the start box's Up
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("startSeconds");
    // 45.51 s of noise.
    QTest::newRow("Right three times, then the start box's Up")
        << "0:05"
        << "0:35" << int(Qt::Key_Right) << "26 s" << 9.0;
    QTest::newRow("an end typed past the end at 40 s: to the last sample") << "0:02"
                                                                           << "9:00" << 0 << "40 s" << 5.51;
}

void TestExportJob::theShownLengthIsTheRingtonesLength() {
    QFETCH(QString, startTyped);
    QFETCH(QString, endTyped);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(double, startSeconds);
    const QString source = m_media.filePath(QStringLiteral("45.51.wav"));
    if (!QFile::exists(source))
        QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=45.51:c=pink:r=48000:a=0.5", "-ac", "2",
                                    "-c:a", "pcm_s16le", source}));
    load(source);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto type = [this](const char *box, const QString &text) {
        auto *edit = child<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type("lbl_starttime", startTyped);
    type("lbl_endtime", endTyped);
    if (key != 0) {
        m_window->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(m_window.get(), Qt::Key(key));
        child("lbl_starttime")->setFocus();
        QTest::keyClick(child("lbl_starttime"), Qt::Key_Up);
    }
    const Segment &segment = m_window->session().segment();
    QCOMPARE(segment.startSample, qint64(std::llround(startSeconds * Rate)));
    QCOMPARE(child<QLabel>("lbl_length")->text(), shown);
    // The boxes show the times whole, tenths and all.
    for (const char *name : {"lbl_starttime", "lbl_endtime"}) {
        auto *edit = child<QLineEdit>(name);
        QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->contentsRect().width() - 4,
                 qPrintable(edit->text()));
    }
    const QString output = m_out + QStringLiteral("/shown.m4r");
    m_window->session().setOutputPath(output);
    QVERIFY(makeRingtone().isEmpty());
    expectSuccess();
    verifyRingtone(output, shown.chopped(2).toDouble());
}

void TestExportJob::progressFollowsTheConversion() {
    // A segment that does not start at 0: the job's progress follows the library's progress of the
    // cut, never a fixed step per tick, and the bar shows it.
    load(m_mp3);
    placeSegment(10, 50);
    m_window->session().setOutputPath(m_out + QStringLiteral("/a.m4r"));
    QWidget *track = child("Cut_processbar1");
    QWidget *fill = child("Cut_processbar2");
    QSignalSpy told(&job(), &ExportJob::progressChanged);
    int ticks = 0, partial = 0;
    QTimer probe;
    probe.setInterval(1);
    connect(&probe, &QTimer::timeout, this, [&] {
        const int handle = job().ExportHandle();
        if (handle == 0 || !job().cutTimer()->isActive())
            return;
        const int before = AV_GetProgress(handle);
        job().Cut_TimerTimer();
        const int after = AV_GetProgress(handle);
        const int percent = job().progress();
        ++ticks;
        if (percent < before || percent > after)
            QFAIL(qPrintable(QStringLiteral("progress %1 for %2..%3 %").arg(percent).arg(before).arg(after)));
        if (fill->width() != track->width() * percent / 100)
            QFAIL(qPrintable(QStringLiteral("bar %1 px for %2 %").arg(fill->width()).arg(percent)));
        if (percent > 0 && percent < 100)
            ++partial;
    });
    probe.start();
    QVERIFY(makeRingtone().isEmpty());
    probe.stop();
    expectSuccess();
    verifyRingtone(m_out + QStringLiteral("/a.m4r"), 40);
    QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));
    QVERIFY2(partial > 0, "the progress showed the conversion part way");
    // Told as it grew, 100 once the work was done, and back to 0 as the panel hid.
    QList<int> percents;
    for (const QList<QVariant> &signal : told)
        percents.append(signal.at(0).toInt());
    QVERIFY2(percents.size() >= 3, qPrintable(QString::number(percents.size())));
    QVERIFY(std::is_sorted(percents.cbegin(), percents.cend() - 1));
    QCOMPARE(percents.at(percents.size() - 2), 100);
    QCOMPARE(percents.last(), 0);
    QCOMPARE(job().progress(), 0);
    QCOMPARE(fill->width(), 0);
}

void TestExportJob::refusals_data() {
    QTest::addColumn<QString>("output");  // relative to the output folder; {src} is the source
    QTest::addColumn<int>("answer");      // to the existing-file question
    QTest::addColumn<QString>("message"); // the key of the message shown
    QTest::addColumn<QString>("caption");
    QTest::newRow("output is the source") << "{src}" << 0 << "strSourceDestError"
                                          << "strError";
    QTest::newRow("the source with blanks around") << " {src} " << 0 << "strSourceDestError"
                                                   << "strError";
    QTest::newRow("the source through a symbolic link") << "link.wav" << 0 << "strSourceDestError"
                                                        << "strError";
    QTest::newRow("the source through a hard link") << "hard.wav" << 0 << "strSourceDestError"
                                                    << "strError";
    QTest::newRow("the source's folder spelt with ./ and //")
        << "{dir}/.//noise.wav" << 0 << "strSourceDestError"
        << "strError";
    QTest::newRow("existing ringtone, Cancel") << "old.m4r" << int(QMessageBox::Cancel) << "strDestFileExists"
                                               << "strInfo";
    QTest::newRow("existing ringtone, box closed")
        << "old.m4r" << int(QMessageBox::Close) << "strDestFileExists"
        << "strInfo";
}

void TestExportJob::refusals() {
    QFETCH(QString, output);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    const QString source = m_out + QStringLiteral("/noise.wav");
    QVERIFY(QFile::copy(m_wav, source));
    QVERIFY(QFile::link(source, m_out + QStringLiteral("/link.wav")));
    QCOMPARE(link(QFile::encodeName(source).constData(), QFile::encodeName(m_out + "/hard.wav").constData()),
             0);
    QVERIFY(writeFile(m_out + QStringLiteral("/old.m4r"), OldRingtone));
    const QByteArray before = digest(source);
    load(source);
    output.replace("{src}", source).replace("{dir}", m_out);
    m_window->session().setOutputPath(output.contains(u'/') ? output : m_out + u'/' + output);
    if (answer != 0)
        dialogs::queueMessageAnswer(QMessageBox::StandardButton(answer));
    // The save dialog opens at once; the user picks another name there.
    const QString other = m_out + QStringLiteral("/other.m4r");
    dialogs::queueFileAnswer(other);

    const QList<dialogs::MessageRecord> messages = makeRingtone();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, info(message.toLatin1().constData()));
    QCOMPARE(messages[0].caption, info(caption.toLatin1().constData()));
    QCOMPARE(messages[0].icon, QMessageBox::Warning);
    QCOMPARE(box()->text(), other);
    // Nothing was converted or touched.
    QVERIFY(!shown("Cutimage"));
    QVERIFY(!shown("Finish_main"));
    QVERIFY(enabled("Btn_start"));
    QVERIFY(enabled("Btn_add"));
    QCOMPARE(digest(source), before);
    QCOMPARE(readFile(m_out + QStringLiteral("/old.m4r")), OldRingtone);
    QVERIFY(!QFile::exists(other));
    QCOMPARE(filesIn(tempDir()), QStringList());
}

void TestExportJob::replacesAnExistingRingtoneWhenAsked() {
    load(m_wav);
    const QString output = m_out + QStringLiteral("/song.m4r");
    QVERIFY(writeFile(output, OldRingtone));
    m_window->session().setOutputPath(output);
    dialogs::queueMessageAnswer(QMessageBox::Ok);
    const QList<dialogs::MessageRecord> messages = makeRingtone();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, info("strDestFileExists"));
    expectSuccess();
    verifyRingtone(output, 40);
    QCOMPARE(filesIn(m_out), QStringList{"song.m4r"});
}

void TestExportJob::secondExportWhileTheResultIsShown() {
    load(m_wav);
    const QString output = m_out + QStringLiteral("/song.m4r");
    m_window->session().setOutputPath(output);
    QVERIFY(makeRingtone().isEmpty());
    expectSuccess();
    // Make Ringtone is usable on the result panel; it asks about the ringtone just made.
    placeSegment(5, 15);
    dialogs::queueMessageAnswer(QMessageBox::Ok);
    const QList<dialogs::MessageRecord> messages = makeRingtone();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, info("strDestFileExists"));
    expectSuccess();
    verifyRingtone(output, 10);
    QVERIFY(startsAt(output, m_wav, 5));
    dismissResult();
}

void TestExportJob::refusedSource() {
    const QString source = m_out + QStringLiteral("/gone.wav");
    QVERIFY(QFile::copy(m_wav, source));
    load(source);
    QVERIFY(QFile::remove(source));
    m_window->session().setOutputPath(m_out + QStringLiteral("/gone.m4r"));
    const QList<dialogs::MessageRecord> messages = makeRingtone();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, info("strSourceError"));
    QCOMPARE(messages[0].caption, info("strError"));
    QCOMPARE(messages[0].icon, QMessageBox::Information);
    // No overlay, no lock.
    QVERIFY(!shown("Cutimage"));
    QVERIFY(!shown("Finish_main"));
    for (const char *name : {"Btn_start", "Btn_broweroutpath", "Btn_add", "Btn_FrmClose", "Btn_setoutpath"})
        QVERIFY2(enabled(name), name);
    QCOMPARE(filesIn(m_out), QStringList());
}

void TestExportJob::prepare(Setup setup, const QString &folder) {
    switch (setup) {
    case Setup::ReadOnlyFolder:
        if (!privilegedfs::makeReadOnly(folder))
            QSKIP("cannot make a read-only folder here");
        break;
    case Setup::DiskFullWhileMoving:
        if (!privilegedfs::mountTmpfs(folder, 64 * 1024))
            QSKIP("cannot mount a small file system here");
        break;
    case Setup::DiskFullWhileConverting: {
        // Files this process writes stop growing at 64 KiB, as on a full disk: the ringtone in the
        // private folder cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, RLIM_INFINITY};
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        break;
    }
    default:
        break;
    }
}

void TestExportJob::undo(Setup setup, const QString &folder) {
    if (setup == Setup::ReadOnlyFolder)
        privilegedfs::undoReadOnly(folder);
    if (setup == Setup::DiskFullWhileMoving)
        privilegedfs::unmount(folder);
    if (setup == Setup::DiskFullWhileConverting) {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &unlimited);
    }
}

void TestExportJob::failedExports_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("output");   // relative to the output folder, or absolute
    QTest::addColumn<bool>("oldRingtone"); // one is there, and the user said to replace it
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << Setup::ReadOnlyFolder << "ring.m4r" << false << "strFailReadOnly";
    QTest::newRow("folder inside /proc")
        << Setup::FolderInProc << "/proc/quavix-rings/ring.m4r" << false << "strFailFolder";
    QTest::newRow("folder that cannot be created")
        << Setup::FolderUnderAFile << "plain/sub/ring.m4r" << false << "strFailFolder";
    QTest::newRow("disk full during the conversion")
        << Setup::DiskFullWhileConverting << "ring.m4r" << false << "strFailTempSpace";
    QTest::newRow("disk full during the move")
        << Setup::DiskFullWhileMoving << "small/ring.m4r" << false << "strFailDiskFull";
    QTest::newRow("old ringtone kept when the conversion fails")
        << Setup::DiskFullWhileConverting << "ring.m4r" << true << "strFailTempSpace";
    QTest::newRow("old ringtone kept when the move fails")
        << Setup::DiskFullWhileMoving << "small/ring.m4r" << true << "strFailDiskFull";
}

void TestExportJob::failedExports() {
    QFETCH(Setup, setup);
    QFETCH(QString, output);
    QFETCH(bool, oldRingtone);
    QFETCH(QString, reason);
    load(m_wav);
    const QString path = output.startsWith(u'/') ? output : m_out + u'/' + output;
    const QString folder = QFileInfo(path).path();
    if (setup == Setup::FolderUnderAFile)
        QVERIFY(writeFile(m_out + QStringLiteral("/plain"), "a file, not a folder"));
    if (setup == Setup::DiskFullWhileMoving)
        QVERIFY(QDir().mkpath(folder));
    prepare(setup == Setup::DiskFullWhileConverting ? Setup::Nothing : setup, folder);
    if (oldRingtone) {
        QVERIFY(writeFile(path, OldRingtone));
        dialogs::queueMessageAnswer(QMessageBox::Ok);
    }
    m_window->session().setOutputPath(path);

    if (setup == Setup::DiskFullWhileConverting)
        prepare(setup, folder);
    const QList<dialogs::MessageRecord> messages = makeRingtone();
    const QStringList left = filesIn(folder);
    const QByteArray old = readFile(path);
    undo(setup, folder);

    QCOMPARE(messages.size(), oldRingtone ? 1 : 0);
    expectFailure(reason.toLatin1().constData());
    if (oldRingtone) {
        QCOMPARE(old, OldRingtone);
        QCOMPARE(left, QStringList{"ring.m4r"});
    } else {
        QVERIFY(left.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }
    // The box still names the ringtone that was not made; the window is usable again.
    QCOMPARE(box()->text(), path);
    dismissResult();
}

void TestExportJob::oldRingtoneThatCannotBeReplaced() {
    load(m_wav);
    const QString output = m_out + QStringLiteral("/song.m4r");
    QVERIFY(writeFile(output, OldRingtone));
    if (!privilegedfs::setImmutable(output, true))
        QSKIP("cannot make an immutable file here");
    m_window->session().setOutputPath(output);
    dialogs::queueMessageAnswer(QMessageBox::Ok);
    const QString stampBefore = TimeStampText();
    (void)makeRingtone();
    const QString stampAfter = TimeStampText();
    privilegedfs::setImmutable(output, false);
    expectSuccess();
    // The ringtone takes the fallback name beside the old one, which the box now shows.
    const QString fallback = box()->text();
    QVERIFY2(fallback == m_out + "/korvel_" + stampBefore + ".m4r" ||
                 fallback == m_out + "/korvel_" + stampAfter + ".m4r",
             qPrintable(fallback));
    verifyRingtone(fallback, 40);
    QCOMPARE(readFile(output), OldRingtone);
}

void TestExportJob::sourceChangedDuringTheExport_data() {
    QTest::addColumn<bool>("truncate");
    QTest::newRow("source deleted") << false;
    QTest::newRow("source truncated") << true;
}

void TestExportJob::sourceChangedDuringTheExport() {
    QFETCH(bool, truncate);
    const QString source = m_out + QStringLiteral("/song.wav");
    QVERIFY(QFile::copy(m_wav, source));
    load(source);
    const QString output = m_out + QStringLiteral("/song.m4r");
    m_window->session().setOutputPath(output);
    bool changed = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (changed || !job().isRunning())
            return;
        changed = true;
        if (truncate)
            QVERIFY(QFile::resize(source, 4096));
        else
            QVERIFY(QFile::remove(source));
    });
    watch.start();
    (void)makeRingtone();
    watch.stop();
    QVERIFY(changed);
    // Either a complete ringtone of what could be read, or a failure and nothing at the output.
    if (shown("success_icon")) {
        expectSuccess();
        if (truncate) {
            // What was read before the cut was made.
            const QJsonObject probed = probe(output);
            QCOMPARE(streamsOf(probed).size(), 1);
            QCOMPARE(streamsOf(probed)[0].toObject().value("codec_name").toString(), QStringLiteral("aac"));
            QVERIFY(durationOf(probed) > 0 && durationOf(probed) <= 40);
        } else {
            // The open file is read to the end of the cut.
            verifyRingtone(output, 40);
        }
    } else {
        QVERIFY(truncate);
        QVERIFY(shown("fail_icon"));
        QVERIFY(!child<QLabel>("lbl_Fail_reason")->text().isEmpty());
        QVERIFY(!QFile::exists(output));
        QCOMPARE(filesIn(tempDir()), QStringList());
    }
    dismissResult();
}

void TestExportJob::closingDuringTheExport() {
    load(m_mp3);
    const QString output = m_out + QStringLiteral("/song.m4r");
    QVERIFY(writeFile(output, OldRingtone));
    m_window->session().setOutputPath(output);
    dialogs::queueMessageAnswer(QMessageBox::Ok);
    bool closed = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&] {
        // The window manager closes the window while the conversion runs.
        if (!closed && job().ExportHandle() != 0 && AV_GetProgress(job().ExportHandle()) > 0) {
            closed = true;
            m_window->close();
        }
    });
    watch.start();
    const QList<dialogs::MessageRecord> messages = makeRingtone();
    watch.stop();
    QVERIFY(closed);
    // Asked whether to stop (answered OK), and the window closes once the export has stopped.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1].text, info("strStopOnClose"));
    QTRY_VERIFY(m_window->isHidden());
    QVERIFY(!job().isRunning());
    QCOMPARE(job().ExportHandle(), 0);
    QVERIFY(!shown("Finish_main"));
    QCOMPARE(readFile(output), OldRingtone);
    QCOMPARE(filesIn(m_out), QStringList{"song.m4r"});
    QCOMPARE(filesIn(tempDir()), QStringList());
}

void TestExportJob::stoppingTheExport_data() {
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<bool>("confirm"); // the answer to the question a close asks
    QTest::newRow("Cancel on the progress panel") << Stop::CancelButton << true;
    QTest::newRow("Escape") << Stop::EscapeKey << true;
    QTest::newRow("the desktop closes the window, OK") << Stop::DesktopClose << true;
    QTest::newRow("the close button, OK") << Stop::CloseButton << true;
    QTest::newRow("the desktop closes the window, Cancel") << Stop::DesktopClose << false;
    QTest::newRow("the close button, Cancel") << Stop::CloseButton << false;
}

void TestExportJob::stoppingTheExport() {
    QFETCH(Stop, stop);
    QFETCH(bool, confirm);
    load(m_mp3);
    const QString output = m_out + QStringLiteral("/song.m4r");
    m_window->session().setOutputPath(output);
    const bool closing = stop == Stop::DesktopClose || stop == Stop::CloseButton;
    if (closing)
        dialogs::queueMessageAnswer(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    bool stopped = false, cancelFocused = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (stopped || job().ExportHandle() == 0 || AV_GetProgress(job().ExportHandle()) <= 0)
            return;
        stopped = true;
        cancelFocused = child("Btn_CutCancel")->hasFocus();
        QVERIFY(enabled("Btn_CutCancel"));
        QVERIFY(enabled("Btn_FrmClose"));
        switch (stop) {
        case Stop::CancelButton:
            QTest::mouseClick(child("Btn_CutCancel"), Qt::LeftButton, {}, QPoint(60, 14));
            break;
        case Stop::EscapeKey:
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            break;
        case Stop::DesktopClose:
            m_window->close();
            break;
        case Stop::CloseButton:
            QTest::mouseClick(child("Btn_FrmClose"), Qt::LeftButton, {}, QPoint(7, 7));
            break;
        }
    });
    watch.start();
    const QList<dialogs::MessageRecord> messages = makeRingtone();
    watch.stop();
    QVERIFY(stopped);
    QVERIFY2(cancelFocused, "the progress panel's Cancel had the focus");
    QCOMPARE(messages.size(), closing ? 1 : 0);
    if (closing) {
        QCOMPARE(messages[0].text, info("strStopOnClose"));
        QCOMPARE(messages[0].icon, QMessageBox::Question);
    }
    if (closing && !confirm) {
        // The export went on to its end, and the window stays.
        expectSuccess();
        verifyRingtone(output, 40);
        QVERIFY(m_window->isVisible());
        dismissResult();
        return;
    }
    // Nothing at the output, no half file anywhere.
    QCOMPARE(filesIn(m_out), QStringList());
    QCOMPARE(filesIn(tempDir()), QStringList());
    if (closing) {
        QTRY_VERIFY(m_window->isHidden());
        QVERIFY(!shown("Finish_main"));
        QVERIFY(!job().isRunning());
        return;
    }
    expectFailure("strFailStopped");
    QCOMPARE(child<QLabel>("lbl_fail_information")->text(), langText("Main", "lbl_fail_information"));
    QVERIFY(m_window->isVisible());
    dismissResult();
}

void TestExportJob::theProgramEndsWhenClosedDuringTheExport() {
    const QString output = m_out + QStringLiteral("/song.m4r");
    const QString temp = tempDir();
    // The program in a process of its own, which holds the private folder.
    m_window.reset();
    releasePrivateTempDir();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {"--close-child", m_mp3, output});
    QVERIFY(program.waitForStarted());
    QVERIFY(program.waitForFinished(-1));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(filesIn(m_out), QStringList());
    QCOMPARE(filesIn(temp), QStringList());
}

void TestExportJob::resultPanelsLookApartOverTheWaveform() {
    load(m_mp3);
    m_window->session().setOutputPath(m_out + QStringLiteral("/a.m4r"));
    // The waveform right of the panels, as it is before an export.
    const QRect strip(582, 118, 40, 180);
    const QImage before = m_window->grab(strip).toImage();
    QImage during, progress;
    bool stop = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&] {
        const int handle = job().ExportHandle();
        const int percent = handle == 0 ? 0 : AV_GetProgress(handle);
        if (percent <= 0)
            return;
        if (during.isNull())
            during = m_window->grab(strip).toImage();
        if (stop) {
            job().cancel();
        } else if (progress.isNull() && percent >= 30) {
            // The whole window with its bar part way, for the README.
            job().Cut_TimerTimer();
            progress = m_window->grab().toImage();
        }
    });
    watch.start();
    QVERIFY(makeRingtone().isEmpty());
    expectSuccess();
    QVERIFY(!during.isNull());
    QCOMPARE(during, before);
    QCOMPARE(m_window->grab(strip).toImage(), before);
    const QImage done = m_window->grab().toImage();
    dismissResult();

    stop = true;
    during = QImage();
    m_window->session().setOutputPath(m_out + QStringLiteral("/b.m4r"));
    QVERIFY(makeRingtone().isEmpty());
    expectFailure("strFailStopped");
    QCOMPARE(during, before);
    QCOMPARE(m_window->grab(strip).toImage(), before);
    const QImage failed = m_window->grab().toImage();

    // The headlines differ in colour (green and red), and so do the icons beside them.
    const auto colour = [this](const char *name) {
        return child<QLabel>(name)->palette().color(QPalette::WindowText);
    };
    const QColor good = colour("lbl_success_information"), bad = colour("lbl_fail_information");
    QVERIFY(good.green() > good.red() && bad.red() > bad.green());
    const QRect icon = child("success_icon")->geometry();
    QVERIFY(done.copy(icon) != failed.copy(icon));
    // Done by hand: QUAVIX_SCREENSHOTS=docs writes the pictures of the panels shown in the README.
    const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QVERIFY(!progress.isNull() && progress.save(shots + QStringLiteral("/export-progress.png")));
        QVERIFY(done.save(shots + QStringLiteral("/export-done.png")));
        QVERIFY(failed.save(shots + QStringLiteral("/export-failed.png")));
    }
    dismissResult();
}

void TestExportJob::killedDuringTheExport() {
    const QString source = m_out + QStringLiteral("/song.mp3");
    QVERIFY(QFile::copy(m_mp3, source));
    const QByteArray before = digest(source);
    const QString output = m_out + QStringLiteral("/song.m4r");
    const QString temp = tempDir();
    // This process's window ends, and with it its hold on the private folder, as when the program quits.
    m_window.reset();
    releasePrivateTempDir();

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(), {"--export-child", source, output});
    QVERIFY(helper.waitForStarted());
    // Killed once the conversion has begun to write in the private folder.
    const QDeadlineTimer deadline(60000);
    bool writing = false;
    while (!writing && !deadline.hasExpired() && helper.state() == QProcess::Running) {
        writing = !QDir(temp).entryList({KORVEL_PART_PREFIX "*"}, QDir::Files | QDir::Hidden).isEmpty();
        if (!writing)
            QThread::usleep(500);
    }
    QVERIFY2(writing, "the helper was converting");
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QVERIFY(!filesIn(temp).isEmpty()); // what the killed export left

    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(digest(source), before);
    // Started again, the program clears what was left.
    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(filesIn(temp), QStringList());
    QCOMPARE(filesIn(m_out), QStringList{"song.mp3"});
}

void TestExportJob::saveDialog_data() {
    QTest::addColumn<QStringList>("answers"); // what the dialog returns, in turn; "" cancels
    QTest::addColumn<QString>("box");         // the box afterwards; "" for unchanged
    QTest::addColumn<int>("messages");
    QTest::newRow("a file chosen") << QStringList{"{out}/mine.m4r"} << "{out}/mine.m4r" << 0;
    QTest::newRow("an existing file, no question") << QStringList{"{out}/old.m4r"} << "{out}/old.m4r" << 0;
    QTest::newRow("name without an extension") << QStringList{"{out}/mine"} << "{out}/mine.m4r" << 0;
    QTest::newRow("cancelled") << QStringList{""} << "" << 0;
    QTest::newRow("missing folder, then another name")
        << QStringList{"{out}/missing/mine.m4r", "{out}/mine.m4r"} << "{out}/mine.m4r" << 1;
    QTest::newRow("missing folder, then cancelled") << QStringList{"{out}/missing/mine.m4r", ""} << "" << 1;
}

void TestExportJob::saveDialog() {
    QFETCH(QStringList, answers);
    QFETCH(QString, box);
    QFETCH(int, messages);
    QVERIFY(writeFile(m_out + QStringLiteral("/old.m4r"), OldRingtone));
    load(m_wav);
    QFile::remove(settingsFilePath());
    const QString before = this->box()->text();
    for (QString answer : answers)
        dialogs::queueFileAnswer(answer.replace("{out}", m_out));
    QTest::mouseClick(child("Btn_setoutpath"), Qt::LeftButton, {}, QPoint(10, 10));
    const QList<dialogs::MessageRecord> shownMessages = dialogs::takeMessages();
    QCOMPARE(shownMessages.size(), messages);
    if (messages > 0)
        QCOMPARE(shownMessages[0].text, u'"' + m_out + "/missing/" + u'"' + info("strSaveFolderMissing"));
    QCOMPARE(this->box()->text(), box.isEmpty() ? before : box.replace("{out}", m_out));
    QCOMPARE(readFile(m_out + QStringLiteral("/old.m4r")), OldRingtone);
    // A chosen folder is remembered at once, not only when the window is closed.
    QCOMPARE(readIniText(settingsFilePath(), "path", "pathname", "-"),
             box.isEmpty() ? QString("-") : folderPart(box));
}

void TestExportJob::saveDialogHoldsTheProposedName_data() {
    QTest::addColumn<QString>("languageFile"); // none: the English file beside the executable
    QTest::newRow("English") << QString();
    QTest::newRow("Simplified Chinese") << QStringLiteral(QUAVIX_SOURCE_DIR "/lang/zh_CN/Quavix.txt");
}

void TestExportJob::saveDialogHoldsTheProposedName() {
    QFETCH(QString, languageFile);
    const QString dir = QCoreApplication::applicationDirPath() + "/test-save-lang";
    QDir(dir).removeRecursively();
    if (!languageFile.isEmpty()) {
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::copy(languageFile, dir + "/Quavix.txt"));
        setLangFile("test-save-lang/Quavix.txt");
    }
    const auto restore = qScopeGuard([dir] {
        setLangFile(QString());
        QDir(dir).removeRecursively();
    });
    load(m_wav);
    const QString proposal = box()->text();
    QVERIFY2(proposal.endsWith("/noise.m4r") && QFileInfo(folderPart(proposal)).isDir(),
             qPrintable(proposal));
    (void)dialogs::takeFileDialogs();

    // The dialog opens in the proposal's folder with its name filled in, again after a refusal.
    dialogs::queueFileAnswer(m_out + "/missing/mine.m4r");
    dialogs::queueFileAnswer(QString());
    QTest::mouseClick(child("Btn_setoutpath"), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(dialogs::takeMessages().size(), 1);
    const QList<dialogs::FileDialogRecord> asked = dialogs::takeFileDialogs();
    QCOMPARE(asked.size(), 2);
    for (const dialogs::FileDialogRecord &dialog : asked) {
        QCOMPARE(dialog.path, proposal);
        QCOMPARE(dialog.title, info("strSaveDlgTitle"));
    }
    QCOMPARE(box()->text(), proposal);

    // The dialog itself shows the name, in the folder.
    QString shownName;
    QString shownFolder;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
            shownName = name->text();
        shownFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    poll.start(20);
    QTest::mouseClick(child("Btn_setoutpath"), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(shownName, QString("noise.m4r"));
    QCOMPARE(shownFolder + u'/', folderPart(proposal));
    QCOMPARE(box()->text(), proposal);
}

void TestExportJob::anOutputFolderOnAGoneDriveIsTold() {
    // The remembered folder was on a drive that is gone: neither Make Ringtone nor the open-folder
    // button makes it afresh on the disk beneath; the user is told, and asked for another place.
    const QString gone = m_out + QStringLiteral("/stick/Rings/");
    load(m_wav);
    m_window->session().setOutputPath(gone + QStringLiteral("ring.m4r"));
    const QString other = m_out + QStringLiteral("/other.m4r");
    dialogs::queueFileAnswer(other);
    QList<dialogs::MessageRecord> messages = makeRingtone();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, u'"' + gone + u'"' + info("strOutputFolderGone"));
    QCOMPARE(box()->text(), other);
    QVERIFY(!shown("Cutimage"));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("/stick")));

    m_window->session().setOutputPath(gone + QStringLiteral("ring.m4r"));
    m_window->outputChoice().Btn_broweroutpathClick();
    messages = dialogs::takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, u'"' + gone + u'"' + info("strOutputFolderGone"));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("/stick")));
}

int main(int argc, char **argv) {
    privilegedfs::enterPrivateMounts();
    if (argc > 1 && qstrcmp(argv[1], "--export-child") == 0)
        return runExportChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--close-child") == 0)
        return runCloseChild(argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestExportJob test;
        result = QTest::qExec(&test, argc, argv);
    }
    quavixtest::endProcess(result);
}

#include "test_export_job.moc"
