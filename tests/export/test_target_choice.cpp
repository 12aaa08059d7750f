// The ringtone target through the window, offscreen: chosen from the list by keyboard, it shortens a
// long segment, renames the proposed file, sets the save dialog's filter and the result panel's words,
// is remembered for the next window, and the file made is of its kind.
#include "app/tmain.h"
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "common/paths.h"
#include "ringtone_checks.h"
#include "session/session.h"
#include "skin/rdvclchoicebox.h"
#include "skin/rdvcledit.h"
#include "sound_test_main.h"
#include "test_home.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace quavix;
using namespace ringtonechecks;

// Drives a real window through one long scenario in which each step builds on the state left by
// the one before: load a file, set a segment, step through the targets, cancel a save dialog,
// export. Dialogs are answered from a queue that is filled before the click that opens them. A
// second window then reads back the target the first one stored, so the settings file links the
// two halves.
class TestTargetChoice : public QObject {
    Q_OBJECT

  private:
    TestHome m_home;
    QTemporaryDir m_out;

    // Finds a control by its object name and stops the whole run if there is none, so callers can
    // use the result without a null check.
    template <typename T = QWidget> static T *child(Tmain &window, const char *name) {
        T *found = window.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

  private Q_SLOTS:
    // Removing the settings file makes the first window start on the default target; a choice
    // remembered from an earlier run would break the first checks.
    void init() {
        dialogs::clearHooks();
        dialogs::setRecording(true);
        QFile::remove(settingsFilePath());
    }
    void theChoiceDrivesTheRingtone();
};

void TestTargetChoice::theChoiceDrivesTheRingtone() {
    const QString source = sharedMedia(QStringLiteral("noise.mp3"));
    {
        // The inner block destroys this window before the settings are read and the second window
        // opens.
        Tmain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *box = child<TRdVclChoiceBox>(window, "cmb_target");
        QVERIFY(QRect(290, 447, 200, 18).contains(box->geometry()));
        QCOMPARE(box->currentText(),
                 langText(QStringLiteral("Main"), QStringLiteral("Target_iphone_ringtone")));
        QCOMPARE(box->toolTip(), langText(QStringLiteral("Main"), QStringLiteral("TargetChoiceHint")));

        // Queued before the click, because the click is what asks for the file.
        dialogs::queueFileAnswer(source);
        QTest::mouseClick(child(window, "Btn_add"), Qt::LeftButton, {}, QPoint(20, 10));
        Session &session = window.session();
        QCOMPARE(session.segment().lengthSamples(), 40 * Segment::Rate);
        QVERIFY(session.outputPath().endsWith(QLatin1String("/noise.m4r")));
        // Moves the output into the temporary folder, so the later renames and the export stay
        // there.
        session.setOutputPath(m_out.filePath(QStringLiteral("noise.m4r")));
        (void)session.setSegment(10, 50, Session::Change::BarReleased);

        // The keyboard reaches the list and moves it to the alert tone: the segment's end moves back.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(session.target(), RingtoneTarget::IphoneAlert);
        // The segment was set to 10 to 50 seconds. The alert tone allows 30, so the start stays at
        // 10 and the end moves from 50 to 40.
        QCOMPARE(session.segment().startSample, 10 * Segment::Rate);
        QCOMPARE(session.segment().endSample, 40 * Segment::Rate);
        QCOMPARE(child<QLabel>(window, "lbl_length")->text(),
                 langText(QStringLiteral("Main"), QStringLiteral("lbl_length")).arg(30));

        // Then the Android ringtone: the name, the save dialog and the result follow.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(session.target(), RingtoneTarget::Android);
        const QString output = m_out.filePath(QStringLiteral("noise.ogg"));
        QCOMPARE(session.outputPath(), output);
        QCOMPARE(child<TRdVclEdit>(window, "edt_outpath")->text(), output);
        (void)dialogs::takeFileDialogs();
        dialogs::queueFileAnswer(QString()); // cancelled
        QTest::mouseClick(child(window, "Btn_setoutpath"), Qt::LeftButton, {}, QPoint(10, 10));
        // Holds a single record because those of earlier dialogs, such as the one that added the
        // source, were taken out before this click.
        const QList<dialogs::FileDialogRecord> asked = dialogs::takeFileDialogs();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].filter,
                 langText(QStringLiteral("information"), QStringLiteral("strSaveFilterOgg")));
        QCOMPARE(session.outputPath(), output); // the dialog was cancelled

        // The checks follow without any waiting, so the export has to be complete by the time the
        // click returns.
        QTest::mouseClick(child(window, "Btn_start"), Qt::LeftButton, {}, QPoint(40, 20));
        QVERIFY(!child(window, "success_icon")->isHidden());
        QCOMPARE(child<QLabel>(window, "lbl_success_information")->text(),
                 langText(QStringLiteral("Main"), QStringLiteral("lbl_success_information_android")));
        const QJsonObject stream = streamsOf(probe(output))[0].toObject();
        QCOMPARE(stream.value("codec_name").toString(), QStringLiteral("vorbis"));
        QCOMPARE(stream.value("tags").toObject().value("ANDROID_LOOP").toString(), QStringLiteral("true"));
        QCOMPARE(stream.value("tags").toObject().value("TITLE").toString(), QStringLiteral("noise"));
        // The segment is still the 30 seconds from 10 to 40 left by the alert tone; the length may
        // be off by less than 2 ms.
        QVERIFY(std::abs(durationOf(probe(output)) - 30.0) < 0.002);
        QVERIFY(startsAt(output, source, 10));
    }
    // Remembered: the next window opens on the Android ringtone.
    QCOMPARE(IniFile::load(settingsFilePath()).value("path", "target", "-"), QStringLiteral("android"));
    Tmain again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.session().target(), RingtoneTarget::Android);
    QCOMPARE(child<TRdVclChoiceBox>(again, "cmb_target")->currentText(),
             langText(QStringLiteral("Main"), QStringLiteral("Target_android")));
}

QUAVIX_SOUND_TEST_MAIN(TestTargetChoice)
#include "test_target_choice.moc"
