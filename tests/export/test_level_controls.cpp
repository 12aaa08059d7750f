// The level choice under the output box and the segment's measured loudness beside its length: the
// choice goes to the session and from there to the box and the settings; the readout shows what the
// conversion library measures for the settled segment, fades included.
#include "common/ini_file.h"
#include "common/level_choice.h"
#include "common/paths.h"
#include "conversion/conversion_job.h"
#include "export/level_controls.h"
#include "session/session.h"
#include "skin/rdvclchoicebox.h"
#include "test_home.h"
#include "wav_fixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace quavix;

namespace {

// A 440 Hz tone at 0.05 of full scale for its first 10 s and at 0.5 after.
bool writeSong(const QString &path) {
    constexpr int Rate = 48000;
    // 20 s at 48000 frames and two channels make 1,920,000 samples, left and right interleaved.
    std::vector<std::int16_t> samples(std::size_t{20} * Rate * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = double(i) / Rate;
        const double level = t < 10 ? 0.05 : 0.5;
        // The loud part peaks at 0.5 * 32767, about 16384, well inside 16 bits. The tenfold step
        // in amplitude is 20 dB, so the two parts cannot be mistaken for each other by their
        // loudness.
        const auto v = std::int16_t(std::lround(level * 32767 * std::sin(2 * M_PI * 440.0 * t)));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    WavFixture::Layout layout;
    layout.channels = 2;
    layout.sampleRate = Rate;
    return WavFixture::write(path, WavFixture::wav(layout, WavFixture::pcm16(samples)));
}

// Members are built from top to bottom and destroyed in reverse: controls comes last because it is
// given the widgets and the session, and so it also goes first. The window owns the box and both
// labels as their parent.
struct Rig {
    QWidget window;
    TRdVclChoiceBox *box = new TRdVclChoiceBox(&window);
    QLabel *caption = new QLabel(&window);
    QLabel *readout = new QLabel(&window);
    Session session;
    LevelControls controls{LevelWidgets{box, caption, readout}, session};
};

// Reads the settings file afresh at each call, so it sees what was really written; the result is
// an empty string where no level is stored.
QString storedLevel() {
    return IniFile::load(settingsFilePath())
        .value(QStringLiteral("path"), QStringLiteral("level"), QString());
}

// What the conversion library measures for start .. end seconds of path with these fades.
std::optional<double> measured(const QString &path, int start, int end, std::int64_t fadeIn = 0,
                               std::int64_t fadeOut = 0) {
    // A job of its own, apart from the controls under test, gives the expected value by the same
    // library.
    ConversionJob job;
    if (!job.setInput(path))
        return std::nullopt;
    // Seconds become sample positions at Segment::Rate, the unit the fades are already in.
    job.prepareRingtoneSamples(QString(), std::int64_t{start} * Segment::Rate,
                               std::int64_t{end} * Segment::Rate);
    job.setFades(fadeIn, fadeOut);
    const auto loudness = job.measureLoudness();
    // A failed measurement becomes an empty optional, the same result as for a source that cannot
    // be opened.
    return loudness ? std::optional<double>(loudness->lufs) : std::nullopt;
}

} // namespace

class TestLevelControls : public QObject {
    Q_OBJECT
    TestHome m_home;
    QTemporaryDir m_media;
    QString m_song;

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_media.isValid());
        m_song = m_media.filePath(QStringLiteral("song.wav"));
        QVERIFY(writeSong(m_song));
    }
    // Each test and each data row starts without a stored level, which is why the box can be
    // expected at index 0.
    void init() { QFile::remove(settingsFilePath()); }

    // The target is what the session should hold after the keys, and stored is the word expected
    // in the settings file.
    void theKeyboardChoosesTheLevel_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<std::optional<double>>("target");
        QTest::addColumn<QString>("stored");
        QTest::newRow("down once") << QList<int>{Qt::Key_Down} << std::optional<double>(RingReadyLufs)
                                   << "ring-ready";
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down}
                                    << std::optional<double>(LoudLufs) << "loud";
        // End goes to the last entry, and Down from there stays on it instead of wrapping round to
        // the first.
        QTest::newRow("past the last")
            << QList<int>{Qt::Key_End, Qt::Key_Down} << std::optional<double>(LoudLufs) << "loud";
        // Returning to the first entry clears the target, yet the choice is still written as a
        // word: a missing entry would read back as an empty string.
        QTest::newRow("back up") << QList<int>{Qt::Key_Down, Qt::Key_Up} << std::optional<double>()
                                 << "as-recorded";
    }
    void theKeyboardChoosesTheLevel() {
        QFETCH(QList<int>, keys);
        QFETCH(std::optional<double>, target);
        QFETCH(QString, stored);
        Rig r;
        QCOMPARE(r.box->currentIndex(), 0);
        QCOMPARE(r.box->items().size(), 3);
        // The keys are sent straight to the box, so that Tab can reach it is checked separately.
        QVERIFY(r.box->focusPolicy() & Qt::TabFocus);
        for (int key : keys)
            QTest::keyClick(r.box, Qt::Key(key));
        QCOMPARE(r.session.targetLoudness(), target);
        QCOMPARE(storedLevel(), stored);
        // Ties the two forms together: the choice derived from the session's target must be the
        // one loaded from the settings.
        QCOMPARE(levelChoiceOf(target), loadLevelChoice());
    }

    void theBoxFollowsTheSession() {
        // The remembered level survives the controls' start, before the window loads it.
        QVERIFY(saveLevelChoice(LevelChoice::Loud));
        Rig r;
        QCOMPARE(storedLevel(), QStringLiteral("loud"));
        // The level is set on the session directly, as the box's own pick is not involved; the box
        // has to follow to index 1.
        r.session.setTargetLoudness(RingReadyLufs);
        QCOMPARE(r.box->currentIndex(), 1);
        QSignalSpy picked(r.box, &TRdVclChoiceBox::activated);
        r.session.setTargetLoudness(LoudLufs);
        QCOMPARE(r.box->currentIndex(), 2);
        QCOMPARE(storedLevel(), QStringLiteral("loud"));
        r.session.setTargetLoudness(std::nullopt);
        QCOMPARE(r.box->currentIndex(), 0);
        // Only the user's pick is told.
        QCOMPARE(picked.count(), 0);
    }

    // Start and end are whole seconds of the song, whose level rises at 10 s; fadeIn is in
    // samples.
    void theReadoutShowsTheSettledSegmentsLoudness_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<std::int64_t>("fadeIn");
        QTest::newRow("quiet part") << 1 << 9 << std::int64_t{0};
        QTest::newRow("loud part") << 11 << 19 << std::int64_t{0};
        // The fade of 4 s covers seconds 8 to 12, so it runs through the last two quiet seconds
        // and the first two loud ones, and the value depends on the fade being applied.
        QTest::newRow("across, faded in over the loud part") << 8 << 14 << std::int64_t{4 * Segment::Rate};
    }
    void theReadoutShowsTheSettledSegmentsLoudness() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(std::int64_t, fadeIn);
        Rig r;
        QCOMPARE(r.readout->text(), QString());
        QSignalSpy finished(&r.controls, &LevelControls::measureFinished);
        // A new source starts a measurement by itself. It is waited for and cleared from the spy,
        // so that the next signal belongs to the segment set below.
        r.session.setSource(m_song, MediaInfoRecord{}, 20);
        QVERIFY(finished.wait(10000));
        finished.clear();
        r.session.setFades(fadeIn, 0);
        (void)r.session.setSegment(start, end, Session::Change::BarReleased);
        // The result is delivered through the event loop, so right after the release the
        // measurement is still running and the readout shows the dash in place of the earlier
        // value.
        QVERIFY(r.controls.isMeasuring());
        QCOMPARE(r.readout->text(), QStringLiteral("–"));
        QVERIFY(finished.wait(10000));
        // The fades are read back from the session, so the expected value uses those in effect
        // there.
        const std::optional<double> expected = measured(m_song, start, end, r.session.segment().fadeInSamples,
                                                        r.session.segment().fadeOutSamples);
        QVERIFY(expected);
        QVERIFY(r.session.measuredLoudness());
        QCOMPARE(*r.session.measuredLoudness(), *expected);
        QCOMPARE(r.readout->text(), LevelControls::loudnessText(*expected));
    }

    void aDragWaitsAndANewMeasureSupersedesTheOld() {
        Rig r;
        QSignalSpy finished(&r.controls, &LevelControls::measureFinished);
        r.session.setSource(m_song, MediaInfoRecord{}, 20);
        QVERIFY(finished.wait(10000));
        finished.clear();
        // Kept to show at the end that the value was replaced.
        const std::optional<double> before = r.session.measuredLoudness();
        // A handle still held measures nothing.
        (void)r.session.setSegment(11, 19, Session::Change::StartDragged);
        QVERIFY(!r.controls.isMeasuring());
        // Two settles at once: only the last one's value arrives.
        (void)r.session.setSegment(1, 9, Session::Change::StartReleased);
        (void)r.session.setSegment(11, 19, Session::Change::StartReleased);
        QVERIFY(finished.wait(10000));
        // The extra wait gives a superseded measurement time to report; a late signal from it
        // would raise the count to 2.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        // Seconds 1 to 9 are quiet and 11 to 19 loud, so the value itself tells which of the two
        // settles it came from.
        QCOMPARE(r.session.measuredLoudness(), measured(m_song, 11, 19));
        QVERIFY(r.session.measuredLoudness() != before);
    }

    // Values are rounded to the nearest whole number, so -9.6 gives 10 and -21.4 gives 21. The
    // text uses the true minus sign, not a hyphen, and negative infinity, the loudness of silence,
    // gets the infinity sign.
    void loudnessText_data() {
        QTest::addColumn<double>("lufs");
        QTest::addColumn<QString>("text");
        QTest::newRow("quiet") << -21.4 << QStringLiteral("−21 LUFS");
        QTest::newRow("rounds") << -9.6 << QStringLiteral("−10 LUFS");
        QTest::newRow("silence") << -HUGE_VAL << QStringLiteral("−∞ LUFS");
    }
    void loudnessText() {
        QFETCH(double, lufs);
        QTEST(LevelControls::loudnessText(lufs), "text");
    }
};

// The widgets need the full application object that this macro creates.
QTEST_MAIN(TestLevelControls)
#include "test_level_controls.moc"
