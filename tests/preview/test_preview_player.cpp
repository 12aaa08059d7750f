// The preview player on plain widgets laid out as in the window, with the player on its silent clock
// and the play timer's tick called directly: play, pause, resume and stop, the play cursor, the ends
// of a preview, the three-second skips, a source that cannot be played, and the bounded waits.
#include "common/dialogs.h"
#include "preview/player_state_wait.h"
#include "preview/preview_player.h"
#include "selection/selection_controls.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "sound_test_main.h"
#include "wav_fixture.h"

#include "AVPlayer.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace quavix;

namespace {

// The segment and the begin-handle drag flag, as the selection controls would report them.
class FakeSelection : public SelectionPort {
  public:
    Segment seg;
    bool beginDragging = false;

    void showDefaultSegment(int) override {}
    void fitMaxSpan(int) override {}
    bool isBeginDragging() const override { return beginDragging; }
    const Segment &segment() const override { return seg; }
};

// The preview's controls at their places in the window, in their start-up states.
struct PreviewControls {
    QWidget window;
    QLabel *path = new QLabel(&window);
    TRdVclImageButtonColor *play = new TRdVclImageButtonColor(&window);
    TRdVclImageButtonColor *pause = new TRdVclImageButtonColor(&window);
    TRdVclImageButtonColor *stop = new TRdVclImageButtonColor(&window);
    TRdVclImageButtonColor *backward = new TRdVclImageButtonColor(&window);
    TRdVclImageButtonColor *forward = new TRdVclImageButtonColor(&window);
    QLabel *playTime = new QLabel(QStringLiteral("00:00:00"), &window);
    QWidget *barCursor = new QWidget(&window);
    QWidget *panel2 = new QWidget(&window);
    QWidget *waveCursor = new QWidget(panel2);
    QWidget *wave = new QWidget(panel2);
    QWidget *view = new QWidget(&window);
    QWidget *bar = new QWidget(&window);
    QWidget *track = new QWidget(&window);

    PreviewControls() {
        play->setEnabled(true);
        pause->hide();
        for (TRdVclImageButtonColor *b : {stop, backward, forward})
            b->setEnabled(false);
        backward->hide();
        forward->hide();
        barCursor->setGeometry(204, 328, 1, 6);
        barCursor->hide();
        panel2->setGeometry(202, 113, 424, 192);
        wave->setGeometry(2, -1, 422, 197);
        waveCursor->setGeometry(1, 0, 1, 192);
        waveCursor->hide();
        view->setGeometry(79, 282, 21, 12);
        bar->setGeometry(204, 327, 168, 8);
        track->setGeometry(204, 380, 422, 5);
    }
    PreviewWidgets widgets() {
        PreviewWidgets w;
        w.window = &window;
        w.lbl_path = path;
        w.Btn_Avplay = play;
        w.Btn_AvPause = pause;
        w.Btn_Avstop = stop;
        w.Btn_Avbackward = backward;
        w.Btn_AvForward = forward;
        w.lbl_playtime = playTime;
        w.Image_slip = barCursor;
        w.pn_slip = waveCursor;
        w.Pn_view = view;
        w.playbar = bar;
        w.Pn_length = track;
        w.MMWaveEditX = wave;
        return w;
    }
};

// A quiet mono tone: small files the player opens quickly.
bool writeTone(const QString &path, int seconds) {
    constexpr int Rate = 8000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * Rate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(3000 * ((i / 9) % 2 ? 1 : -1));
    WavFixture::Layout layout;
    layout.channels = 1;
    layout.sampleRate = Rate;
    return WavFixture::write(path, WavFixture::wav(layout, WavFixture::pcm16(samples)));
}

} // namespace

class TestPreviewPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_song;  // 100 s
    QString m_short; // 3 s

    struct Rig {
        PreviewControls c;
        FakeSelection selection;
        PreviewPlayer player{c.widgets()};
        Rig(const QString &path, int total, int start, int end) {
            c.path->setText(path);
            selection.seg.TotalSec = total;
            selection.seg.StartSec = start;
            selection.seg.EndSec = end;
            player.attachSelection(&selection);
            player.initPlayer();
        }
        void seek(int second) const { VideoPlayer_Seek(player.PlayerHandle(), second, 0); }
    };

    static void expectIdle(const Rig &r);
    static void expectPlaying(const Rig &r);

  private Q_SLOTS:
    void initTestCase();
    void init();
    void playTickPauseResumeStop();
    void theSegmentsLastSecondIsPlayed();
    void aPausedPreviewEndsWhenTheEndMovesBeforeIt();
    void aBeginDragKeepsThePreviewPastTheEnd();
    void theEndOfTheFileEndsThePreview();
    void playAfterAnEndOpensTheFileAgain();
    void playPressedTwiceAndStopAtOnce();
    void threeSecondSkipsStayInsideTheSegment();
    void aSourceThatCannotBePlayedLeavesThePreviewIdle_data();
    void aSourceThatCannotBePlayedLeavesThePreviewIdle();
    void stateWaitsGiveUpWithoutFreezing();
};

void TestPreviewPlayer::initTestCase() {
    QVERIFY(m_media.isValid());
    QCOMPARE(qgetenv("QUAVIX_PLAYER_SILENT"), QByteArray("1"));
    m_song = m_media.filePath("song.wav");
    m_short = m_media.filePath("short.wav");
    QVERIFY(writeTone(m_song, 100));
    QVERIFY(writeTone(m_short, 3));
}

void TestPreviewPlayer::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    (void)dialogs::takeMessages();
}

void TestPreviewPlayer::expectIdle(const Rig &r) {
    QVERIFY(!r.c.play->isHidden());
    QVERIFY(r.c.pause->isHidden());
    QVERIFY(!r.c.stop->isEnabled());
    QVERIFY(!r.c.backward->isEnabled());
    QVERIFY(!r.c.forward->isEnabled());
    QVERIFY(!r.player.playTimer()->isActive());
    QVERIFY(r.c.barCursor->isHidden());
    QVERIFY(r.c.waveCursor->isHidden());
    QCOMPARE(r.c.playTime->text(), QString("00:00:00"));
    QCOMPARE(r.player.PlayerHandle(), 0);
    QVERIFY(!r.player.isActive());
    QCOMPARE(VideoPlayer_QueryState(), 0);
}

void TestPreviewPlayer::expectPlaying(const Rig &r) {
    QVERIFY(r.c.play->isHidden());
    QVERIFY(!r.c.pause->isHidden());
    QVERIFY(r.c.stop->isEnabled());
    QVERIFY(r.c.backward->isEnabled() && r.c.forward->isEnabled());
    QVERIFY(r.player.playTimer()->isActive());
    QVERIFY(!r.c.barCursor->isHidden());
    QVERIFY(!r.c.waveCursor->isHidden());
    QVERIFY(r.player.PlayerHandle() != 0);
    QVERIFY(r.player.isActive());
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PLAYING);
}

void TestPreviewPlayer::playTickPauseResumeStop() {
    Rig r(m_song, 100, 0, 40);
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QCOMPARE(r.c.barCursor->x(), 204);
    QCOMPARE(r.c.waveCursor->x(), 2);

    // The cursor marks the end of the second being played: a second ahead at the start.
    r.player.play_TimerTimer();
    QCOMPARE(r.player.PlaySec(), 0);
    QCOMPARE(r.c.barCursor->x(), 208);
    QCOMPARE(r.c.playTime->text(), QString("00:00:00"));
    r.seek(10);
    r.player.play_TimerTimer();
    QCOMPARE(r.c.barCursor->x(), 250);
    QCOMPARE(r.c.waveCursor->x(), 48); // the same window column: 202 + 48
    QCOMPARE(r.c.playTime->text(), QString("00:00:10"));

    // A pause keeps the preview and its timer; Play resumes the same file.
    const int handle = r.player.PlayerHandle();
    r.player.Btn_AvPauseClick();
    QVERIFY(!r.c.play->isHidden() && r.c.pause->isHidden());
    QCOMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_PAUSED);
    QVERIFY(r.player.isActive());
    QVERIFY(r.player.playTimer()->isActive());
    r.player.play_TimerTimer();
    QCOMPARE(r.c.playTime->text(), QString("00:00:10"));
    r.player.Btn_AvplayClick();
    QCOMPARE(r.player.PlayerHandle(), handle);
    expectPlaying(r);

    r.player.Btn_AvstopClick();
    expectIdle(r);
    QCOMPARE(r.c.barCursor->x(), 204);
    QCOMPARE(r.player.PlaySec(), 10); // kept after the end
}

void TestPreviewPlayer::theSegmentsLastSecondIsPlayed() {
    Rig r(m_song, 100, 10, 20);
    r.player.Btn_AvplayClick();
    r.seek(20);
    r.player.play_TimerTimer();
    expectPlaying(r);
    r.seek(21);
    r.player.play_TimerTimer();
    expectIdle(r);
    QCOMPARE(r.c.waveCursor->x(), 2);
}

void TestPreviewPlayer::aPausedPreviewEndsWhenTheEndMovesBeforeIt() {
    Rig r(m_song, 100, 0, 40);
    r.player.Btn_AvplayClick();
    r.seek(30);
    r.player.Btn_AvPauseClick();
    r.selection.seg.EndSec = 25;
    r.player.play_TimerTimer();
    expectIdle(r);
}

void TestPreviewPlayer::aBeginDragKeepsThePreviewPastTheEnd() {
    Rig r(m_short, 3, 0, 1);
    r.player.Btn_AvplayClick();
    r.selection.beginDragging = true;
    r.seek(2);
    r.player.play_TimerTimer();
    expectPlaying(r);
    QCOMPARE(r.c.playTime->text(), QString("00:00:02"));
    // The end of the file still ends it.
    r.seek(3);
    QTRY_COMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_STOPPED);
    r.player.play_TimerTimer();
    expectIdle(r);
}

void TestPreviewPlayer::theEndOfTheFileEndsThePreview() {
    // With the end at the end of the file no tick may read a later second.
    Rig r(m_short, 3, 0, 3);
    r.player.Btn_AvplayClick();
    r.seek(3);
    QTRY_COMPARE(VideoPlayer_QueryState(), VIDEOPLAYER_STOPPED);
    r.player.play_TimerTimer();
    expectIdle(r);
}

void TestPreviewPlayer::playAfterAnEndOpensTheFileAgain() {
    Rig r(m_song, 100, 5, 6);
    r.player.Btn_AvplayClick();
    r.seek(7);
    r.player.play_TimerTimer();
    expectIdle(r);
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QCOMPARE(VideoPlayer_GetCurrentTime(r.player.PlayerHandle()), 5);
    r.player.Btn_AvstopClick();
}

void TestPreviewPlayer::playPressedTwiceAndStopAtOnce() {
    Rig r(m_song, 100, 30, 70);
    r.player.Btn_AvplayClick();
    const int handle = r.player.PlayerHandle();
    r.seek(33);
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QCOMPARE(r.player.PlayerHandle(), handle);
    QCOMPARE(VideoPlayer_GetCurrentTime(handle), 33); // not started over
    r.player.Btn_AvstopClick();
    expectIdle(r);
    // Stop right after Play, before the sound has started.
    r.player.Btn_AvplayClick();
    r.player.Btn_AvstopClick();
    expectIdle(r);
    // A stop with nothing playing changes nothing.
    r.player.Btn_AvstopClick();
    expectIdle(r);
}

void TestPreviewPlayer::threeSecondSkipsStayInsideTheSegment() {
    Rig r(m_song, 100, 10, 40);
    r.player.Btn_AvplayClick();
    const int handle = r.player.PlayerHandle();
    auto tickAt = [&](int second) {
        r.seek(second);
        r.player.play_TimerTimer();
    };

    tickAt(13);
    r.player.Btn_AvbackwardClick();
    QCOMPARE(VideoPlayer_GetCurrentTime(handle), 13);
    tickAt(14);
    r.player.Btn_AvbackwardClick();
    QCOMPARE(VideoPlayer_GetCurrentTime(handle), 11);
    QCOMPARE(r.c.playTime->text(), QString("00:00:11"));

    tickAt(37);
    r.player.Btn_AvForwardClick();
    QCOMPARE(VideoPlayer_GetCurrentTime(handle), 37);
    tickAt(36);
    r.player.Btn_AvForwardClick();
    QCOMPARE(VideoPlayer_GetCurrentTime(handle), 39);

    // Only while playing.
    tickAt(20);
    r.player.Btn_AvPauseClick();
    r.player.Btn_AvbackwardClick();
    r.player.Btn_AvForwardClick();
    QCOMPARE(VideoPlayer_GetCurrentTime(handle), 20);
    r.player.Btn_AvstopClick();
    expectIdle(r);
}

void TestPreviewPlayer::aSourceThatCannotBePlayedLeavesThePreviewIdle_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: the file is gone
    QTest::newRow("deleted since it was added") << QByteArray();
    QTest::newRow("replaced by a file that is not media") << QByteArray("just some text\n");
}

void TestPreviewPlayer::aSourceThatCannotBePlayedLeavesThePreviewIdle() {
    QFETCH(QByteArray, contents);
    const QString path = m_media.filePath("gone.mp3");
    QFile::remove(path);
    if (!contents.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    Rig r(path, 100, 0, 40);
    dialogs::queueMessageAnswer(QMessageBox::Ok);
    r.player.Btn_AvplayClick();

    expectIdle(r);
    QVERIFY(r.c.play->isEnabled());
    const QList<dialogs::MessageRecord> shown = dialogs::takeMessages();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith(u'"' + path + u'"'));
    QVERIFY(shown[0].text.size() > path.size() + 10);
    // The timer never ticks against a closed handle; a later tick changes nothing.
    r.player.play_TimerTimer();
    expectIdle(r);
}

void TestPreviewPlayer::stateWaitsGiveUpWithoutFreezing() {
    // A player that never reaches the state: the wait ends, and timers ran meanwhile.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QVERIFY(!waitForPlayerState([] { return VIDEOPLAYER_PAUSED; },
                                [](int s) { return s == VIDEOPLAYER_STOPPED; }, 50));
    QVERIFY(timerRan);

    // One that gets there later: the wait ends then.
    int state = VIDEOPLAYER_PLAYING;
    QTimer::singleShot(20, [&] { state = VIDEOPLAYER_STOPPED; });
    QVERIFY(waitForPlayerState([&] { return state; }, [](int s) { return s == VIDEOPLAYER_STOPPED; }, 10000));
}

QUAVIX_SOUND_TEST_MAIN(TestPreviewPlayer)
#include "test_preview_player.moc"
