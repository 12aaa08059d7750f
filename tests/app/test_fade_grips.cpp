// The fade grips through the real window: each dragged with the mouse and its length shown while it
// is held, the clamp to the segment, a double-click that sets a fade back to none, the keys, the
// lengths remembered for the next run, and the grips out of use while a source loads and while a
// ringtone is made.
#include "app/tmain.h"
#include "common/lang_text.h"
#include "export/export_job.h"
#include "media_tools.h"
#include "selection/fade_grip.h"
#include "selection/fade_grips.h"
#include "session/session.h"
#include "skin/rdvclimagebutton.h"
#include "sound_test_main.h"
#include "source/mmwaveeditx.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/dialogs.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace quavix;

namespace {
constexpr qint64 Rate = Segment::Rate;
constexpr qint64 Step = Rate / 10;
} // namespace

class TestFadeGrips : public QObject {
    Q_OBJECT

    TestHome m_home;
    QTemporaryDir m_media;
    QString m_song; // 100 s
    std::unique_ptr<Tmain> m_window;

    template <typename T = QWidget> T *child(const char *name) const {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    void click(const char *button) const {
        auto *b = child<TRdVclImageButton>(button);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    [[nodiscard]] FadeGrips &grips() const { return m_window->fadeGrips(); }
    [[nodiscard]] const Segment &segment() const { return m_window->session().segment(); }
    [[nodiscard]] QLabel *lengthLabel() const { return grips().lengthLabel(); }
    // Presses the grip, moves it dx to the right, checks what is shown while it is held (into
    // *shownWhileHeld), and lets it go.
    void dragGrip(FadeGrip *grip, int dx, QString *shownWhileHeld = nullptr) const {
        const QPoint press = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, {}, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(dx, 0)),
                         grip->mapToGlobal(QPointF(press + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        if (shownWhileHeld)
            *shownWhileHeld = lengthLabel()->isVisible() ? lengthLabel()->text() : QString();
        QTest::mouseRelease(grip, Qt::LeftButton, {},
                            grip->mapFromGlobal(grip->mapToGlobal(press) + QPoint(dx, 0)));
    }
    void newWindow() {
        m_window = std::make_unique<Tmain>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void load(const QString &path) {
        dialogs::queueFileAnswer(path);
        click("Btn_add");
        QVERIFY(dialogs::takeMessages().isEmpty());
    }

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dragEachGrip_data();
    void dragEachGrip();
    void aFadeStopsAtTheOtherAndTheSegment();
    void doubleClickSetsNoFade();
    void keysStepEachFadeAndAreRemembered();
    void aFocusedGripMovesWithTheArrows_data();
    void aFocusedGripMovesWithTheArrows();
    void aSetFadeStaysMarked();
    void gripsFollowTheSelectionAndHideWithoutASource();
    void gripsAndCurveFollowAZoomedView();
    void gripsAreOutOfUseWhileLoadingAndExporting();
    void textsWithoutTheLanguageFile();
};

void TestFadeGrips::initTestCase() {
    QCOMPARE(qgetenv("QUAVIX_PLAYER_SILENT"), QByteArray("1"));
    QVERIFY(m_media.isValid());
    m_song = m_media.filePath("song.mp3");
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=100",
                                "-ac", "2", "-b:a", "64k", m_song}));
}

void TestFadeGrips::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    newWindow();
    load(m_song);
    (void)m_window->session().setFades(0, 0);
}

void TestFadeGrips::cleanup() {
    m_window.reset();
}

void TestFadeGrips::dragEachGrip_data() {
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<int>("dx"); // to the right
    QTest::newRow("fade-in, inward") << true << 12;
    QTest::newRow("fade-out, inward") << false << -12;
    QTest::newRow("fade-in, outward stays at none") << true << -12;
    QTest::newRow("fade-out, outward stays at none") << false << 12;
}

void TestFadeGrips::dragEachGrip() {
    QFETCH(bool, fadeIn);
    QFETCH(int, dx);
    auto *wave = child<TKORVELMMWaveEditX>("MMWaveEditX");
    FadeGrip *grip = fadeIn ? grips().inGrip() : grips().outGrip();
    QVERIFY(grip->isVisible());
    QCOMPARE(grip->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!grip->toolTip().isEmpty());
    const int startX = grip->x();
    QString shown;
    dragGrip(grip, dx, &shown);

    const qint64 fade = fadeIn ? segment().fadeInSamples : segment().fadeOutSamples;
    const qint64 other = fadeIn ? segment().fadeOutSamples : segment().fadeInSamples;
    QCOMPARE(other, 0);
    const bool inward = fadeIn == (dx > 0);
    if (!inward) {
        QCOMPARE(fade, 0);
        QCOMPARE(grip->x(), startX);
    } else {
        // 12 columns of a 40-s selection, in whole tenths of a second.
        const int span = wave->selectionEnd() - wave->selectionStart() + 1;
        const double expected = 12.0 * 40 * Rate / span;
        QCOMPARE(fade % Step, 0);
        QVERIFY2(std::abs(double(fade) - expected) <= Step / 2 + 1, qPrintable(QString::number(fade)));
        QCOMPARE(grip->x(), startX + dx);
        // The waveform is drawn by the gain: nothing at the faded end, full level beyond the fade.
        const int edge = fadeIn ? wave->selectionStart() : wave->selectionEnd();
        QVERIFY(wave->fadeGainAtColumn(edge) < 0.01);
        QCOMPARE(wave->fadeGainAtColumn(fadeIn ? edge + 14 : edge - 14), 1.0);
    }
    QCOMPARE(shown, FadeGrips::lengthText(fadeIn, fade));
    QVERIFY(shown.startsWith(fadeIn ? QStringLiteral("Fade in ") : QStringLiteral("Fade out ")));
    QVERIFY(lengthLabel()->isHidden()); // only while held
}

void TestFadeGrips::aFadeStopsAtTheOtherAndTheSegment() {
    // A 6-s segment with a 2-s fade-out: the fade-in dragged far right stops at 4 s.
    (void)m_window->session().setSegment(10, 16, Session::Change::BarReleased);
    (void)m_window->session().setFades(0, 2 * Rate);
    QString shown;
    dragGrip(grips().inGrip(), 300, &shown);
    QCOMPARE(segment().fadeInSamples, 4 * Rate);
    QCOMPARE(segment().fadeOutSamples, 2 * Rate);
    QCOMPARE(shown, QStringLiteral("Fade in 4.0 s"));
    // Neither fade is ever longer than ten seconds.
    (void)m_window->session().setSegment(0, 40, Session::Change::BarReleased);
    (void)m_window->session().setFades(0, 0);
    dragGrip(grips().outGrip(), -300);
    QCOMPARE(segment().fadeOutSamples, 10 * Rate);
    // The grips meet: the fade-out's grip sits where the fade-in's ends, both inside the selection.
    (void)m_window->session().setSegment(0, 20, Session::Change::BarReleased);
    dragGrip(grips().inGrip(), 300);
    QCOMPARE(segment().fadeInSamples + segment().fadeOutSamples, 20 * Rate);
}

void TestFadeGrips::doubleClickSetsNoFade() {
    (void)m_window->session().setFades(3 * Rate, 5 * Rate);
    QTest::mouseDClick(grips().inGrip(), Qt::LeftButton);
    QCOMPARE(segment().fadeInSamples, 0);
    QCOMPARE(segment().fadeOutSamples, 5 * Rate);
    QTest::mouseDClick(grips().outGrip(), Qt::LeftButton);
    QCOMPARE(segment().fadeOutSamples, 0);
}

void TestFadeGrips::keysStepEachFadeAndAreRemembered() {
    QWidget *window = m_window.get();
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(segment().fadeInSamples, 2 * Step);
    QVERIFY(lengthLabel()->isVisible());
    QCOMPARE(lengthLabel()->text(), QStringLiteral("Fade in 0.2 s"));
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(segment().fadeOutSamples, Step);
    QCOMPARE(lengthLabel()->text(), QStringLiteral("Fade out 0.1 s"));
    // Never below none; the segment and its start stay where they were.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(segment().fadeInSamples, 0);
    QCOMPARE(segment().startSec(), 0);
    QCOMPARE(segment().endSec(), 40);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);

    // The next run starts with them, also before a source.
    newWindow();
    QCOMPARE(m_window->session().wantedFadeIn(), Step);
    QCOMPARE(m_window->session().wantedFadeOut(), Step);
    QVERIFY(grips().inGrip()->isHidden());
    load(m_song);
    QCOMPARE(segment().fadeInSamples, Step);
    QCOMPARE(segment().fadeOutSamples, Step);
}

void TestFadeGrips::aFocusedGripMovesWithTheArrows_data() {
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<int>("dx"); // a drag the arrow's way
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tenths"); // from 1 s
    QTest::newRow("fade-in, Right: inward") << true << 12 << int(Qt::Key_Right) << 11;
    QTest::newRow("fade-in, Left: outward") << true << -12 << int(Qt::Key_Left) << 9;
    QTest::newRow("fade-out, Left: inward") << false << -12 << int(Qt::Key_Left) << 11;
    QTest::newRow("fade-out, Right: outward") << false << 12 << int(Qt::Key_Right) << 9;
    QTest::newRow("fade-out, Up: longer") << false << 0 << int(Qt::Key_Up) << 11;
    QTest::newRow("fade-out, Down: shorter") << false << 0 << int(Qt::Key_Down) << 9;
}

void TestFadeGrips::aFocusedGripMovesWithTheArrows() {
    QFETCH(bool, fadeIn);
    QFETCH(int, dx);
    QFETCH(int, key);
    QFETCH(int, tenths);
    FadeGrip *grip = fadeIn ? grips().inGrip() : grips().outGrip();
    const auto fade = [this, fadeIn] { return fadeIn ? segment().fadeInSamples : segment().fadeOutSamples; };
    (void)m_window->session().setFades(Rate, Rate);
    // A drag the arrow's way changes the fade the way the arrow does.
    if (dx != 0) {
        dragGrip(grip, dx);
        QCOMPARE(fade() > Rate, tenths > 10);
        (void)m_window->session().setFades(Rate, Rate);
    }
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    grip->setFocus(Qt::TabFocusReason);
    QVERIFY(grip->hasFocus());
    QTest::keyClick(grip, Qt::Key(key));
    QCOMPARE(fade(), tenths * Step);
}

void TestFadeGrips::aSetFadeStaysMarked() {
    QLabel *inMark = grips().lengthMark(true);
    QLabel *outMark = grips().lengthMark(false);
    QVERIFY(!inMark->isVisible());
    QVERIFY(!outMark->isVisible());
    (void)m_window->session().setFades(4 * Rate, 6 * Rate);
    const QRect in = inMark->parentWidget()->geometry();
    const QRect out = outMark->parentWidget()->geometry();
    QVERIFY(inMark->isVisible());
    QVERIFY(outMark->isVisible());
    QCOMPARE(inMark->text(), QStringLiteral("4.0 s"));
    QCOMPARE(outMark->text(), QStringLiteral("6.0 s"));
    // Beside its grip, inside the selection, the whole text shown.
    QCOMPARE(in.y(), grips().inGrip()->y());
    QVERIFY(in.x() > grips().inGrip()->geometry().right());
    QVERIFY(out.right() < grips().outGrip()->x());
    QVERIFY(inMark->fontMetrics().horizontalAdvance(inMark->text()) <= inMark->width());
    // While a grip is dragged its length label takes the mark's place; after it, the mark is back.
    QString held;
    dragGrip(grips().inGrip(), 12, &held);
    QVERIFY(!held.isEmpty());
    QVERIFY(inMark->isVisible());
    QCOMPARE(inMark->text(), FadeGrips::markText(segment().fadeInSamples));
    QVERIFY(!lengthLabel()->isVisible());
    // A fade set back to none has no mark.
    QTest::mouseDClick(grips().outGrip(), Qt::LeftButton);
    QVERIFY(!outMark->isVisible());
    QVERIFY(inMark->isVisible());
}

void TestFadeGrips::gripsFollowTheSelectionAndHideWithoutASource() {
    // The grips lie over the waveform, in its parent: its columns start at its own x.
    auto *wave = child<TKORVELMMWaveEditX>("MMWaveEditX");
    QCOMPARE(grips().inGrip()->x(), wave->x() + wave->selectionStart());
    QCOMPARE(grips().outGrip()->geometry().right(), wave->x() + wave->selectionEnd());
    (void)m_window->session().setFades(5 * Rate, 5 * Rate);
    QTest::keyClick(m_window.get(), Qt::Key_Right); // the start one second later
    QCOMPARE(segment().startSec(), 1);
    const int span = wave->selectionEnd() - wave->selectionStart() + 1;
    const int fadeColumns = qRound(5.0 * Rate * span / double(segment().lengthSamples()));
    QCOMPARE(grips().inGrip()->x(), wave->x() + wave->selectionStart() + fadeColumns);
    QCOMPARE(grips().outGrip()->geometry().right(), wave->x() + wave->selectionEnd() - fadeColumns);

    // Before a source there is no grip to drag nor a key to press.
    newWindow();
    QVERIFY(grips().inGrip()->isHidden());
    QVERIFY(grips().outGrip()->isHidden());
    QVERIFY(!grips().usable());
    const qint64 remembered = m_window->session().wantedFadeIn();
    QTest::keyClick(m_window.get(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(m_window->session().wantedFadeIn(), remembered);
}

// Zoomed in, the selection runs past the view: the grips and the drawn level follow the segment's time.
void TestFadeGrips::gripsAndCurveFollowAZoomedView() {
    auto *wave = child<TKORVELMMWaveEditX>("MMWaveEditX");
    (void)m_window->session().setFades(4 * Rate, 6 * Rate);
    // As close as it goes (about 12 s of the 100 in view), from 0:27 on.
    while (wave->zoomIn(0)) {
    }
    wave->scrollToSecond(27);
    QVERIFY(wave->isZoomed());
    QVERIFY(wave->firstVisibleSecond() > 4 && wave->firstVisibleSecond() < 30);
    QVERIFY(wave->firstVisibleSecond() + wave->visibleSeconds() > 38);
    // The fade-in's grip, at 0:04, is out of view; the fade-out's lies at 0:34, and its keys still work.
    QVERIFY(grips().inGrip()->isHidden());
    QVERIFY(grips().outGrip()->isVisible());
    QVERIFY(qAbs(grips().outGrip()->geometry().right() + 1 - (wave->x() + wave->columnOfSecond(34))) <= 1.5);
    QVERIFY(grips().usable());
    // The level under the fade: full before 0:34, half way down the fade lower, none past the segment.
    QCOMPARE(wave->fadeGainAtColumn(qRound(wave->columnOfSecond(33))), 1.0);
    const double middle = wave->fadeGainAtColumn(qRound(wave->columnOfSecond(37)));
    QVERIFY2(middle > 0.01 && middle < 0.5, qPrintable(QString::number(middle)));
    // Dragging the fade-out's grip one second's worth inward lengthens it by a second.
    const int second = qRound(wave->columnOfSecond(31) - wave->columnOfSecond(30));
    dragGrip(grips().outGrip(), -second);
    QVERIFY2(qAbs(segment().fadeOutSamples - 7 * Rate) <= Step,
             qPrintable(QString::number(segment().fadeOutSamples)));
}

void TestFadeGrips::gripsAreOutOfUseWhileLoadingAndExporting() {
    int loadSamples = 0, exportSamples = 0;
    QStringList usable;
    QTimer sampler;
    sampler.setInterval(1);
    connect(&sampler, &QTimer::timeout, this, [&] {
        const bool loading = m_window->sourceLoader().isLoading();
        const bool exporting = m_window->exportJob().cutTimer()->isActive();
        if (!loading && !exporting)
            return;
        ++(loading ? loadSamples : exportSamples);
        // A key while the work runs changes nothing.
        const qint64 before = segment().fadeInSamples;
        grips().fadeInLonger();
        if (grips().usable() || grips().inGrip()->isEnabled() || segment().fadeInSamples != before)
            usable << (loading ? QStringLiteral("load") : QStringLiteral("export"));
    });
    sampler.start();
    const QString second = m_media.filePath("second.wav");
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60",
                                "-ac", "2", "-c:a", "pcm_s16le", second}));
    load(second);
    QCOMPARE(m_window->session().source().path, second);
    QVERIFY(grips().usable());

    m_window->session().setOutputPath(m_media.filePath("out.m4r"));
    (void)m_window->session().setSegment(0, 20, Session::Change::BarReleased);
    (void)dialogs::takeMessages();
    click("Btn_start");
    sampler.stop();
    QVERIFY(loadSamples > 0);
    QVERIFY(exportSamples > 0);
    QVERIFY2(usable.isEmpty(), qPrintable(usable.join(u',')));
    QVERIFY(QFile::exists(m_media.filePath("out.m4r")));
    click("Btn_Finish");
    QVERIFY(grips().usable());
}

void TestFadeGrips::textsWithoutTheLanguageFile() {
    setLangFile(QStringLiteral("lang/no-such-file.txt"));
    QCOMPARE(FadeGrips::lengthText(true, 25 * Step), QStringLiteral("Fade in 2.5 s"));
    QCOMPARE(FadeGrips::lengthText(false, 10 * Rate), QStringLiteral("Fade out 10.0 s"));
    QVERIFY(!FadeGrips::hintText(true).isEmpty());
    QVERIFY(FadeGrips::hintText(false) != MissingLangText);
    setLangFile(QString());
}

QUAVIX_SOUND_TEST_MAIN(TestFadeGrips)
#include "test_fade_grips.moc"
