// The window as a screen reader and a keyboard user meet it: every control's accessible name, role
// and state in English and Chinese, read through QAccessible as an assistive technology reads it;
// the main buttons pressed through their accessible actions and the segment set through its values,
// with the announcements that follow; Tab and Shift+Tab in reading order with the focus mark; the
// keys of the focused controls; the panels that take the focus and give it back; the result panel's
// texts fitting in both languages; and the contrast of the texts against what lies behind them.
#include "app/result_text_layout.h"
#include "app/tmain.h"
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "export/export_job.h"
#include "media_tools.h"
#include "preview/preview_player.h"
#include "session/session.h"
#include "skin/focus_ring.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "sound_test_main.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/accessible_value.h"
#include "widgets/dialogs.h"
#include "widgets/time_edit.h"

#include <QAccessible>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace quavix;

namespace {

// Both files come from the source tree named at build time. The tests take their expected texts
// from them, so a text can be reworded there without a change here.
const QString ChineseFile = QStringLiteral(QUAVIX_SOURCE_DIR "/lang/zh_CN/Quavix.txt");
const QString EnglishFile = QStringLiteral(QUAVIX_SOURCE_DIR "/lang/Quavix.txt");

// One character at or above U+4E00, where the main block of Chinese characters starts, is enough.
// A Chinese text that also holds Latin letters or digits therefore still counts as Chinese.
bool hasChinese(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00; });
}

// WCAG's relative luminance and contrast ratio.
double luminance(QColor c) {
    // Turns a gamma-coded sRGB channel (0 to 1) into linear light before the three are weighted.
    // The weights add up to 1, so white gives 1 and black 0.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is put on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, the highest ratio there is; a colour on itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of rect in picture that contrasts least with text: the background a reader struggles
// with most.
QColor worstBackground(const QImage &picture, QRect rect, QColor text) {
    QColor worst;
    // Starts far above the highest possible ratio of 21, so the first pixel looked at replaces it.
    // An area that lies wholly outside the picture has no pixels and returns the invalid colour
    // that worst starts with.
    double least = 1e9;
    rect = rect.intersected(picture.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const double ratio = contrast(c, text);
            if (ratio < least) {
                least = ratio;
                worst = c;
            }
        }
    }
    return worst;
}

} // namespace

// Runs the real window and looks at it through QAccessible, the focus and its pixels. A test calls
// window() first, as child() and press() search in m_window, and then addSong() where it needs a
// segment to work on. Since cleanup drops the window after nearly every test, one test's changes
// do not reach the next.
class TestAccessibility : public QObject {
    Q_OBJECT

    TestHome m_home;
    // A folder of its own for the song, removed again when the test object is destroyed.
    QTemporaryDir m_media;
    QString m_song; // 100 s
    // The language file m_window was built with, empty for English. window() compares it to decide
    // whether the window can be used again.
    QString m_windowLanguage;
    std::unique_ptr<Tmain> m_window;

    // A shown, active window reading its texts from languageFile (empty: English).
    Tmain *window(const QString &languageFile = QString());
    // Searches the whole tree below the window by object name and type, so m_window must exist. A
    // misspelt name stops at the assertion in builds that have assertions on.
    template <typename T = QWidget> T *child(const char *name) const {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    // The interface stays in QAccessible's own cache; callers must not delete it.
    static QAccessibleInterface *access(QObject *object) {
        return QAccessible::queryAccessibleInterface(object);
    }
    void addSong();
    void press(const char *button);
    // The focused widget as a name, empty when nothing has the focus, so that a failed comparison
    // prints which control had it.
    [[nodiscard]] QString focused() const {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }

  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void namesRolesAndStates_data();
    void namesRolesAndStates();
    void theTreeHasNoUnnamedControl();
    void makeARingtoneThroughActionsAndValues();
    void tabOrder_data();
    void tabOrder();
    void focusedControlsTakeTheirKeys();
    void panelsTakeTheFocusAndGiveItBack();
    void resultTextsFit_data();
    void resultTextsFit();
    void textsMeetContrast();
    void captionsFitAtThisScale();
};

void TestAccessibility::initTestCase() {
    // The run stops here unless the environment sets this variable to 1: when initTestCase fails,
    // Qt Test skips the test functions.
    QCOMPARE(qgetenv("QUAVIX_PLAYER_SILENT"), QByteArray("1"));
    QVERIFY(m_media.isValid());
    m_song = m_media.filePath("song.mp3");
    // A stereo tone of exactly 100 seconds. Later numbers rest on that length, such as the highest
    // start of 99 and the bar's last position of 61 to 100.
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=100",
                                "-ac", "2", "-b:a", "64k", m_song}));
}

void TestAccessibility::cleanup() {
    // Runs after each data row. The rows of namesRolesAndStates only read the window, so it is
    // kept for them instead of being built anew for each control. The Chinese rows come last
    // there, so the next test, which asks for English, still gets a fresh window.
    if (QTest::currentTestFunction() != QLatin1String("namesRolesAndStates")) {
        m_window.reset();
        m_windowLanguage.clear();
    }
}

Tmain *TestAccessibility::window(const QString &languageFile) {
    // A window for the same language is handed back as it stands, with its state and the dialog
    // hooks untouched.
    if (m_window && m_windowLanguage == languageFile)
        return m_window.get();
    // The old window is destroyed before the new one is built. Assigning the new one directly
    // would have both alive for a moment, as make_unique runs before the old one is released.
    m_window.reset();
    dialogs::clearHooks();
    // The window reads its texts from a language file beside the executable.
    const QString dir = QCoreApplication::applicationDirPath() + "/test-access-lang";
    // Clears what an interrupted run may have left: QFile::copy does not overwrite an existing
    // file, so a stale one would stay in use.
    QDir(dir).removeRecursively();
    if (!languageFile.isEmpty()) {
        QDir().mkpath(dir);
        QFile::copy(languageFile, dir + "/Quavix.txt");
        // Has to be set before Tmain is constructed below, so that the window finds its texts.
        setLangFile("test-access-lang/Quavix.txt");
    }
    m_window = std::make_unique<Tmain>();
    m_window->show();
    m_window->activateWindow();
    // Only a warning, since many checks work in an inactive window too; those on the focus may
    // then fail, and this line in the output tells why.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("the window did not become active");
    // Puts the setting back and removes the copy, so that the next window built without a file
    // does not pick up this language.
    setLangFile(QString());
    QDir(dir).removeRecursively();
    m_windowLanguage = languageFile;
    return m_window.get();
}

void TestAccessibility::addSong() {
    // The answer is queued before the press; otherwise the button would open a real file dialog
    // and the test would wait in it.
    dialogs::queueFileAnswer(m_song);
    press("Btn_add");
    // The song is loaded while the event loop runs, so the length is polled until it arrives. 100
    // is the length of the tone made in initTestCase.
    QTRY_COMPARE(m_window->sourceLoader().TotalSec(), 100);
}

void TestAccessibility::press(const char *button) {
    // Goes through the accessible action, not a mouse click, so a button that offers no press
    // fails here. A failed check leaves just this helper: the failure is recorded, but the calling
    // test goes on.
    QAccessibleInterface *iface = access(child(button));
    QVERIFY(iface && iface->actionInterface());
    QVERIFY2(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
             button);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press runs once the request has been answered.
    QCoreApplication::processEvents();
}

void TestAccessibility::namesRolesAndStates_data() {
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("nameKey"); // in section Main
    QTest::addColumn<QString>("descriptionKey");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    // One control as expected in a new window. An empty nameKey or descriptionKey leaves that text
    // unchecked; the role and the two flags are compared for every row.
    struct Row {
        const char *control;
        QAccessible::Role role;
        const char *nameKey;
        const char *descriptionKey;
        bool visible;
        bool enabled;
    };
    // Before a file is added.
    const Row rows[] = {
        {"Btn_FrmMin", QAccessible::Button, "Acc_Btn_FrmMin", "", true, true},
        {"Btn_FrmMax", QAccessible::Button, "Acc_Btn_FrmMax", "", false, false},
        {"Btn_FrmClose", QAccessible::Button, "Acc_Btn_FrmClose", "Btn_FrmCloseHint", true, true},
        {"Btn_Help", QAccessible::Button, "Btn_Help", "Btn_HelpHint", true, true},
        {"Btn_add", QAccessible::Button, "Btn_add", "Acc_Btn_addHint", true, true},
        {"lbl_path", QAccessible::StaticText, "", "Acc_lbl_path", true, true},
        {"lbl_wait", QAccessible::StaticText, "lbl_wait", "", false, true},
        {"Waveprocessbar", QAccessible::ProgressBar, "Acc_Waveprocessbar", "", false, true},
        {"Btn_WaitCancel", QAccessible::Button, "Btn_WaitCancel", "Acc_Btn_WaitCancelHint", false, false},
        {"Btn_CutCancel", QAccessible::Button, "Btn_WaitCancel", "Acc_Btn_CutCancelHint", false, false},
        {"lbl_playtime", QAccessible::ProgressBar, "Acc_lbl_playtime", "", true, true},
        {"Btn_Avplay", QAccessible::Button, "Acc_Btn_Avplay", "Btn_AvplayHint", true, false},
        {"Btn_AvPause", QAccessible::Button, "Acc_Btn_AvPause", "", false, true},
        {"Btn_Avstop", QAccessible::Button, "Acc_Btn_Avstop", "Btn_AvstopHint", true, false},
        {"Btn_beginslip", QAccessible::Slider, "Acc_Btn_beginslip", "Acc_Btn_beginslipHint", true, false},
        {"playbar", QAccessible::Slider, "Acc_playbar", "Acc_playbarHint", true, true},
        {"Btn_endslip", QAccessible::Slider, "Acc_Btn_endslip", "Acc_Btn_endslipHint", true, false},
        {"lbl_time", QAccessible::StaticText, "", "Acc_lbl_time", true, true},
        {"lbl_totaltime", QAccessible::StaticText, "", "Acc_lbl_totaltime", true, true},
        {"lbl_starttime", QAccessible::SpinBox, "Acc_lbl_starttime", "", true, true},
        {"Btn_starttime_up", QAccessible::Button, "Acc_Btn_starttime_up", "Btn_starttime_upHint", true,
         false},
        {"Btn_starttime_down", QAccessible::Button, "Acc_Btn_starttime_down", "Btn_starttime_downHint", true,
         false},
        {"lbl_endtime", QAccessible::SpinBox, "Acc_lbl_endtime", "", true, true},
        {"Btn_endtime_up", QAccessible::Button, "Acc_Btn_endtime_up", "Btn_endtime_upHint", true, false},
        {"Btn_endtime_down", QAccessible::Button, "Acc_Btn_endtime_down", "Btn_endtime_downHint", true,
         false},
        {"edt_outpath", QAccessible::EditableText, "Acc_edt_outpath", "", true, true},
        {"Btn_setoutpath", QAccessible::Button, "Acc_Btn_setoutpath", "outHint", true, false},
        // On: the remembered output folder is there.
        {"Btn_broweroutpath", QAccessible::Button, "Acc_Btn_broweroutpath", "BrowerHint", true, true},
        {"Btn_start", QAccessible::Button, "Btn_start", "Btn_startHint", true, false},
        {"cb_level", QAccessible::ComboBox, "Acc_cb_level", "LevelHint", true, true},
        {"cmb_target", QAccessible::ComboBox, "Acc_TargetChoice", "TargetChoiceHint", true, true},
        {"lbl_loudness", QAccessible::StaticText, "", "Acc_lbl_loudness", true, true},
        {"Cut_lbltitle1", QAccessible::StaticText, "Cut_lbltitle1", "", false, true},
        {"Cut_processbar1", QAccessible::ProgressBar, "Acc_Cut_processbar", "", false, true},
        {"fadeInGrip", QAccessible::Slider, "Acc_fadeInGrip", "FadeInHint", false, true},
        {"fadeOutGrip", QAccessible::Slider, "Acc_fadeOutGrip", "FadeOutHint", false, true},
        {"Finish_main", QAccessible::AlertMessage, "", "", false, true},
        {"Btn_Finish", QAccessible::Button, "Btn_Finish", "Acc_Btn_FinishHint", false, true},
    };
    // English has no file name here, so the window runs on its default texts, which the test then
    // compares with EnglishFile. Keeping the rows of a language together means that one window
    // serves them all.
    for (const auto &[language, file] : {std::pair{"en", QString()}, std::pair{"zh_CN", ChineseFile}}) {
        for (const Row &row : rows)
            QTest::addRow("%s %s", language, row.control)
                << file << row.control << int(row.role) << row.nameKey << row.descriptionKey << row.visible
                << row.enabled;
    }
}

void TestAccessibility::namesRolesAndStates() {
    QFETCH(QString, languageFile);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, nameKey);
    QFETCH(QString, descriptionKey);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    Tmain *w = window(languageFile);
    // An unknown control name gives a null widget, which the next line reports as a failure of
    // this row.
    QAccessibleInterface *iface = access(w->findChild<QWidget *>(control));
    QVERIFY(iface && iface->isValid());
    QCOMPARE(int(iface->role()), role);
    const IniFile texts = IniFile::load(languageFile.isEmpty() ? EnglishFile : languageFile);
    const bool chinese = !languageFile.isEmpty();
    if (!nameKey.isEmpty()) {
        const QString name = iface->text(QAccessible::Name);
        QCOMPARE(name, texts.value("Main", nameKey, MissingLangText));
        // Compares both ways: a Chinese name must hold Chinese characters, and an English one must
        // hold none. This catches a text left untranslated in the Chinese file, which would still
        // equal its own entry.
        QVERIFY2(!name.isEmpty() && hasChinese(name) == chinese, qPrintable(name));
    }
    const QString description = iface->text(QAccessible::Description);
    if (!descriptionKey.isEmpty()) {
        QCOMPARE(description, texts.value("Main", descriptionKey, MissingLangText));
        QVERIFY2(hasChinese(description) == chinese, qPrintable(description));
    }
    const QAccessible::State state = iface->state();
    // The states say what is missing (invisible, disabled), while the columns say what is there,
    // hence the negations.
    QCOMPARE(!state.invisible, visible);
    QCOMPARE(!state.disabled, enabled);
    // A disabled or hidden button offers no press and no Tab stop.
    if (role == QAccessible::Button) {
        QCOMPARE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 enabled);
        QCOMPARE(bool(state.focusable), enabled);
    }
}

void TestAccessibility::theTreeHasNoUnnamedControl() {
    Tmain *w = window();
    addSong();
    // Walk the tree from the window down, as a screen reader does, and gather every control.
    QStringList unnamed, seen;
    // A std::function rather than a plain lambda with auto, because the lambda calls itself by
    // name. It captures by reference, so it must be used while the two lists are alive.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *c = iface->child(i);
            if (!c)
                continue;
            const QAccessible::Role role = c->role();
            const bool control = role == QAccessible::Button || role == QAccessible::Slider ||
                                 role == QAccessible::SpinBox || role == QAccessible::ProgressBar ||
                                 role == QAccessible::EditableText || role == QAccessible::StaticText;
            // A hidden control is not gathered, but the walk still goes down into its children
            // below.
            if (control && !c->state().invisible) {
                seen << c->object()->objectName();
                if (c->text(QAccessible::Name).isEmpty())
                    unnamed << c->object()->objectName();
            }
            walk(c);
        }
    };
    walk(access(w));
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // Makes sure that the walk got somewhere: a tree that showed no controls would have no unnamed
    // ones either and would pass the check above.
    for (const char *name :
         {"Btn_add", "Btn_Avplay", "Btn_beginslip", "lbl_starttime", "Btn_start", "edt_outpath"})
        QVERIFY2(seen.contains(name), name);
    QCOMPARE(access(w)->text(QAccessible::Name), QString("Quavix 1.25"));
}

void TestAccessibility::makeARingtoneThroughActionsAndValues() {
    Tmain *w = window();
    addSong();
    QAccessibleInterface *start = access(child("lbl_starttime"));
    QAccessibleValueInterface *startValue = start->valueInterface();
    // What the handle tells assistive technology as the value changes (the headless platform has
    // no bridge to take the events themselves; tests/atspi reads them through the real one).
    QSignalSpy handleTold(AccessibleValue::of(child("Btn_beginslip")), &AccessibleValue::announced);
    QVERIFY(startValue);
    QCOMPARE(start->text(QAccessible::Value), QString("0:00"));
    // In a song of 100 seconds the start can go up to 99, which leaves one second for the segment.
    QCOMPARE(startValue->maximumValue().toInt(), 99);
    startValue->setCurrentValue(28);
    QCOMPARE(w->session().segment().startSec(), 28);
    // The end was at 40 and stays there, as 28 to 40 is within the longest segment allowed.
    QCOMPARE(w->session().segment().endSec(), 40);
    QCOMPARE(start->text(QAccessible::Value), QString("0:28"));
    QCOMPARE(access(child("Btn_beginslip"))->text(QAccessible::Value), QString("0:28"));
    QCOMPARE(child<TimeEdit>("lbl_starttime")->text(), QString("00:00:28"));
    // Set through the time box but told by the handle, as both show the same start. It is told
    // once, because announce skips a number equal to the one last told.
    QCOMPARE(handleTold.count(), 1);
    QCOMPARE(handleTold.at(0).at(0).toInt(), 28);
    // The end, past the 40-second cap, takes the start with it.
    access(child("lbl_endtime"))->valueInterface()->setCurrentValue(75);
    // 75 - 40 = 35: the start moves up just far enough to keep the segment at 40 seconds.
    QCOMPARE(w->session().segment().startSec(), 35);
    QCOMPARE(w->session().segment().endSec(), 75);
    QCOMPARE(access(child("Btn_endslip"))->text(QAccessible::Value), QString("1:15"));
    // The fades, in tenths of a second.
    QAccessibleInterface *fadeIn = access(child("fadeInGrip"));
    QVERIFY(fadeIn->valueInterface());
    fadeIn->valueInterface()->setCurrentValue(25);
    // A value of 25 is 2.5 seconds, so 2.5 times Rate in samples. Multiplying before dividing by
    // 10 keeps the integer arithmetic from dropping the half second.
    QCOMPARE(w->session().segment().fadeInSamples, 25 * Segment::Rate / 10);
    QCOMPARE(fadeIn->text(QAccessible::Value), QString("2.5 s"));
    access(child("fadeOutGrip"))->valueInterface()->setCurrentValue(200);
    // 200 tenths would be 20 seconds; the fade is kept at 10.
    QCOMPARE(w->session().segment().fadeOutSamples, 10 * Segment::Rate);

    // The preview, its position told as it moves.
    press("Btn_Avplay");
    QVERIFY(w->preview().isActive());
    QSignalSpy positionTold(AccessibleValue::of(child("lbl_playtime")), &AccessibleValue::announced);
    // Waits for the first position told while the preview plays. The time reached depends on the
    // machine, so the next line compares only the "0:" in front of the seconds.
    QTRY_VERIFY(!positionTold.isEmpty());
    QCOMPARE(access(child("lbl_playtime"))->text(QAccessible::Value).left(2), QString("0:"));
    press("Btn_AvPause");
    press("Btn_Avstop");
    QVERIFY(!w->preview().isActive());

    // The ringtone, and the result as an alert that takes the focus.
    child("Btn_start")->setFocus();
    // The focus was put on this button just before, because an accessible press does not have to
    // move it. The result panel then takes it for Btn_Finish and has to give it back here, which
    // the last check confirms.
    press("Btn_start");
    // The export runs while the event loop does, so its state is polled until the result is up.
    QTRY_COMPARE(w->exportJob().state(), ExportJob::State::ShowingResult);
    QAccessibleInterface *alert = access(child("Finish_main"));
    QCOMPARE(alert->role(), QAccessible::AlertMessage);
    QCOMPARE(alert->text(QAccessible::Name), QString("Ringtone made!"));
    QVERIFY(!alert->state().invisible);
    // A missing file has size 0 as well, so this checks both that the ringtone exists and that
    // something was written to it.
    QVERIFY(QFileInfo(w->session().outputPath()).size() > 0);
    QCOMPARE(focused(), QString("Btn_Finish"));
    press("Btn_Finish");
    QCOMPARE(w->exportJob().state(), ExportJob::State::Idle);
    QCOMPARE(focused(), QString("Btn_start"));
}

void TestAccessibility::tabOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    // With a file added: every control on but Stop, which waits for a preview.
    const QStringList order = {
        "Btn_FrmMin",       "Btn_FrmClose",     "Btn_Help",           "Btn_add",           "Btn_Avplay",
        "fadeInGrip",       "fadeOutGrip",      "Btn_beginslip",      "playbar",           "Btn_endslip",
        "lbl_starttime",    "Btn_starttime_up", "Btn_starttime_down", "lbl_endtime",       "Btn_endtime_up",
        "Btn_endtime_down", "edt_outpath",      "Btn_setoutpath",     "Btn_broweroutpath", "cb_level",
        "cmb_target",       "Btn_start"};
    // The order is a ring: the remainder takes the last entry, Btn_start at index 21 of 22, on to
    // index 0, Btn_FrmMin. Each neighbouring pair gives two rows, one forward with Tab and one
    // back from the second control to the first.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString &next = order[(i + 1) % order.size()];
        QTest::addRow("%s Tab", qPrintable(order[i])) << order[i] << int(Qt::Key_Tab) << 0 << next;
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still among the
        // modifiers.
        QTest::addRow("%s Shift+Tab", qPrintable(next))
            << next << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << order[i];
    }
    // The window itself holds the focus at first; Tab goes to the first control.
    QTest::addRow("window Tab") << "main" << int(Qt::Key_Tab) << 0 << "Btn_FrmMin";
    // Play and Pause hand the focus to each other as they swap places.
    QTest::addRow("Btn_Avplay Space") << "Btn_Avplay" << int(Qt::Key_Space) << 0 << "Btn_AvPause";
    QTest::addRow("Btn_Avplay Enter") << "Btn_Avplay" << int(Qt::Key_Return) << 0 << "Btn_AvPause";
    QTest::addRow("Btn_AvPause Space") << "Btn_AvPause" << int(Qt::Key_Space) << 0 << "Btn_Avplay";
    QTest::addRow("Btn_AvPause Tab") << "Btn_AvPause" << int(Qt::Key_Tab) << 0 << "Btn_Avstop";
    QTest::addRow("Btn_Avstop Shift+Tab")
        << "Btn_Avstop" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "Btn_AvPause";
}

void TestAccessibility::tabOrder() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    Tmain *w = window();
    addSong();
    // Pause and Stop are there while a preview plays.
    if (from == "Btn_AvPause" || from == "Btn_Avstop")
        QVERIFY(child<TRdVclImageButton>("Btn_Avplay")->click());
    // findChild looks below the window and would not find the window itself, so "main" is handled
    // apart.
    QWidget *start = from == "main" ? static_cast<QWidget *>(w) : w->findChild<QWidget *>(from);
    start->setFocus(Qt::TabFocusReason);
    // A hidden or disabled control does not get the focus. Checking this before the key is sent
    // keeps a wrong starting point from looking like a wrong Tab order.
    QCOMPARE(focused(), from);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(focused(), to);
    // The skin's mark lies around the focused control, above everything else.
    auto *ring = w->findChild<skin::FocusRing *>();
    QVERIFY(ring && ring->isVisible());
    QWidget *target = QApplication::focusWidget();
    // The ring's geometry is in window coordinates, so the control's corner is mapped to the
    // window first. The ring must then stand out by Margin on all four sides: at a margin of 2, a
    // control of 20 x 10 would need a ring of 24 x 14.
    QCOMPARE(ring->geometry(), QRect(target->mapTo(w, QPoint(0, 0)), target->size())
                                   .adjusted(-skin::FocusRing::Margin, -skin::FocusRing::Margin,
                                             skin::FocusRing::Margin, skin::FocusRing::Margin));
}

void TestAccessibility::focusedControlsTakeTheirKeys() {
    Tmain *w = window();
    addSong();
    // Held by reference, since the checks below read it again after each key to see what the key
    // changed.
    const Segment &segment = w->session().segment();
    auto key = [](const char *name, Qt::Key k) {
        QWidget *c = QApplication::focusWidget();
        // Confirms that the named control still has the focus before each key, as an earlier key
        // could have moved it. On a failure the lambda returns without sending the key, and the
        // test itself goes on.
        QVERIFY2(c && c->objectName() == name, name);
        QTest::keyClick(c, k);
    };
    // The start handle: Right and Page Up move the start, not the end (Shift+Right's shortcut).
    child("Btn_beginslip")->setFocus(Qt::TabFocusReason);
    // QUAVIX_SCREENSHOT_DIR=... keeps a picture of the focus mark, to look at by eye.
    if (const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        const QPixmap shot = w->grab();
        // The pixel ratio is part of the file name, so runs at several scales do not overwrite
        // each other's picture.
        shot.save(shots + QStringLiteral("/focus-%1x.png").arg(shot.devicePixelRatio()));
    }
    key("Btn_beginslip", Qt::Key_Right);
    QCOMPARE(segment.startSec(), 1);
    key("Btn_beginslip", Qt::Key_PageUp);
    // A page is 10 seconds, counted from where Right left the start: 1 + 10 = 11. The end stays at
    // 40, so the key did not reach the window's shortcuts.
    QCOMPARE(segment.startSec(), 11);
    QCOMPARE(segment.endSec(), 40);
    key("Btn_beginslip", Qt::Key_Home);
    QCOMPARE(segment.startSec(), 0);
    // The end handle: Left moves the end, where the window's Left moves the start.
    child("Btn_endslip")->setFocus(Qt::TabFocusReason);
    key("Btn_endslip", Qt::Key_Left);
    QCOMPARE(segment.startSec(), 0);
    QCOMPARE(segment.endSec(), 39);
    // The bar keeps the length.
    child("playbar")->setFocus(Qt::TabFocusReason);
    key("playbar", Qt::Key_Right);
    // Both ends move by one, from 0 to 39 on to 1 to 40, so the length stays 39.
    QCOMPARE(segment.startSec(), 1);
    QCOMPARE(segment.endSec(), 40);
    key("playbar", Qt::Key_End);
    // The bar goes no further than the end of the song: 100 - 39 = 61.
    QCOMPARE(segment.startSec(), 61);
    QCOMPARE(segment.endSec(), 100);
    // A focused button takes Space and Enter, which otherwise play.
    child("Btn_starttime_down")->setFocus(Qt::TabFocusReason);
    key("Btn_starttime_down", Qt::Key_Space);
    // Each press takes one second off the start: Space from 61 to 60, then Enter from 60 to 59.
    QCOMPARE(segment.startSec(), 60);
    key("Btn_starttime_down", Qt::Key_Enter);
    QCOMPARE(segment.startSec(), 59);
    // Had either key also reached the window, the preview would be playing now.
    QVERIFY(!w->preview().isActive());
    // With the window holding the focus, Space plays as before.
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(w->preview().isActive());
    QTest::keyClick(w, Qt::Key_Escape);
}

void TestAccessibility::panelsTakeTheFocusAndGiveItBack() {
    Tmain *w = window();
    child("Btn_add")->setFocus(Qt::TabFocusReason);
    // The wait panel: its Cancel (or, while Cancel is off, its bar) takes the focus.
    child("Panel_Wait")->show();
    QCOMPARE(focused(), QString("Waveprocessbar"));
    child("Panel_Wait")->hide();
    QCOMPARE(focused(), QString("Btn_add"));
    // The export's progress panel.
    child("Cut_processbar1")->show();
    QCOMPARE(focused(), QString("Cut_processbar1"));
    child("Cut_processbar1")->hide();
    QCOMPARE(focused(), QString("Btn_add"));
    (void)w;
}

void TestAccessibility::resultTextsFit_data() {
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("headlineKey");
    QTest::addColumn<QString>("reasonKey");
    // Keys in the section "information" of the language file, while the headlines come from
    // "Main". A new reason for a failure needs its key here to have its length checked.
    const char *reasons[] = {"strFailSource",       "strFailEmpty",     "strFailTempSpace",
                             "strFailNoTempFolder", "strFailFolder",    "strFailReadOnly",
                             "strFailDiskFull",     "strFailNameTaken", "strFailOther"};
    // EnglishFile is named here, unlike in namesRolesAndStates_data, because the test reads the
    // texts from the file itself and not from the window.
    for (const auto &[language, file] : {std::pair{"en", EnglishFile}, std::pair{"zh_CN", ChineseFile}}) {
        QTest::addRow("%s success", language) << file << "lbl_success_information"
                                              << "";
        for (const char *reason : reasons)
            QTest::addRow("%s %s", language, reason) << file << "lbl_fail_information" << reason;
    }
}

void TestAccessibility::resultTextsFit() {
    QFETCH(QString, languageFile);
    QFETCH(QString, headlineKey);
    QFETCH(QString, reasonKey);
    // An English window serves both languages: it lends its font and becomes the parent of the
    // labels, while the texts under test come from languageFile.
    Tmain *w = window();
    const IniFile texts = IniFile::load(languageFile);
    const QString headline = texts.value("Main", headlineKey, MissingLangText);
    const QString reason =
        reasonKey.isEmpty() ? QString() : texts.value("information", reasonKey, MissingLangText);
    ResultTextStyle style;
    style.headlinePx = reasonKey.isEmpty() ? Tmain::SuccessHeadlinePx : Tmain::FailHeadlinePx;
    // Uses Tmain's own area and headline sizes, so a change to them there is tested here without
    // further edits. The empty reason of the success row stands for a headline on its own.
    const ResultTextLayout fit = layoutResultText(w->font(), headline, reason, Tmain::ResultTextArea, style);
    QVERIFY(fit.fits);
    QVERIFY(Tmain::ResultTextArea.contains(fit.headline));
    QVERIFY(fit.reason.isEmpty() || Tmain::ResultTextArea.contains(fit.reason));
    // Big enough to read: the reason at 12 pixels or more, the headline at 15 or more.
    QVERIFY2(fit.reasonFont.pixelSize() >= 12 || reason.isEmpty(),
             qPrintable(QString::number(fit.reasonFont.pixelSize())));
    QVERIFY(fit.headlineFont.pixelSize() >= 15);
    // The labels as the window lays them out take no more room than the metrics said.
    auto *headlineLabel = new QLabel(headline, w);
    headlineLabel->setFont(fit.headlineFont);
    headlineLabel->setWordWrap(true);
    // QLabel works out the height of its wrapped text itself, so this compares two calculations;
    // two pixels of difference are allowed. The label is never shown, and its parent w deletes it.
    QVERIFY(headlineLabel->heightForWidth(fit.headline.width()) <= fit.headline.height() + 2);
    if (!reason.isEmpty()) {
        auto *reasonLabel = new QLabel(reason, w);
        reasonLabel->setFont(fit.reasonFont);
        reasonLabel->setWordWrap(true);
        QVERIFY(reasonLabel->heightForWidth(fit.reason.width()) <= fit.reason.height() + 2);
    }
}

void TestAccessibility::textsMeetContrast() {
    Tmain *w = window();
    addSong();
    // Each text as shown, against the part of the window behind it (the text hidden), in the colour
    // there that contrasts least with it. Texts of controls that are off are not counted.
    struct Figure {
        QString name;
        QColor text, background;
        double ratio;
    };
    QList<Figure> figures;
    auto measure = [&](QWidget *widget, QColor text, QRect where, const std::function<void(bool)> &showText) {
        showText(false);
        // The grab has more pixels than the window has units on a scaled display. Scaling it back
        // to the window's size makes one pixel one unit, so that the rectangles computed from
        // mapTo fit the picture.
        const QImage behind = w->grab().toImage().scaled(w->size());
        showText(true);
        const QColor background = worstBackground(behind, where, text);
        figures.append({widget->objectName(), text, background, contrast(text, background)});
    };
    auto measureShownTexts = [&] {
        for (QLabel *label : w->findChildren<QLabel *>()) {
            // measureShownTexts runs once for each panel shown, so a label measured in an earlier
            // round is skipped. Labels are told apart by object name: of two with the same name,
            // only the first is measured.
            if (!label->isVisible() || label->text().isEmpty() ||
                std::any_of(figures.cbegin(), figures.cend(),
                            [label](const Figure &f) { return f.name == label->objectName(); }))
                continue;
            const QRect box(label->mapTo(w, QPoint(0, 0)), label->size());
            // The rectangle the text itself fills, not the whole label, so that a bright spot in
            // an empty corner does not count against it. It follows the alignment and word wrap
            // and is cut to the label's box afterwards.
            const QRect text =
                QFontMetrics(label->font())
                    .boundingRect(QRect(QPoint(0, 0), label->size()),
                                  int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                  label->text())
                    .translated(box.topLeft());
            measure(label, label->palette().color(QPalette::WindowText), text.intersected(box),
                    [label](bool on) { label->setVisible(on); });
        }
        for (TRdVclImageButton *button : w->findChildren<TRdVclImageButton *>()) {
            // Besides hidden buttons and those without a caption, buttons that are not clickable
            // are left out, as they count as off.
            if (!button->isVisible() || !button->isClickable() || button->caption().isEmpty() ||
                std::any_of(figures.cbegin(), figures.cend(),
                            [button](const Figure &f) { return f.name == button->objectName(); }))
                continue;
            const QSize size = QFontMetrics(button->buttonFont()).size(0, button->caption());
            const QPoint at =
                TRdVclImageButton::captionPosition(button->captionAlign(), button->size(), size,
                                                   {button->captionLeft(), button->captionTop()}, false);
            const QString caption = button->caption();
            // The button's own face is the background of its caption, so the caption is emptied
            // for the grab instead of hiding the button. The caption is copied beforehand to be
            // put back.
            measure(button, button->fontColor(), QRect(button->mapTo(w, at), size),
                    [button, caption](bool on) { button->setCaption(on ? caption : QString()); });
        }
    };
    auto show = [&](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            child(name)->setVisible(on);
    };
    measureShownTexts();
    // The wait panel, the export's panel and the result panels, shown as the program shows them.
    auto *cancel = child<TRdVclImageButton>("Btn_WaitCancel");
    // Turned on by hand, because measureShownTexts would pass over its caption while the button is
    // off.
    cancel->setClickable(true);
    show({"Panel_Wait"}, true);
    measureShownTexts();
    show({"Panel_Wait"}, false);
    const std::initializer_list<const char *> overlay = {
        "Cutimage",       "Cut_lbltitle1",   "Cut_lbltitle2",   "cut_lbltitle3", "Cut_lblInpath",
        "Cut_lbloutpath", "Cut_processbar1", "Cut_processbar2", "Btn_CutCancel"};
    // Labels without text are not measured, so both paths are filled in before the panel is shown.
    child<QLabel>("Cut_lblInpath")->setText(m_song);
    child<QLabel>("Cut_lbloutpath")->setText(w->session().outputPath());
    show({"Panel2", "Image_cover"}, false);
    show(overlay, true);
    measureShownTexts();
    show(overlay, false);
    // The window lays the result out as the export reports it.
    show({"Finish_main", "success_icon", "lbl_success_information", "Btn_Finish"}, true);
    // Sent in the job's name without any export running, so that the window does its layout for
    // the result. The panels must already be visible, and the measuring has to follow.
    Q_EMIT w->exportJob().stateChanged(ExportJob::State::ShowingResult);
    measureShownTexts();
    show({"success_icon", "lbl_success_information"}, false);
    child<QLabel>("lbl_Fail_reason")->setText(langText("information", "strFailSource"));
    show({"fail_icon", "lbl_fail_information", "lbl_Fail_reason"}, true);
    Q_EMIT w->exportJob().stateChanged(ExportJob::State::ShowingResult);
    measureShownTexts();
    if (const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/failure.png"));
    auto *edit = child<TRdVclEdit>("edt_outpath");
    // The edit box is neither a QLabel nor an image button, so the loops above do not find it. Its
    // text lies on a plain colour, which can be compared without a grab.
    figures.append(
        {"edt_outpath", edit->fontColor(), edit->color(), contrast(edit->fontColor(), edit->color())});
    QStringList low;
    for (const Figure &f : figures) {
        qInfo("%-24s text %s on %s: %.2f:1", qPrintable(f.name), qPrintable(f.text.name()),
              qPrintable(f.background.name()), f.ratio);
        // 4.5 to 1 is the least contrast WCAG asks of normal text at level AA. Failures are
        // gathered, so that one run prints all the figures and names each text that is too faint.
        if (f.ratio < 4.5)
            low << f.name;
    }
    QVERIFY2(low.isEmpty(), qPrintable(low.join(", ")));
    // A text that was hidden, empty or off was skipped without a word. These names must be among
    // the figures, or the check above would pass without having measured them.
    for (const char *name : {"lbl_wait", "Btn_WaitCancel", "Cut_lbltitle1", "Cut_lblInpath",
                             "lbl_success_information", "lbl_Fail_reason", "Btn_Finish", "Btn_start"})
        QVERIFY2(
            std::any_of(figures.cbegin(), figures.cend(), [name](const Figure &f) { return f.name == name; }),
            name);
}

void TestAccessibility::captionsFitAtThisScale() {
    // Run at QT_SCALE_FACTOR 1, 1.5 and 2 (and with a larger font DPI): no caption is cut.
    Tmain *w = window();
    addSong();
    QStringList cut;
    for (QLabel *label : w->findChildren<QLabel *>()) {
        // A label that wraps continues on the next line, so its text may be wider than the label.
        // Hidden labels are checked too, since there is no test for visibility here.
        if (label->text().isEmpty() || label->wordWrap() || label->objectName().startsWith("lbl_path"))
            continue;
        if (QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->width())
            cut << label->objectName() + " (" + label->text() + ")";
    }
    for (TRdVclImageButton *button : w->findChildren<TRdVclImageButton *>()) {
        if (button->caption().isEmpty())
            continue;
        const QSize size = QFontMetrics(button->buttonFont()).size(0, button->caption());
        const QPoint at =
            TRdVclImageButton::captionPosition(button->captionAlign(), button->size(), size,
                                               {button->captionLeft(), button->captionTop()}, false);
        // The caption must lie within both edges of the button: placed at 5 and 90 wide, it ends
        // at 95 and is cut in a button of 94.
        if (at.x() < 0 || at.x() + size.width() > button->width())
            cut << button->objectName();
    }
    // Puts the scale into the output, as the same test runs under several settings and a failure
    // needs to show which one it belongs to.
    qInfo("scale %s, font DPI %s, device pixel ratio %.2f", qgetenv("QT_SCALE_FACTOR").constData(),
          qgetenv("QT_FONT_DPI").constData(), w->devicePixelRatioF());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

QUAVIX_SOUND_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
