// The preview player on plain widgets laid out as in the window, with a session and the player on its
// silent clock, and the play timer's tick called directly: play, pause, resume and stop, the play
// cursor, the end of a preview at the segment's end, how a changed segment moves a running preview,
// the three-second skips, a source that cannot be played, no sound output, and the bounded waits.
#include "common/lang_text.h"
#include "preview/player_state_wait.h"
#include "preview/preview_player.h"
#include "session/session.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "sound_test_main.h"
#include "wav_fixture.h"
#include "widgets/dialogs.h"

#include "AVPlayer.h"
#include "player_testing.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace quavix;

namespace {

// The preview's controls at their places in the window, in their start-up states.
struct PreviewControls {
    QWidget window;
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
        play->setClickable(true);
        pause->hide();
        for (TRdVclImageButtonColor *b : {stop, backward, forward})
            b->setClickable(false);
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

template <typename T> QList<T> reasonsOf(const QSignalSpy &spy) {
    QList<T> values;
    for (const QList<QVariant> &signal : spy)
        values << signal[0].value<T>();
    return values;
}

QList<PreviewPlayer::State> reasonsOf(const QSignalSpy &spy) {
    return reasonsOf<PreviewPlayer::State>(spy);
}

} // namespace

Q_DECLARE_METATYPE(Session::Change)

class TestPreviewPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_song;  // 100 s
    QString m_short; // 3 s

    struct Rig {
        PreviewControls c;
        Session session;
        PreviewPlayer player{c.widgets(), session};
        QSignalSpy states{&player, &PreviewPlayer::stateChanged};
        Rig(const QString &path, int total, int start, int end) {
            session.setSource(path, MediaInfoRecord{}, total);
            (void)session.setSegment(start, end, Session::Change::BarReleased);
            player.initPlayer();
        }
        void seek(int second) const { VideoPlayer_Seek(player.PlayerHandle(), second, 0); }
        // Lets the silent clock run until the player has stopped by itself.
        bool playedToTheEnd() const {
            return QTest::qWaitFor([] { return VideoPlayer_QueryState() == VIDEOPLAYER_STOPPED; }, 5000);
        }
    };

    static void expectIdle(const Rig &r);
    static void expectPlaying(const Rig &r);

  private Q_SLOTS:
    void initTestCase();
    void init();
    void playTickPauseResumeStop();
    void thePreviewEndsAtTheSegmentsEnd();
    void aPausedPreviewEndsWhenTheEndMovesBeforeIt();
    void aHeldHandleLeavesThePreviewUntilItIsLetGo();
    void theEndOfTheFileEndsThePreview();
    void playAfterAnEndOpensTheFileAgain();
    void aChangedSegmentMovesARunningPreview_data();
    void aChangedSegmentMovesARunningPreview();
    void playPressedTwiceAndStopAtOnce();
    void threeSecondSkipsStayInsideTheSegment();
    void aSourceThatCannotBePlayedLeavesThePreviewIdle_data();
    void aSourceThatCannotBePlayedLeavesThePreviewIdle();
    void stateWaitsGiveUpWithoutFreezing();
    void thePlayerGetsTheGainToTheChosenLevel();
    // Last: it points the sound output at a server that is not there.
    void noSoundOutputIsToldOnce();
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
    QVERIFY(!r.c.stop->isClickable());
    QVERIFY(!r.c.backward->isClickable());
    QVERIFY(!r.c.forward->isClickable());
    QVERIFY(!r.player.playTimer()->isActive());
    QVERIFY(r.c.barCursor->isHidden());
    QVERIFY(r.c.waveCursor->isHidden());
    QCOMPARE(r.c.playTime->text(), QString("00:00:00"));
    QCOMPARE(r.player.PlayerHandle(), 0);
    QVERIFY(!r.player.isActive());
    QCOMPARE(r.player.state(), PreviewPlayer::State::Idle);
    QCOMPARE(VideoPlayer_QueryState(), 0);
}

void TestPreviewPlayer::expectPlaying(const Rig &r) {
    QVERIFY(r.c.play->isHidden());
    QVERIFY(!r.c.pause->isHidden());
    QVERIFY(r.c.stop->isClickable());
    QVERIFY(r.c.backward->isClickable() && r.c.forward->isClickable());
    QVERIFY(r.player.playTimer()->isActive());
    QVERIFY(!r.c.barCursor->isHidden());
    QVERIFY(!r.c.waveCursor->isHidden());
    QVERIFY(r.player.PlayerHandle() != 0);
    QVERIFY(r.player.isActive());
    QCOMPARE(r.player.state(), PreviewPlayer::State::Playing);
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

void TestPreviewPlayer::thePreviewEndsAtTheSegmentsEnd() {
    // The player ends after the segment's last sample; the tick only finds that it has.
    Rig r(m_song, 100, 10, 20);
    r.player.Btn_AvplayClick();
    r.seek(19);
    r.player.play_TimerTimer();
    expectPlaying(r);
    QCOMPARE(r.c.playTime->text(), QString("00:00:19"));
    QVERIFY(r.playedToTheEnd());
    QCOMPARE(VideoPlayer_GetCurrentTime(r.player.PlayerHandle()), 20);
    r.player.play_TimerTimer();
    expectIdle(r);
    QCOMPARE(r.c.waveCursor->x(), 2);
    // Nothing of what follows the segment is reached by a seek either.
    r.player.Btn_AvplayClick();
    r.seek(25);
    QVERIFY(r.playedToTheEnd());
    r.player.play_TimerTimer();
    expectIdle(r);
}

void TestPreviewPlayer::aPausedPreviewEndsWhenTheEndMovesBeforeIt() {
    Rig r(m_song, 100, 0, 40);
    r.player.Btn_AvplayClick();
    r.seek(30);
    r.player.Btn_AvPauseClick();
    QCOMPARE(r.player.state(), PreviewPlayer::State::Paused);
    (void)r.session.setSegment(0, 25, Session::Change::EndEarlier);
    QVERIFY(r.playedToTheEnd());
    r.player.play_TimerTimer();
    expectIdle(r);
}

void TestPreviewPlayer::aHeldHandleLeavesThePreviewUntilItIsLetGo() {
    Rig r(m_short, 3, 0, 3);
    r.player.Btn_AvplayClick();
    (void)r.session.setSegment(0, 1, Session::Change::EndDragged);
    r.seek(2);
    r.player.play_TimerTimer();
    expectPlaying(r);
    QCOMPARE(r.c.playTime->text(), QString("00:00:02"));
    // Let go, the new end lies behind the position: the preview ends there.
    (void)r.session.setSegment(0, 1, Session::Change::EndReleased);
    QVERIFY(r.playedToTheEnd());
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
    QVERIFY(r.playedToTheEnd());
    r.player.play_TimerTimer();
    expectIdle(r);
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QCOMPARE(VideoPlayer_GetCurrentTime(r.player.PlayerHandle()), 5);
    r.player.Btn_AvstopClick();
    QCOMPARE(reasonsOf(r.states),
             (QList<PreviewPlayer::State>{PreviewPlayer::State::Playing, PreviewPlayer::State::Idle,
                                          PreviewPlayer::State::Playing, PreviewPlayer::State::Idle}));
}

void TestPreviewPlayer::aChangedSegmentMovesARunningPreview_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<Session::Change>("why");
    QTest::addColumn<int>("position"); // where the preview plays afterwards
    QTest::addColumn<QString>("playText");
    using C = Session::Change;
    // A preview of 10 .. 50 playing at second 30.
    QTest::newRow("start step: to the new start") << 11 << 50 << C::StartLater << 11 << "00:00:30";
    QTest::newRow("start step at its bound: back to the start")
        << 10 << 50 << C::StartEarlier << 10 << "00:00:30";
    QTest::newRow("bar let go: to the start") << 10 << 50 << C::BarReleased << 10 << "00:00:30";
    QTest::newRow("bar held: nothing yet") << 12 << 52 << C::BarDragged << 30 << "00:00:30";
    QTest::newRow("start handle let go where it was: nothing")
        << 10 << 50 << C::StartReleased << 30 << "00:00:30";
    QTest::newRow("end handle let go with the start pushed: to it")
        << 14 << 54 << C::EndReleased << 14 << "00:00:30";
    QTest::newRow("end step below the cap: plays on") << 10 << 46 << C::EndLater << 30 << "00:00:30";
    QTest::newRow("end step moving the window: to its start, shown")
        << 11 << 51 << C::EndLater << 11 << "00:00:11";
    QTest::newRow("end step earlier: plays on") << 10 << 49 << C::EndEarlier << 30 << "00:00:30";
    QTest::newRow("typed start: to it") << 20 << 50 << C::StartTyped << 20 << "00:00:30";
    QTest::newRow("typed end taking the start along: to it") << 15 << 55 << C::EndTyped << 15 << "00:00:30";
    QTest::newRow("typed end alone: plays on") << 10 << 45 << C::EndTyped << 30 << "00:00:30";
}

void TestPreviewPlayer::aChangedSegmentMovesARunningPreview() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(Session::Change, why);
    QFETCH(int, position);
    Rig r(m_song, 100, 10, 50);
    r.player.Btn_AvplayClick();
    r.seek(30);
    r.player.play_TimerTimer();
    (void)r.session.setSegment(start, end, why);
    expectPlaying(r);
    QCOMPARE(VideoPlayer_GetCurrentTime(r.player.PlayerHandle()), position);
    QTEST(r.c.playTime->text(), "playText");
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
    QVERIFY(r.c.play->isClickable());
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

void TestPreviewPlayer::thePlayerGetsTheGainToTheChosenLevel() {
    // A level chosen or a loudness measured before Play, during the preview, and "as recorded" again:
    // the player always plays at the gain that brings the measured segment to the chosen level.
    Rig r(m_song, 100, 0, 40);
    // The gain the player was told, or AsRecorded for every sample as decoded.
    constexpr double AsRecorded = -1000.0;
    auto told = [] {
        player::testing::waitForPlayer();
        double gain = 0;
        return player::testing::playingLevel(&gain) ? gain : AsRecorded;
    };
    r.session.setTargetLoudness(-10.0);
    r.session.setMeasuredLoudness(-23.5);
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QCOMPARE(told(), 13.5);
    r.session.setTargetLoudness(-14.0);
    QCOMPARE(told(), 9.5);
    // A louder segment measured during the preview lowers the gain.
    r.session.setMeasuredLoudness(-8.0);
    QCOMPARE(told(), -6.0);
    // Near silence is raised by no more than the ringtone may be.
    r.session.setMeasuredLoudness(-70.0);
    QCOMPARE(told(), Session::MaxLevelGainDb);
    r.session.setTargetLoudness(std::nullopt);
    QCOMPARE(told(), AsRecorded);
    r.player.Btn_AvstopClick();
}

void TestPreviewPlayer::noSoundOutputIsToldOnce() {
    // No sound server: the player plays on its silent clock, and Play says so, once.
    qunsetenv("QUAVIX_PLAYER_SILENT");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_media.filePath("no-server")));
    // A language file without the text: the program has its own.
    setLangFile(QStringLiteral("no-such-language-file.txt"));
    Rig r(m_song, 100, 0, 40);
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QCOMPARE(VideoPlayer_GetSoundOutput(r.player.PlayerHandle()), VIDEOPLAYER_OUTPUT_NONE);
    QList<dialogs::MessageRecord> shown = dialogs::takeMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Information);
    QVERIFY(shown[0].text.contains(QStringLiteral("sound output")));
    // The silent clock runs: the position moves on.
    QTRY_VERIFY_WITH_TIMEOUT(VideoPlayer_GetCurrentTime(r.player.PlayerHandle()) >= 1, 5000);
    r.player.Btn_AvstopClick();
    r.player.Btn_AvplayClick();
    expectPlaying(r);
    QVERIFY(dialogs::takeMessages().isEmpty());
    r.player.Btn_AvstopClick();
    setLangFile(QString());
}

QUAVIX_SOUND_TEST_MAIN(TestPreviewPlayer)
#include "test_preview_player.moc"
