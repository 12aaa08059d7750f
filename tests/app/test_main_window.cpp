// The main window: its layout, its start-up steps and its chrome.
#include "app/tmain.h"
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "common/paths.h"
#include "export/export_job.h"
#include "preview/preview_player.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "sound_test_main.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

using namespace quavix;

// Builds a real Tmain in each test and checks it from outside: child widgets are found by object
// name, and clicks, drags and events are sent straight to them. Test functions with a _data
// partner run once per row, with a new window per row. The tests run in declaration order and
// share state of the process and disk: the settings file, the private temporary folder, the
// language file, the dialog hooks and the environment. So startUpSteps, which expects the default
// output folder, has to run before onlyTheCloseButtonSavesTheFolder, which leaves a remembered one
// behind.
class TestMainWindow : public QObject {
    Q_OBJECT

  private:
    // Lives as long as the test object, so what one test writes below its path is still there for
    // the next.
    TestHome m_home;
    std::unique_ptr<Tmain> showWindow();

  private Q_SLOTS:
    void layout_data();
    void layout();
    void buttonsStartInTheirStates_data();
    void buttonsStartInTheirStates();
    void startUpSteps();
    void staleTemporaryWavIsDeleted();
    void aSecondCopyLeavesTheFirstCopysFilesAlone();
    void onlyTheCloseButtonSavesTheFolder();
    void windowHasARoundedMask();
    void onlyTheBackgroundDragsTheWindow_data();
    void onlyTheBackgroundDragsTheWindow();
    void anUnwritableSettingsFileDoesNotKeepTheWindowOpen();
    void aRememberedFolderThatCannotBeCreatedIsStillShown();
    void everyButtonHasAHint_data();
    void everyButtonHasAHint();
    void aHintShowsAtOnceWhenTheMouseEntersAButton();
    void longPathsAreCutInTheMiddleAndKeptWhole();
    void homeOpensTheGuideThatComesWithTheProgram();
    void openFolderIsOnWhileTheOutputFolderExists();
    void nothingToShowAPageOrAFolderWithIsSaid();
};

// Receives what the desktop would open for file: URLs.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    // Filled in the order of the requests, so the size also tells whether a page was opened twice.
    QList<QUrl> opened;
  public Q_SLOTS:
    // QDesktopServices calls this by its name, "openUrl", through the meta-object. It has to stay
    // a slot taking one QUrl, and a rename has to be made in setUrlHandler() too.
    void openUrl(const QUrl &url) { opened << url; }
};

// The caller owns the window, which is destroyed at the end of the caller's scope. Tests that need
// one window gone before the next starts put the call in a block of its own.
std::unique_ptr<Tmain> TestMainWindow::showWindow() {
    auto window = std::make_unique<Tmain>();
    window->show();
    return window;
}

// The rectangles are relative to each widget's parent, as QWidget::geometry() gives them, so rows
// for widgets in different panels cannot be compared directly.
void TestMainWindow::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 700, 470) << true;
    QTest::newRow("Btn_FrmMin") << "Btn_FrmMin" << QRect(653, 7, 14, 15) << true;
    QTest::newRow("Btn_FrmMax") << "Btn_FrmMax" << QRect(654, 7, 14, 15) << false;
    QTest::newRow("Btn_FrmClose") << "Btn_FrmClose" << QRect(674, 7, 14, 15) << true;
    QTest::newRow("Btn_Help") << "Btn_Help" << QRect(575, 33, 83, 23) << true;
    QTest::newRow("Btn_add") << "Btn_add" << QRect(39, 57, 129, 29) << true;
    QTest::newRow("Panel2") << "Panel2" << QRect(202, 113, 424, 192) << false;
    QTest::newRow("MMWaveEditX") << "MMWaveEditX" << QRect(2, -1, 422, 197) << true;
    QTest::newRow("Panel_Wait") << "Panel_Wait" << QRect(296, 147, 233, 93) << false;
    QTest::newRow("Waveprocessbar") << "Waveprocessbar" << QRect(18, 31, 195, 13) << true;
    // Btn_Avplay and Btn_AvPause have the same rectangle, so just one of them may be shown; at the
    // start it is Btn_Avplay.
    QTest::newRow("Btn_Avplay") << "Btn_Avplay" << QRect(80, 324, 37, 38) << true;
    QTest::newRow("Btn_AvPause") << "Btn_AvPause" << QRect(80, 324, 37, 38) << false;
    // Both handles are 11 wide, so their middle is 5 pixels in. That puts the begin handle at 198
    // + 5 = 203, just before the bar's first column, 204, and the end handle at 620 + 5 = 625, the
    // bar's last column (204 + 422 - 1).
    QTest::newRow("Btn_beginslip") << "Btn_beginslip" << QRect(198, 323, 11, 11) << true;
    QTest::newRow("Btn_endslip") << "Btn_endslip" << QRect(620, 323, 11, 11) << true;
    QTest::newRow("playbar") << "playbar" << QRect(204, 327, 422, 8) << true;
    QTest::newRow("Pn_length") << "Pn_length" << QRect(204, 380, 422, 5) << false;
    QTest::newRow("edt_outpath") << "edt_outpath" << QRect(57, 421, 384, 17) << true;
    QTest::newRow("Btn_start") << "Btn_start" << QRect(501, 404, 161, 51) << true;
    QTest::newRow("Cutimage") << "Cutimage" << QRect(140, 113, 438, 228) << false;
    QTest::newRow("Btn_Finish") << "Btn_Finish" << QRect(304, 259, 129, 29) << false;
    QTest::newRow("Btn_CutCancel") << "Btn_CutCancel" << QRect(295, 301, 129, 29) << false;
}

void TestMainWindow::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    auto window = showWindow();
    auto *w = window->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), geometry);
    // isHidden() speaks of the widget's own state. A child that is itself shown counts as visible
    // here even inside a hidden panel, where isVisible() would be false.
    QCOMPARE(!w->isHidden(), visible);
}

// Without a source there is nothing to play, trim or export, so of these buttons just Btn_add and
// Btn_Help can be clicked.
void TestMainWindow::buttonsStartInTheirStates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Btn_add") << "Btn_add" << true;
    QTest::newRow("Btn_Help") << "Btn_Help" << true;
    QTest::newRow("Btn_Avplay") << "Btn_Avplay" << false;
    QTest::newRow("Btn_Avstop") << "Btn_Avstop" << false;
    QTest::newRow("Btn_beginslip") << "Btn_beginslip" << false;
    QTest::newRow("Btn_starttime_up") << "Btn_starttime_up" << false;
    QTest::newRow("Btn_setoutpath") << "Btn_setoutpath" << false;
    QTest::newRow("Btn_start") << "Btn_start" << false;
}

void TestMainWindow::buttonsStartInTheirStates() {
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    auto window = showWindow();
    // The lookup needs both the name and the class to match; a widget of this name but another
    // class gives null and fails the next check.
    auto *button = window->findChild<TRdVclImageButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->isClickable(), enabled);
}

// No events are processed between showing the window and these checks, so start-up has to be
// complete when show() returns. Moving a step to a later timer would fail here.
void TestMainWindow::startUpSteps() {
    auto window = showWindow();
    QVERIFY(window->started());
    QCOMPARE(window->selection().HalfKnob(), 5);
    QCOMPARE(window->preview().PlayerHandle(), 0);
    const QString tempDir = window->exportJob().TempDir();
    // The ending tells the usual folder from the "/korvel-..." ones beside it, and its slash lets
    // file names be appended directly.
    QVERIFY(tempDir.endsWith("/korvel/"));
    QCOMPARE(window->sourceLoader().TempWavFile(), tempDir + "korvel.wav");
    // Texts come from the language file beside the executable.
    QCOMPARE(window->windowTitle(), QString("Quavix 1.25"));
    QCOMPARE(window->findChild<QLabel *>("lbl_wait")->text(), QString("Reading the file, please wait..."));
    QCOMPARE(window->findChild<TRdVclImageButton *>("Btn_start")->caption(), QString("Make Ringtone"));
    // Holds while the settings file names no folder; a remembered one would be shown instead.
    QCOMPARE(window->findChild<TRdVclEdit *>("edt_outpath")->text(), defaultOutputFolder());
    // The play cursor follows the sound five times a second, the waveform being read fills in four times
    // a second, and the export's progress ticks once a second.
    for (const auto &[timer, interval] :
         {std::pair{"TowaveTimer", 250}, std::pair{"play_Timer", 200}, std::pair{"Cut_Timer", 1000}}) {
        // The timers are found by object name, so they need both a name and the window as an
        // ancestor.
        auto *t = window->findChild<QTimer *>(timer);
        QVERIFY(t);
        QCOMPARE(t->interval(), interval);
        QVERIFY(!t->isActive());
    }
}

void TestMainWindow::staleTemporaryWavIsDeleted() {
    // Asking for the folder first makes this process take it, so the file lies exactly where the
    // window's start-up will look.
    const QString stale = privateTempDir() + "korvel.wav";
    QFile f(stale);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("left over by an earlier run");
    f.close();
    auto window = showWindow();
    QVERIFY(!QFile::exists(stale));
}

// Three holders take part: the process "first" locks the usual folder, this process acts as the
// second copy, and "third" locks a folder of its own. A copy counts as running while it holds an
// flock on its folder.
void TestMainWindow::aSecondCopyLeavesTheFirstCopysFilesAlone() {
    // As at start-up: this process has taken no temporary folder yet.
    releasePrivateTempDir();
    // Put together by hand, because calling privateTempDir() here would make this process take the
    // folder before the other one can.
    const QString usual = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/korvel/";
    QVERIFY(QDir().mkpath(usual));
    // Another copy of the program runs: it holds the folder and has its WAV there.
    QFile wav(usual + "korvel.wav");
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write("the first copy's waveform");
    wav.close();
    QProcess first;
    // With --no-fork, flock turns into the sleep command and keeps the lock in the same process,
    // so kill() really frees it. With a fork, the sleeping child would go on holding it.
    first.start("flock", {"--nonblock", "--no-fork", usual, "sleep", "60"});
    QVERIFY(first.waitForStarted());
    // Tests a lock by trying to take it without waiting. If that succeeds, closing the descriptor
    // gives the lock back at once, so the probe keeps nothing. A folder that cannot be opened
    // counts as not locked.
    const auto lockedElsewhere = [](const QString &folder) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        return locked;
    };
    // waitForStarted() tells that the process runs, not that it has the lock yet, so this polls
    // until the lock is seen.
    QTRY_VERIFY(lockedElsewhere(usual));

    QString own;
    {
        auto window = showWindow();
        // Gives the folder the window's start-up has already taken, as the process keeps it until
        // releasePrivateTempDir(). The path is kept outside the block to check its removal later.
        own = privateTempDir();
        QVERIFY(!own.isEmpty());
        QVERIFY(own != usual);
        QVERIFY(QFileInfo(own).isDir());
        // The mask 0x0077 covers the read, write and execute bits of group and others in Qt's
        // permission flags; none may be set, so the folder is open to its owner alone.
        QCOMPARE(QFile(own).permissions() & 0x0077, QFileDevice::Permissions());
    }
    // The first copy's file is untouched by the second's start-up clean-up.
    QVERIFY(wav.open(QIODevice::ReadOnly));
    QCOMPARE(wav.readAll(), QByteArray("the first copy's waveform"));
    wav.close();
    // The second copy's own folder goes when it ends.
    releasePrivateTempDir();
    QVERIFY(!QFileInfo::exists(own));

    // A second copy that was killed leaves its folder; the next copy to take the usual folder removes
    // it, but never one that a running copy holds.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The nested folder makes sure that the clean-up removes whole trees, since a plain rmdir
    // would fail on it.
    QVERIFY(QDir().mkpath(cache + "/korvel-abandn/deeper"));
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QVERIFY(QFile(cache + "/korvel-abandn/korvel.wav").open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkpath(cache + "/korvel-inuse1"));
    QProcess third;
    third.start("flock", {"--nonblock", "--no-fork", cache + "/korvel-inuse1", "sleep", "60"});
    QVERIFY(third.waitForStarted());
    QTRY_VERIFY(lockedElsewhere(cache + "/korvel-inuse1"));
    first.kill();
    // The lock goes when the process has ended, so the wait has to come before privateTempDir()
    // tries for the usual folder.
    first.waitForFinished();
    // This process gave up its own folder above, so the call chooses anew, now gets the usual one
    // and clears abandoned folders on the way.
    QCOMPARE(privateTempDir(), usual);
    QVERIFY(!QFileInfo::exists(cache + "/korvel-abandn"));
    QVERIFY(QFileInfo(cache + "/korvel-inuse1").isDir());
    third.kill();
    third.waitForFinished();
}

// Three windows follow one another: one closed by close(), which must write no settings file, one
// closed through its button, and one that reads the saved folder back.
void TestMainWindow::onlyTheCloseButtonSavesTheFolder() {
    QFile::remove(settingsFilePath());
    {
        auto window = showWindow();
        window->close();
    }
    QVERIFY(!QFile::exists(settingsFilePath()));
    {
        auto window = showWindow();
        // A whole file path goes in, but just its folder is remembered: ".../Rings/ring.m4r" is
        // saved as ".../Rings/", with the slash.
        window->session().setOutputPath(m_home.path() + "/Rings/ring.m4r");
        window->Btn_FrmCloseClick();
        QVERIFY(!window->isVisible());
    }
    QCOMPARE(readIniText(settingsFilePath(), "path", "pathname", "-"), m_home.path() + "/Rings/");
    auto window = showWindow();
    QCOMPARE(window->findChild<TRdVclEdit *>("edt_outpath")->text(), m_home.path() + "/Rings/");
}

// The window is 700 by 470, so (699, 469) is its last pixel. Opposite corners have to be cut away
// while (10, 0) is kept, which limits the cut along the top edge to less than 10 pixels.
void TestMainWindow::windowHasARoundedMask() {
    auto window = showWindow();
    const QRegion mask = window->mask();
    QVERIFY(!mask.isEmpty());
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(699, 469)));
    QVERIFY(mask.contains(QPoint(350, 235)));
    QVERIFY(mask.contains(QPoint(10, 0)));
}

void TestMainWindow::onlyTheBackgroundDragsTheWindow_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("moves");
    // The bar spans the whole track before a source is added; the handles lie at its ends.
    QTest::newRow("background above the track") << QPoint(400, 310) << true;
    QTest::newRow("background under the track") << QPoint(400, 345) << true;
    QTest::newRow("background beside the track") << QPoint(660, 330) << true;
    // The bar fills rows 327 to 334, so 324 and 336 miss it but still lie on the track, which is
    // taller than the bar.
    QTest::newRow("track above the bar") << QPoint(400, 324) << false;
    QTest::newRow("track under the bar") << QPoint(400, 336) << false;
    // The begin handle starts at column 198 and the end handle stops at 630, so 196 and 633 lie
    // just outside them and still belong to the track.
    QTest::newRow("track left of the begin handle") << QPoint(196, 330) << false;
    QTest::newRow("track right of the end handle") << QPoint(633, 330) << false;
}

void TestMainWindow::onlyTheBackgroundDragsTheWindow() {
    QFETCH(QPoint, press);
    QFETCH(bool, moves);
    auto window = showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The press goes to whatever lies there, and the drag to the same control: the background
    // picture, where the track is painted on it too.
    QWidget *target = window->childAt(press);
    // Makes sure that the point hits neither a handle nor the bar; otherwise a row expecting no
    // move could pass for the wrong reason.
    QCOMPARE(target->objectName(), QString("Image_main"));
    const QPoint at = target->mapFrom(window.get(), press);
    const QPoint before = window->pos();
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // Positions are local to the target, which moves with the window. After a drag the same local
    // point lies 40, 30 further on the screen, so the exact comparison below also shows that the
    // release adds no second move.
    QTest::mouseMove(target, at + QPoint(40, 30));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(40, 30));
    QCOMPARE(window->pos() != before, moves);
    if (moves)
        QCOMPARE(window->pos(), before + QPoint(40, 30));
}

void TestMainWindow::anUnwritableSettingsFileDoesNotKeepTheWindowOpen() {
    // A folder where the settings file should be: no write can succeed, whoever runs the test.
    QFile::remove(settingsFilePath());
    // The file has to be removed first, as mkpath() cannot make a folder where a file of that name
    // exists.
    QVERIFY(QDir().mkpath(settingsFilePath()));
    auto window = showWindow();
    window->Btn_FrmCloseClick();
    QVERIFY(!window->isVisible());
    // Clears the way for later tests that write a settings file here. rmdir() takes just an empty
    // folder, so this also shows that nothing was put inside it.
    QVERIFY(QDir().rmdir(settingsFilePath()));
}

void TestMainWindow::aRememberedFolderThatCannotBeCreatedIsStillShown() {
    // The settings file's own folder may not exist yet, and QFile does not create it.
    QVERIFY(QDir().mkpath(folderPart(settingsFilePath())));
    QFile f(settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Nobody, not even root, can make a folder directly under /proc, so creating this one fails
    // whoever runs the test.
    f.write("[path]\npathname=/proc/quavix-rings/\n");
    f.close();
    auto window = showWindow();
    QCOMPARE(window->findChild<TRdVclEdit *>("edt_outpath")->text(), QString("/proc/quavix-rings/"));
    // Keeps windows in later tests from starting with this folder.
    QFile::remove(settingsFilePath());
}

// An empty file name stands for the language file the program uses by default, so that row copies
// nothing and changes no setting.
void TestMainWindow::everyButtonHasAHint_data() {
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << QString() << false;
    QTest::newRow("Simplified Chinese") << QStringLiteral(QUAVIX_SOURCE_DIR "/lang/zh_CN/Quavix.txt") << true;
}

void TestMainWindow::everyButtonHasAHint() {
    QFETCH(QString, languageFile);
    QFETCH(bool, chinese);
    // The window reads its texts from a language file beside the executable.
    const QString dir = QCoreApplication::applicationDirPath() + "/test-window-lang";
    // QFile::copy() does not overwrite, so a folder left by an interrupted run would make the copy
    // below fail.
    QDir(dir).removeRecursively();
    if (!languageFile.isEmpty()) {
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::copy(languageFile, dir + "/Quavix.txt"));
        setLangFile("test-window-lang/Quavix.txt");
    }
    auto window = showWindow();
    // The hints were set while the window was built, so the language can be put back before the
    // checks, any of which may leave the function early.
    setLangFile(QString());
    QDir(dir).removeRecursively();
    // Hidden buttons belong here too: Btn_AvPause is not shown at first but takes the place of
    // Btn_Avplay, and findChild() finds it all the same.
    const QStringList buttons = {
        "Btn_add",          "Btn_Help",    "Btn_Avplay",       "Btn_AvPause",        "Btn_Avstop",
        "Btn_beginslip",    "Btn_endslip", "Btn_starttime_up", "Btn_starttime_down", "Btn_endtime_up",
        "Btn_endtime_down", "Btn_start",   "Btn_setoutpath",   "Btn_broweroutpath",  "Btn_FrmMin",
        "Btn_FrmClose"};
    for (const QString &name : buttons) {
        const QString hint = window->findChild<QWidget *>(name)->toolTip();
        QVERIFY2(!hint.isEmpty() && hint != MissingLangText, qPrintable(name));
        // 0x4E00 is where the main block of Chinese characters begins, far above Latin letters.
        // The comparison works both ways: an English hint may hold none, and a Chinese one needs
        // at least one.
        const bool hasChinese =
            std::any_of(hint.cbegin(), hint.cend(), [](QChar c) { return c.unicode() >= 0x4E00; });
        QVERIFY2(hasChinese == chinese, qPrintable(name + ": " + hint));
    }
}

void TestMainWindow::aHintShowsAtOnceWhenTheMouseEntersAButton() {
    auto window = showWindow();
    auto *add = window->findChild<TRdVclImageButton *>("Btn_add");
    // The event carries the same point three times, in button, window and screen coordinates, and
    // is sent directly, so the real mouse pointer does not matter.
    QEnterEvent enter(QPointF(5, 5), add->mapTo(window.get(), QPointF(5, 5)),
                      add->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(add, &enter);
    // No delay: the hint is up as soon as the enter event has been handled.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Choose a music or video file to make a ringtone from"));
    // The tooltip belongs to the application, not to this window, so it is put away for the tests
    // that follow.
    QToolTip::hideText();
}

void TestMainWindow::longPathsAreCutInTheMiddleAndKeptWhole() {
    auto window = showWindow();
    const QString folder =
        m_home.path() + "/Music/A folder with a rather long name/And another one inside it/";
    const QString source = folder + "Artist - A song with a long title (live).mp3";
    const QString output = folder + "Artist - A song with a long title (live).m4r";
    auto *path = window->findChild<ElidedLabel *>("lbl_path");
    auto *outpath = window->findChild<TRdVclEdit *>("edt_outpath");
    QVERIFY(path && outpath);
    path->setText(source);
    outpath->setText(output);
    // The two controls keep the whole paths.
    QCOMPARE(path->text(), source);
    QCOMPARE(outpath->text(), output);
    // 0x2026 is the ellipsis character. Finding it while the text still ends in "(live)" and the
    // extension shows that the cut was not made at the end, so the file's name stays readable.
    for (const QString &shown : {path->shownText(), outpath->shownText()}) {
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.endsWith("(live).mp3") || shown.endsWith("(live).m4r"), qPrintable(shown));
    }
}

void TestMainWindow::homeOpensTheGuideThatComesWithTheProgram() {
    UrlRecorder urls;
    // Within this process, file: URLs now go to the recorder, and no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "openUrl");
    auto window = showWindow();
    dialogs::clearHooks();
    dialogs::setRecording(true);
    QTest::mouseClick(window->findChild<QWidget *>("Btn_Help"), Qt::LeftButton, {}, QPoint(40, 10));
    // Taken back before the checks, because a failed check returns at once and the handler would
    // then point to a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(urls.opened.size(), 1);
    // The page that the build puts beside the program, as the package does.
    const QString page = urls.opened.constFirst().toLocalFile();
    QCOMPARE(page, QCoreApplication::applicationDirPath() + "/help/index.html");
    QFile file(page);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
    QVERIFY(file.readAll().contains("<h1>Quavix</h1>"));
    QVERIFY(dialogs::takeMessages().isEmpty());
    dialogs::clearHooks();
}

void TestMainWindow::openFolderIsOnWhileTheOutputFolderExists() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto window = showWindow();
    auto *open = window->findChild<TRdVclImageButton *>("Btn_broweroutpath");
    // No ringtone has been made in this run: a folder that is there is enough.
    window->session().setOutputPath(dir.filePath("a.m4r"));
    QVERIFY(open->isClickable());
    const QString later = dir.filePath("later/");
    window->session().setOutputPath(later + "a.m4r");
    QVERIFY(!open->isClickable());
    // Made elsewhere while another window was in front: checked again as the window comes back.
    QVERIFY(QDir().mkpath(later));
    // Sending the event by hand stands for switching windows, without relying on the desktop to
    // give focus. The same event serves for both changes, as sendEvent() handles it before
    // returning.
    QEvent activated(QEvent::ActivationChange);
    QApplication::sendEvent(window.get(), &activated);
    QVERIFY(open->isClickable());
    QVERIFY(QDir(later).removeRecursively());
    QApplication::sendEvent(window.get(), &activated);
    QVERIFY(!open->isClickable());
}

void TestMainWindow::nothingToShowAPageOrAFolderWithIsSaid() {
    // No handler for file URLs, no session bus and no program on the PATH to open one with.
    QTemporaryDir dir, empty;
    QVERIFY(dir.isValid() && empty.isValid());
    // Read before the change so that both can be put back; a variable that is not set gives a null
    // array, unlike one set to an empty text.
    const QByteArray path = qgetenv("PATH"), bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty folder as the PATH hides every program that would be looked up there, and the bus
    // address names a socket that does not exist.
    qputenv("PATH", empty.path().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + empty.filePath("no-bus").toLocal8Bit());
    auto window = showWindow();
    dialogs::clearHooks();
    dialogs::setRecording(true);
    QTest::mouseClick(window->findChild<QWidget *>("Btn_Help"), Qt::LeftButton, {}, QPoint(40, 10));
    // The folder has to exist, or the button would be off and the click below would do nothing.
    window->session().setOutputPath(dir.filePath("a.m4r"));
    QTest::mouseClick(window->findChild<QWidget *>("Btn_broweroutpath"), Qt::LeftButton, {}, QPoint(6, 6));
    // The file manager's answer may come later, over the bus.
    QList<dialogs::MessageRecord> messages;
    // The expression is evaluated again on each try, so += gathers messages that arrive at
    // different times until both are there.
    QTRY_COMPARE((messages += dialogs::takeMessages()).size(), 2);
    qputenv("PATH", path);
    // Tells unset from empty: setting a null value would leave the variable present but empty.
    if (bus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    dialogs::clearHooks();
    const QString info = QStringLiteral("information");
    // The messages are compared in the order of the clicks: the quoted path of the guide first,
    // then the quoted folder, to which the slash is added because QTemporaryDir::path() has none.
    QCOMPARE(messages[0].text, u'"' + Tmain::guidePath() + u'"' + langText(info, "strNoBrowser"));
    QCOMPARE(messages[1].text, u'"' + dir.path() + "/\"" + langText(info, "strNoFileManager"));
}

// The moc output is included below because classes with Q_OBJECT are defined in this source file
// and not in a header.
QUAVIX_SOUND_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
