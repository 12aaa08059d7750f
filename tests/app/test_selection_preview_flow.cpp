// Choosing and hearing the segment through the real window: a song added with Add File, the end
// handle and the bar dragged with the mouse, the preview played, paused, resumed and stopped, the
// keyboard, the handles' cursor, the result panel that keeps the selection from moving, and the
// magnified waveform that follows a drag.
#include "AVPlayer.h"
#include "app/tmain.h"
#include "media_tools.h"
#include "preview/preview_player.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "sound_test_main.h"
#include "source/mmwaveeditx.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/dialogs.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace quavix;

class TestSelectionPreviewFlow : public QObject {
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
    QString text(const char *label) const {
        if (auto *box = m_window->findChild<QLineEdit *>(QLatin1String(label)))
            return box->text();
        return child<QLabel>(label)->text();
    }
    void click(const char *button) const {
        auto *b = child<TRdVclImageButton>(button);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Presses the control at x = pressX, moves the pointer dx to the right, and releases it there.
    void drag(const char *control, int dx, int pressX = 5) const {
        QWidget *w = child(control);
        const QPoint press(pressX, w->height() / 2);
        const QPoint pointer = w->mapToGlobal(press) + QPoint(dx, 0);
        QTest::mousePress(w, Qt::LeftButton, {}, press);
        QTest::mouseMove(w, press + QPoint(dx, 0));
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(pointer));
    }
    [[nodiscard]] const Segment &segment() const { return m_window->session().segment(); }

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dragPlayPauseResumeStop();
    void keyboardStepsAndPreview();
    void handlesShowTheHandOnceEnabled();
    void nothingMovesUnderTheResultPanel();
    void theZoomedViewFollowsADragToItsEdge();
};

void TestSelectionPreviewFlow::initTestCase() {
    QCOMPARE(qgetenv("QUAVIX_PLAYER_SILENT"), QByteArray("1"));
    QVERIFY(m_media.isValid());
    m_song = m_media.filePath("song.mp3");
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=100",
                                "-ac", "2", "-b:a", "64k", m_song}));
}

void TestSelectionPreviewFlow::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    dialogs::queueFileAnswer(m_song);
    click("Btn_add");
    QCOMPARE(m_window->sourceLoader().TotalSec(), 100);
    QVERIFY(dialogs::takeMessages().isEmpty());
}

void TestSelectionPreviewFlow::cleanup() {
    m_window.reset();
}

void TestSelectionPreviewFlow::dragPlayPauseResumeStop() {
    // 0 .. 40 of 100 s: a 168-pixel bar at 204; the end handle 20 pixels right pushes the start to 4.
    drag("Btn_endslip", 20);
    QCOMPARE(segment().startSec(), 4);
    QCOMPARE(segment().endSec(), 44);
    QCOMPARE(text("lbl_starttime"), QString("00:00:04"));
    QCOMPARE(text("lbl_endtime"), QString("00:00:44"));
    QCOMPARE(child("playbar")->geometry(), QRect(224, 327, 168, 8));
    QVERIFY(!m_window->selection().drag().EndDrag);

    // The bar 50 pixels right keeps the 40 seconds: (274 - 204) * 100 / 422 = 16.
    drag("playbar", 50);
    QCOMPARE(segment().startSec(), 16);
    QCOMPARE(segment().endSec(), 56);
    QCOMPARE(child("Btn_beginslip")->x(), 269);
    QCOMPARE(child("Btn_endslip")->x(), 437);
    QCOMPARE(text("lbl_starttime"), QString("00:00:16"));
    QCOMPARE(text("lbl_endtime"), QString("00:00:56"));

    PreviewPlayer &preview = m_window->preview();
    click("Btn_Avplay");
    QVERIFY(preview.isActive());
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PLAYING);
    QCOMPARE(VideoPlayer_GetCurrentTime(preview.PlayerHandle()), 16);
    QVERIFY(child("Btn_Avplay")->isHidden());
    QVERIFY(child("Image_slip")->isVisible());
    QCOMPARE(child("Image_slip")->x(), 274);

    preview.play_TimerTimer();
    QCOMPARE(child("Image_slip")->x(), 275); // 204 + 17 * 422 / 100
    QCOMPARE(text("lbl_playtime"), QString("00:00:16"));
    VideoPlayer_Seek(preview.PlayerHandle(), 20, 0);
    preview.play_TimerTimer();
    QCOMPARE(child("Image_slip")->x(), 292);
    QCOMPARE(child("pn_slip")->x(), 90); // the same window column over the waveform: 202 + 90
    QCOMPARE(text("lbl_playtime"), QString("00:00:20"));

    click("Btn_AvPause");
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PAUSED);
    QVERIFY(!child("Btn_Avplay")->isHidden());
    QVERIFY(preview.isActive());
    click("Btn_Avplay");
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PLAYING);
    QCOMPARE(VideoPlayer_GetCurrentTime(preview.PlayerHandle()), 20);

    click("Btn_Avstop");
    QVERIFY(!preview.isActive());
    QCOMPARE(preview.PlayerHandle(), 0);
    QVERIFY(!preview.playTimer()->isActive());
    QVERIFY(child("Image_slip")->isHidden());
    QVERIFY(child("pn_slip")->isHidden());
    QCOMPARE(text("lbl_playtime"), QString("00:00:00"));
    QVERIFY(!child("Btn_Avplay")->isHidden());
    QVERIFY(child("Btn_AvPause")->isHidden());
}

void TestSelectionPreviewFlow::keyboardStepsAndPreview() {
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QCOMPARE(segment().startSec(), 2);
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QCOMPARE(segment().startSec(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(segment().endSec(), 39);
    QTest::keyClick(m_window.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(segment().endSec(), 41);
    QCOMPARE(text("lbl_starttime"), QString("00:00:01"));
    QCOMPARE(text("lbl_endtime"), QString("00:00:41"));

    // A step button that is off takes its key with it.
    child<TRdVclImageButton>("Btn_starttime_up")->setClickable(false);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QCOMPARE(segment().startSec(), 1);

    PreviewPlayer &preview = m_window->preview();
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PLAYING);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PAUSED);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PLAYING);
    // A start step during the preview moves it to the new start.
    VideoPlayer_Seek(preview.PlayerHandle(), 30, 0);
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QCOMPARE(segment().startSec(), 0);
    QCOMPARE(VideoPlayer_GetCurrentTime(preview.PlayerHandle()), 0);
    QVERIFY(preview.playTimer()->isActive());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!preview.isActive());
    QCOMPARE(VideoPlayer_QueryState(), 0);
}

void TestSelectionPreviewFlow::handlesShowTheHandOnceEnabled() {
    // Entered while off, a handle shows the arrow; once on, the hand comes back on entry.
    for (const char *name : {"Btn_beginslip", "Btn_endslip"}) {
        auto *handle = child<TRdVclImageButton>(name);
        handle->setClickable(false);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), handle->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(handle, &enter);
        QCOMPARE(handle->cursor().shape(), Qt::ArrowCursor);
        handle->setClickable(true);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(handle, &leave);
        QCoreApplication::sendEvent(handle, &enter);
        QCOMPARE(handle->cursor().shape(), Qt::PointingHandCursor);
    }
}

void TestSelectionPreviewFlow::nothingMovesUnderTheResultPanel() {
    // The segment at the end of the track: the end handle and the bar's right part stick out to the
    // right of the panel (which ends at x = 570), where the mouse reaches them. The drag ends outside
    // the window.
    drag("Btn_endslip", 1000);
    QVERIFY(!m_window->selection().drag().EndDrag);
    QCOMPARE(segment().startSec(), 60);
    QCOMPARE(child("playbar")->geometry(), QRect(458, 327, 168, 8));
    click("Btn_Avplay");
    child("Finish_main")->show();

    drag("Btn_endslip", -30);
    drag("playbar", -30, 150);
    QCOMPARE(segment().startSec(), 60);
    QCOMPARE(segment().endSec(), 100);
    QCOMPARE(child("playbar")->geometry(), QRect(458, 327, 168, 8));
    QCOMPARE(child("Btn_endslip")->x(), 621);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_window->preview().PlayerHandle()), 60);
    const DragState &d = m_window->selection().drag();
    QVERIFY(!d.BeginDrag && !d.EndDrag && !d.BarDrag);
}

void TestSelectionPreviewFlow::theZoomedViewFollowsADragToItsEdge() {
    auto *wave = child<TKORVELMMWaveEditX>("MMWaveEditX");
    QWidget *mark = child("Pn_zoomview");
    QVERIFY(!wave->isZoomed());
    QVERIFY(mark->isHidden());
    // Four notches of the wheel at the view's left edge: 100 s magnified three times (the deepest,
    // 12.5 s across 422 columns; the fourth notch changes nothing), from 0 s on.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(0, 100), wave->mapToGlobal(QPointF(0, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(wave, &wheel);
    }
    QVERIFY(wave->isZoomed());
    QCOMPARE(wave->firstVisibleSecond(), 0.0);
    QCOMPARE(wave->visibleSeconds(), 12.5);
    // The track still shows the whole file, with a mark of the 12.5 s in view.
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->geometry(), QRect(204, 336, 52, 2));
    QCOMPARE(child("playbar")->geometry(), QRect(204, 327, 168, 8));
    // The 0 .. 40 s segment runs past the view's right edge.
    QVERIFY(wave->hasSelection());
    QCOMPARE(wave->selectionStart(), 0);
    QCOMPARE(wave->selectionEnd(), 421);

    // The bar dragged 5 s later: the end, leading, left the view, which follows it.
    drag("playbar", 22);
    QCOMPARE(segment(), Segment::ofSeconds(5, 45));
    QVERIFY(wave->firstVisibleSecond() > 33 && wave->firstVisibleSecond() < 34);
    const double endColumn = wave->columnOfSecond(45);
    QVERIFY2(endColumn > 390 && endColumn < 422, qPrintable(QString::number(endColumn)));
    QCOMPARE(wave->selectionEnd(), int(endColumn));
    QCOMPARE(mark->x(), 204 + int(wave->firstVisibleSecond() / 100 * 422));

    // The start handle dragged to the track's start: the view follows it back.
    drag("Btn_beginslip", -21);
    QCOMPARE(segment(), Segment::ofSeconds(0, 40));
    QCOMPARE(wave->firstVisibleSecond(), 0.0);
    QCOMPARE(wave->selectionStart(), 0);

    // 0 shows the whole file again; a new source starts there too.
    QTest::keyClick(m_window.get(), Qt::Key_Minus);
    QCOMPARE(wave->visibleSeconds(), 25.0);
    QTest::keyClick(m_window.get(), Qt::Key_0);
    QVERIFY(!wave->isZoomed());
    QVERIFY(mark->isHidden());
    // At the whole file the waveform shows the bar's columns again.
    QCOMPARE(wave->selectionEnd(), child("playbar")->x() - 204 + child("playbar")->width());
    QTest::keyClick(m_window.get(), Qt::Key_Plus);
    QVERIFY(wave->isZoomed());
    dialogs::queueFileAnswer(m_song);
    click("Btn_add");
    QVERIFY(!wave->isZoomed());
    QVERIFY(mark->isHidden());
}

QUAVIX_SOUND_TEST_MAIN(TestSelectionPreviewFlow)
#include "test_selection_preview_flow.moc"
