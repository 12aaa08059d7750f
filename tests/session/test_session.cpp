// The session alone: what a new source does to the segment, how the setters keep a segment within
// the source, at least a second long and within the 40-second cap, ending at the source's true end
// when it reaches it, the reason every change carries, and the output path.
#include "session/session.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quavix;

// Lets the enum travel in a QVariant, which both the data columns and the recorded signal
// arguments rely on. It has to stand at global scope, ahead of the first use of the type as a
// column.
Q_DECLARE_METATYPE(Session::Change)

namespace {

using Change = Session::Change;

// Gives the session a source of the wanted length and hands the same session back. This emits the
// session's signals, so the tests that count signals create their spies after calling it, unless
// the load itself is what they observe.
Session &loaded(Session &session, double seconds) {
    session.setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, seconds);
    return session;
}

} // namespace

// Every test builds its own Session, so no state passes from one row to the next. Expected
// positions are in samples at 48000 per second wherever a fraction of a second matters, because
// startSec() and endSec() drop it.
class TestSession : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void aNewSourceBringsItsDefaultSegment_data();
    void aNewSourceBringsItsDefaultSegment();
    void setSegmentKeepsTheRules_data();
    void setSegmentKeepsTheRules();
    void theTrueEndIsKept_data();
    void theTrueEndIsKept();
    void samplesBetweenSecondsKeepTheRules_data();
    void samplesBetweenSecondsKeepTheRules();
    void partsOfASecondAreKept();
    void beforeAnySourceTheSegmentStaysEmpty();
    void setFadesKeepsTheRules_data();
    void setFadesKeepsTheRules();
    void fadesFollowTheSegment();
    void levelIsToldOnce();
    void theOutputPathSaysWhenItChanges();
    void aShorterTargetMovesTheEnd_data();
    void aShorterTargetMovesTheEnd();
    void everyChangeHoldsTheTargetsLimit_data();
    void everyChangeHoldsTheTargetsLimit();
};

void TestSession::aNewSourceBringsItsDefaultSegment_data() {
    QTest::addColumn<double>("decoded");
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<qint64>("endSample");
    // The duration is cut to 12 whole seconds, but the segment's end keeps the fraction: 12.27 *
    // 48000 = 588960 samples.
    QTest::newRow("12.27 s counts as 12, whole to its true end") << 12.27 << 12 << 12 << 588960LL;
    // 40.9 s is longer than the cap even though it counts as 40, so the end is 40 * 48000 =
    // 1920000 and not the source's last sample.
    QTest::newRow("40.9 s counts as 40, the first 40 s") << 40.9 << 40 << 40 << 1920000LL;
    QTest::newRow("100 s: the first 40") << 100.0 << 100 << 40 << 1920000LL;
    // The whole-second count has a floor of 1, while the segment keeps its real 0.4 * 48000 =
    // 19200 samples. Its endSec() is then 0, and this is the one case here where a segment is
    // shorter than the one-second minimum.
    QTest::newRow("under a second counts as one, taken whole") << 0.4 << 1 << 0 << 19200LL;
}

void TestSession::aNewSourceBringsItsDefaultSegment() {
    QFETCH(double, decoded);
    QFETCH(int, totalSec);
    QFETCH(int, endSec);
    QFETCH(qint64, endSample);
    Session session;
    // The first source and a segment away from 0 leave old state behind, so the checks below prove
    // that the next source replaces it. The spies come afterwards and count only that second load.
    loaded(session, 300);
    (void)session.setSegment(100, 130, Change::BarReleased);
    QSignalSpy sources(&session, &Session::sourceChanged);
    QSignalSpy segments(&session, &Session::segmentChanged);

    MediaInfoRecord probe;
    // A value other than the default shows that the probe record passed in is the one the session
    // keeps.
    probe.IsPlainWav = -1;
    session.setSource(QStringLiteral("/music/other.wav"), probe, decoded);

    QCOMPARE(session.source().path, QString("/music/other.wav"));
    QCOMPARE(session.source().probe.IsPlainWav, -1);
    QCOMPARE(session.source().decodedSeconds, decoded);
    QCOMPARE(session.source().totalSec, totalSec);
    QCOMPARE(session.segment().startSample, 0);
    QCOMPARE(session.segment().endSec(), endSec);
    QCOMPARE(session.segment().endSample, endSample);
    QCOMPARE(sources.size(), 1);
    // Replacing 100 .. 130 with the default segment is reported once, with NewSource as the
    // reason, and not as a separate reset followed by a new segment.
    QCOMPARE(segments.size(), 1);
    QCOMPARE(segments[0][0].value<Change>(), Change::NewSource);
}

// The reason passed in decides which end gives way when the span is over the cap, and whether an
// unchanged result is still signalled. The rows cover drags, releases, single steps and typed
// times.
void TestSession::setSegmentKeepsTheRules_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("fromStart"); // the segment before
    QTest::addColumn<int>("fromEnd");
    QTest::addColumn<int>("start"); // asked for
    QTest::addColumn<int>("end");
    QTest::addColumn<Change>("why");
    QTest::addColumn<int>("startSec"); // got
    QTest::addColumn<int>("endSec");
    QTest::addColumn<bool>("signalled");

    QTest::newRow("inside the rules: taken as asked")
        << 100 << 0 << 40 << 10 << 30 << Change::StartDragged << 10 << 30 << true;
    QTest::newRow("a drag that changes nothing says nothing")
        << 100 << 0 << 40 << 0 << 40 << Change::BarDragged << 0 << 40 << false;
    QTest::newRow("a release that changes nothing is still told")
        << 100 << 0 << 40 << 0 << 40 << Change::StartReleased << 0 << 40 << true;
    QTest::newRow("a step at its bound is still told")
        << 100 << 0 << 40 << 0 << 40 << Change::StartEarlier << 0 << 40 << true;
    // 9 .. 50 is 41 s. The start is what the user moved, so it stays and the end becomes 9 + 40 =
    // 49.
    QTest::newRow("cap after the start moved: the end follows")
        << 100 << 10 << 50 << 9 << 50 << Change::StartEarlier << 9 << 49 << true;
    // 10 .. 51 is also 41 s, but here the end was moved, so it stays and the start becomes 51 - 40
    // = 11.
    QTest::newRow("cap after the end moved: the start follows")
        << 100 << 10 << 50 << 10 << 51 << Change::EndLater << 11 << 51 << true;
    QTest::newRow("cap during an end drag: the start follows")
        << 100 << 0 << 40 << 0 << 44 << Change::EndDragged << 4 << 44 << true;
    QTest::newRow("cap during a start drag: the end follows")
        << 100 << 20 << 60 << 15 << 60 << Change::StartDragged << 15 << 55 << true;
    // Each end is clamped on its own, so a bar pushed past the source shrinks from 40 s to 38 s;
    // its length is not kept.
    QTest::newRow("an end past the source stops at its end")
        << 100 << 60 << 100 << 62 << 102 << Change::BarDragged << 62 << 100 << true;
    QTest::newRow("a start before 0 stops at 0")
        << 100 << 0 << 40 << -3 << 37 << Change::BarDragged << 0 << 37 << true;
    QTest::newRow("an end before the start stops a second after it")
        << 100 << 10 << 40 << 10 << 5 << Change::EndEarlier << 10 << 11 << true;
    QTest::newRow("an end onto the start stops a second after it")
        << 100 << 10 << 11 << 10 << 10 << Change::EndEarlier << 10 << 11 << true;
    // The start is held to the last second first, 30 to 29, which leaves room for the one-second
    // minimum before the source's end.
    QTest::newRow("a start onto the end stops a second before the source's end")
        << 30 << 29 << 30 << 30 << 30 << Change::StartLater << 29 << 30 << true;
    QTest::newRow("a start past the source stops a second before its end")
        << 30 << 0 << 30 << 31 << 31 << Change::StartLater << 29 << 30 << true;
    // The cap applies to jumps of any size: 5025 - 40 = 4985, so the start leaves 0 altogether.
    QTest::newRow("a typed end past the cap: the start follows")
        << 6000 << 0 << 40 << 0 << 5025 << Change::EndTyped << 4985 << 5025 << true;
    QTest::newRow("a typed start past the cap: the end follows")
        << 6000 << 5000 << 5040 << 10 << 5040 << Change::StartTyped << 10 << 50 << true;
    QTest::newRow("a typed time that changes nothing is still told")
        << 100 << 0 << 40 << 0 << 40 << Change::StartTyped << 0 << 40 << true;
}

void TestSession::setSegmentKeepsTheRules() {
    QFETCH(int, totalSec);
    QFETCH(int, fromStart);
    QFETCH(int, fromEnd);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(Change, why);
    QFETCH(int, startSec);
    QFETCH(int, endSec);
    QFETCH(bool, signalled);
    Session session;
    loaded(session, totalSec);
    (void)session.setSegment(fromStart, fromEnd, Change::BarReleased);
    // Confirms that the starting segment was accepted as given. If the rules had altered it, the
    // comparison of old and new below would mean nothing.
    QCOMPARE(session.segment(), Segment::ofSeconds(fromStart, fromEnd));
    QSignalSpy segments(&session, &Session::segmentChanged);
    QSignalSpy sources(&session, &Session::sourceChanged);

    // The return value and the signal answer different questions: true means that the segment
    // differs from before, while a release, a step or a typed time is signalled even when the
    // result is false.
    const bool changed = session.setSegment(start, end, why);

    QCOMPARE(session.segment().startSec(), startSec);
    QCOMPARE(session.segment().endSec(), endSec);
    QCOMPARE(changed, startSec != fromStart || endSec != fromEnd);
    QCOMPARE(segments.size(), signalled ? 1 : 0);
    if (signalled)
        QCOMPARE(segments[0][0].value<Change>(), why);
    // Moving the segment must not look like a new source to listeners.
    QVERIFY(sources.isEmpty());
    QVERIFY(session.segment().lengthSamples() <= 40 * Segment::Rate);
}

// With a fractional duration, asking for the last whole second means the source's last sample. The
// rows show how this combines with the cap and the one-second minimum, which are both measured
// from that sample.
void TestSession::theTrueEndIsKept_data() {
    QTest::addColumn<double>("decoded");
    QTest::addColumn<int>("start"); // asked for
    QTest::addColumn<int>("end");
    QTest::addColumn<Change>("why");
    QTest::addColumn<qint64>("startSample"); // got
    QTest::addColumn<qint64>("endSample");

    QTest::newRow("the last whole second is the true end")
        << 12.27 << 0 << 12 << Change::EndLater << 0LL << 588960LL;
    // Only the last whole second is stretched to the true end; 11 stays 11 * 48000 = 528000.
    QTest::newRow("a second before it is a whole second")
        << 12.27 << 0 << 11 << Change::EndEarlier << 0LL << 528000LL;
    QTest::newRow("a typed end past the source is the true end")
        << 12.27 << 2 << 99 << Change::EndTyped << 96000LL << 588960LL;
    // The length is 588960 - 528000 = 60960 samples, or 1.27 s, so the segment is longer than the
    // 12 - 11 the whole seconds suggest.
    QTest::newRow("the last second's start leaves a second and its fraction")
        << 12.27 << 11 << 12 << Change::StartLater << 528000LL << 588960LL;
    // End 100 first becomes the true end, 4812960, which makes the span 40.27 s. The start was
    // moved, so it stays and the end falls back to 2880000 + 1920000 = 4800000.
    QTest::newRow("40 s from a start moved before the last second: the cap ends it")
        << 100.27 << 60 << 100 << Change::StartDragged << 2880000LL << 4800000LL;
    // A 40-second segment clamped at the true end ends at the last sample and starts 40 s before it.
    QTest::newRow("40 s pushed to the end by the bar")
        << 100.27 << 60 << 100 << Change::BarDragged << 2892960LL << 4812960LL;
    // 195.51 * 48000 = 9384480 is the end, and 9384480 - 1920000 = 7464480 is the start. The typed
    // 155 gives way by 0.51 s.
    QTest::newRow("a typed end past the source at 40 s")
        << 195.51 << 155 << 999 << Change::EndTyped << 7464480LL << 9384480LL;
    QTest::newRow("an end dragged to the end at 40 s")
        << 195.51 << 150 << 195 << Change::EndDragged << 7464480LL << 9384480LL;
    // The minimum counts back from the last sample, 588960 - 48000 = 540960, so the start falls
    // between whole seconds even though a whole second was typed.
    QTest::newRow("a start past the source stops a second before its true end")
        << 12.27 << 99 << 99 << Change::StartTyped << 540960LL << 588960LL;
    // 4812960 - 2928000 = 1884960 samples is 39.27 s, under the cap, so both the asked start and
    // the true end are kept.
    QTest::newRow("39 s before it: the true end fits the cap")
        << 100.27 << 61 << 100 << Change::EndReleased << 2928000LL << 4812960LL;
}

void TestSession::theTrueEndIsKept() {
    QFETCH(double, decoded);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(Change, why);
    QFETCH(qint64, startSample);
    QFETCH(qint64, endSample);
    Session session;
    loaded(session, decoded);
    (void)session.setSegment(start, end, why);
    QCOMPARE(session.segment().startSample, startSample);
    QCOMPARE(session.segment().endSample, endSample);
    // The track counts the true end as the last whole second.
    QCOMPARE(session.endSec(), endSample >= session.source().totalSamples ? session.source().totalSec
                                                                          : int(endSample / Segment::Rate));
}

// The command line's ends between whole seconds, under the same bounds; whole seconds in samples give
// what setSegment gives.
void TestSession::samplesBetweenSecondsKeepTheRules_data() {
    QTest::addColumn<double>("decoded");
    QTest::addColumn<qint64>("start"); // asked for, in samples
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("startSample"); // got
    QTest::addColumn<qint64>("endSample");
    constexpr qint64 R = Segment::Rate;
    // 83.5 .. 113.25 s breaks no rule and passes through without rounding to whole seconds.
    QTest::newRow("inside the source")
        << 200.0 << 83 * R + R / 2 << 113 * R + R / 4 << 83 * R + R / 2 << 113 * R + R / 4;
    QTest::newRow("past the end: the true end")
        << 12.27 << 5 * R + R / 2 << 20 * R << 5 * R + R / 2 << 588960LL;
    // 12.1 s lies past the last whole second, 12, so it is taken as the true end at 12.27 s even
    // though the source does have a sample there.
    QTest::newRow("an end inside the last second: the true end")
        << 12.27 << 2 * R << 12 * R + R / 10 << 2 * R << 588960LL;
    // 11.5 s would leave only 0.77 s before the end, so the start moves back to 11.27 s, which is
    // sample 540960.
    QTest::newRow("a start inside the last second moves back a second from the true end")
        << 12.27 << 11 * R + R / 2 << 20 * R << 588960LL - R << 588960LL;
    // The start stays at 10 s and the end moves out from 10.5 s to 11 s.
    QTest::newRow("under a second: the minimum") << 100.0 << 10 * R << 10 * R + R / 2 << 10 * R << 11 * R;
}

void TestSession::samplesBetweenSecondsKeepTheRules() {
    QFETCH(double, decoded);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, startSample);
    QFETCH(qint64, endSample);
    Session session;
    loaded(session, decoded);
    (void)session.setSegmentSamples(start, end, Change::StartTyped);
    QCOMPARE(session.segment().startSample, startSample);
    QCOMPARE(session.segment().endSample, endSample);
    if (start % Segment::Rate == 0 && end % Segment::Rate == 0) {
        Session bySeconds;
        loaded(bySeconds, decoded);
        (void)bySeconds.setSegment(int(start / Segment::Rate), int(end / Segment::Rate), Change::StartTyped);
        QCOMPARE(bySeconds.segment(), session.segment());
    }
}

void TestSession::partsOfASecondAreKept() {
    // A segment clamped at the true end of 195.51 s, then moved by a second at a time.
    Session session;
    loaded(session, 195.51);
    const qint64 trueEnd = 9384480;
    (void)session.setSegment(155, 999, Change::EndTyped);
    // The last two members are the fades, 0 here because none were set. The start is at 155.51 s,
    // which startSec() reports as 155.
    QCOMPARE(session.segment(), (Segment{trueEnd - 40 * Segment::Rate, trueEnd, 0, 0}));
    QCOMPARE(session.segment().startSec(), 155);
    QCOMPARE(session.endSec(), 195);
    // A second earlier at full length: the end follows, 40 s after the start.
    (void)session.setSegmentSamples(trueEnd - 41 * Segment::Rate, trueEnd, Change::StartEarlier);
    // The request spans 41 s with a moved start, so the end steps back by exactly one second and
    // both ends keep their 0.51 s fraction.
    QCOMPARE(session.segment(), (Segment{trueEnd - 41 * Segment::Rate, trueEnd - Segment::Rate, 0, 0}));
    // An end a part of a second short of the true end reaches it.
    (void)session.setSegmentSamples(trueEnd - 41 * Segment::Rate, trueEnd - 100, Change::EndLater);
    // The end first snaps the missing 100 samples to the true end, making 41 s. EndLater keeps
    // that end, so the start moves up by a second, back to where the first segment was.
    QCOMPARE(session.segment(), (Segment{trueEnd - 40 * Segment::Rate, trueEnd, 0, 0}));
}

void TestSession::setFadesKeepsTheRules_data() {
    // Seconds: the segment, the fades set first, then the ones asked for, and the fades got.
    QTest::addColumn<int>("lengthSec");
    QTest::addColumn<double>("firstIn");
    QTest::addColumn<double>("firstOut");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::addColumn<double>("gotIn");
    QTest::addColumn<double>("gotOut");
    QTest::newRow("inside the rules") << 40 << 0.0 << 0.0 << 2.5 << 3.0 << 2.5 << 3.0;
    // Each fade has its own limit of ten seconds, applied even though 12 + 10.5 would fit into 40
    // s.
    QTest::newRow("ten seconds at most") << 40 << 0.0 << 0.0 << 12.0 << 10.5 << 10.0 << 10.0;
    QTest::newRow("negative is none") << 40 << 1.0 << 1.0 << -1.0 << 1.0 << 0.0 << 1.0;
    // Only the fade-in differs from what was set before, so it is the one that yields: 10 - 7 = 3
    // s are left for it.
    QTest::newRow("a longer fade-in stops at the fade-out") << 10 << 0.0 << 7.0 << 5.0 << 7.0 << 3.0 << 7.0;
    // The reverse case: the fade-in of 4 s is unchanged, so the fade-out gets 10 - 4 = 6 s.
    QTest::newRow("a longer fade-out stops at the fade-in") << 10 << 4.0 << 0.0 << 4.0 << 9.0 << 4.0 << 6.0;
    // The fades may meet but not overlap; 10 + 10 fills the 20 s exactly and is allowed.
    QTest::newRow("both fill the segment") << 20 << 0.0 << 0.0 << 10.0 << 10.0 << 10.0 << 10.0;
    // Both fades are new here and add up to 1.4 s. The fade-in keeps its 0.7 s and the fade-out
    // takes the remaining 0.3 s.
    QTest::newRow("a one-second segment") << 1 << 0.0 << 0.0 << 0.7 << 0.7 << 0.7 << 0.3;
}

void TestSession::setFadesKeepsTheRules() {
    QFETCH(int, lengthSec);
    QFETCH(double, firstIn);
    QFETCH(double, firstOut);
    QFETCH(double, in);
    QFETCH(double, out);
    QFETCH(double, gotIn);
    QFETCH(double, gotOut);
    // Rounds instead of truncating, because a product such as 0.7 * 48000 may come out just below
    // the whole number in floating point.
    const auto samples = [](double sec) { return std::llround(sec * Segment::Rate); };
    Session session;
    loaded(session, 100);
    (void)session.setSegment(10, 10 + lengthSec, Change::BarReleased);
    (void)session.setFades(samples(firstIn), samples(firstOut));
    QSignalSpy segments(&session, &Session::segmentChanged);

    const bool changed = session.setFades(samples(in), samples(out));

    QCOMPARE(session.segment().fadeInSamples, samples(gotIn));
    QCOMPARE(session.segment().fadeOutSamples, samples(gotOut));
    // Exact comparison of doubles is fine here, since the values are the rows' own literals and
    // not computed results. Unlike a release or a typed time, a fade is signalled only when it
    // changes.
    QCOMPARE(changed, gotIn != firstIn || gotOut != firstOut);
    QCOMPARE(segments.size(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(segments[0][0].value<Change>(), Change::Fades);
    // Fades are trimmed to fit the segment; the segment is not moved to make room for them.
    QCOMPARE(session.segment().startSec(), 10);
}

void TestSession::fadesFollowTheSegment() {
    Session session;
    // Set before a source (remembered from the last run): kept for the first source.
    (void)session.setFades(4 * Segment::Rate, 6 * Segment::Rate);
    // Loading a source resets the segment's ends but carries over the fades asked for earlier,
    // here into the default 40 s.
    loaded(session, 100);
    QCOMPARE(session.segment().fadeInSamples, 4 * Segment::Rate);
    QCOMPARE(session.segment().fadeOutSamples, 6 * Segment::Rate);
    // A segment shorter than both: they give way in proportion.
    (void)session.setSegment(0, 5, Change::EndReleased);
    // The wanted 4 + 6 = 10 s meet a 5-second segment, so both are halved, to 2 s and 3 s. This
    // differs from setFades, where one fade yields to the other.
    QCOMPARE(session.segment().fadeInSamples, 2 * Segment::Rate);
    QCOMPARE(session.segment().fadeOutSamples, 3 * Segment::Rate);
    // A longer one gives them back.
    (void)session.setSegment(0, 30, Change::EndReleased);
    // The session remembers the wanted lengths apart from the trimmed ones. Were only the trimmed
    // values stored, 2 s and 3 s would remain here.
    QCOMPARE(session.segment().fadeInSamples, 4 * Segment::Rate);
    QCOMPARE(session.segment().fadeOutSamples, 6 * Segment::Rate);
    // A new source keeps them.
    loaded(session, 50);
    // The fade-in is read from the segment and the fade-out from the remembered wish; both survive
    // because the default segment has room for them.
    QCOMPARE(session.segment().fadeInSamples, 4 * Segment::Rate);
    QCOMPARE(session.wantedFadeOut(), 6 * Segment::Rate);
}

void TestSession::beforeAnySourceTheSegmentStaysEmpty() {
    Session session;
    QVERIFY(!session.source().loaded());
    // Without a source there are no bounds to clamp to, so the request is refused with false and
    // nothing is stored.
    QVERIFY(!session.setSegment(5, 20, Change::BarReleased));
    QCOMPARE(session.segment(), Segment{});
}

void TestSession::theOutputPathSaysWhenItChanges() {
    Session session;
    QSignalSpy outputs(&session, &Session::outputChanged);
    session.setOutputPath(QStringLiteral("/music/Rings/"));
    session.setOutputPath(QStringLiteral("/music/Rings/"));
    session.setOutputPath(QStringLiteral("/music/Rings/song.m4r"));
    QCOMPARE(session.outputPath(), QString("/music/Rings/song.m4r"));
    // Three calls give two signals because the second repeats the first path. Each signal carries
    // the new path as its argument.
    QCOMPARE(outputs.size(), 2);
    QCOMPARE(outputs[1][0].toString(), QString("/music/Rings/song.m4r"));
    // A new source leaves the output alone: the output choice proposes a name for it.
    loaded(session, 20);
    QCOMPARE(outputs.size(), 2);
}

void TestSession::aShorterTargetMovesTheEnd_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // -1 cannot be a real sample position, so it marks the rows in which the segment has to stay
    // untouched and unsignalled.
    QTest::addColumn<qint64>("shortenedEnd"); // -1: unchanged
    constexpr qint64 R = Segment::Rate;
    QTest::newRow("40 s from 10: ends 30 s after its start") << 10 * R << 50 * R << 40 * R;
    // The end is placed 30 s after the start in samples, so the odd 777 samples remain at both
    // ends.
    QTest::newRow("40 s from a part of a second") << 10 * R + 777 << 50 * R + 777 << 40 * R + 777;
    QTest::newRow("31 s: a second less") << 3 * R << 34 * R << 33 * R;
    // A length equal to the limit is still allowed; only longer segments are cut.
    QTest::newRow("30 s: kept") << 3 * R << 33 * R << qint64(-1);
    QTest::newRow("12 s: kept") << 3 * R << 15 * R << qint64(-1);
}

void TestSession::aShorterTargetMovesTheEnd() {
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, shortenedEnd);
    Session session;
    loaded(session, 100);
    (void)session.setFades(Segment::Rate, 2 * Segment::Rate);
    session.setSegmentSamples(start, end, Change::EndReleased);
    // The segment has to be in place uncut under the longer limit, otherwise the shortening below
    // would prove nothing.
    QCOMPARE(session.segment().endSample, end);
    QSignalSpy targets(&session, &Session::targetChanged);
    QSignalSpy segments(&session, &Session::segmentChanged);

    // True means that the target changed. The new limit is applied to the present segment within
    // this call, without waiting for the next edit.
    QVERIFY(session.setTarget(RingtoneTarget::IphoneAlert));
    QCOMPARE(session.maxSegmentSec(), 30);
    QCOMPARE(targets.size(), 1);
    QCOMPARE(targets[0][0].value<RingtoneTarget>(), RingtoneTarget::IphoneAlert);
    QCOMPARE(session.segment().startSample, start);
    if (shortenedEnd < 0) {
        QCOMPARE(session.segment().endSample, end);
        QCOMPARE(segments.size(), 0);
    } else {
        QCOMPARE(session.segment().endSample, shortenedEnd);
        QCOMPARE(segments.size(), 1);
        // A cut made by the target is reported as EndReleased, so a listener cannot tell it from a
        // released end handle by the reason alone.
        QCOMPARE(segments[0][0].value<Change>(), Change::EndReleased);
    }
    // The fades still fit; the same target again changes nothing; back to a longer one keeps the segment.
    QCOMPARE(session.segment().fadeInSamples, Segment::Rate);
    QCOMPARE(session.segment().fadeOutSamples, 2 * Segment::Rate);
    QVERIFY(!session.setTarget(RingtoneTarget::IphoneAlert));
    const Segment shortened = session.segment();
    QVERIFY(session.setTarget(RingtoneTarget::Android));
    QCOMPARE(session.maxSegmentSec(), 40);
    // A longer limit does not stretch the segment back, so switching to the alert and back can
    // leave it shorter than it was. The fades differ here: they do return when there is room.
    QCOMPARE(session.segment(), shortened);
}

void TestSession::everyChangeHoldsTheTargetsLimit_data() {
    QTest::addColumn<Change>("why");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("wantStart");
    QTest::addColumn<qint64>("wantEnd");
    constexpr qint64 R = Segment::Rate;
    // Asked for 10 .. 50 s of a 100-s source under the alert tone's 30 s: the end the user moved stays.
    for (const Change why : {Change::EndDragged, Change::EndReleased, Change::EndLater, Change::EndTyped})
        QTest::addRow("%s", QMetaEnum::fromType<Change>().valueToKey(int(why)))
            << why << 10 * R << 50 * R << 20 * R << 50 * R;
    // A moved start or bar keeps its start, so 10 .. 50 becomes 10 .. 40. For a bar this holds
    // only while the end stays short of the true end.
    for (const Change why : {Change::StartDragged, Change::StartReleased, Change::StartEarlier,
                             Change::StartTyped, Change::BarDragged, Change::BarReleased})
        QTest::addRow("%s", QMetaEnum::fromType<Change>().valueToKey(int(why)))
            << why << 10 * R << 50 * R << 10 * R << 40 * R;
    // The bar pushed to the true end keeps it: the segment starts 30 s before the last sample.
    QTest::newRow("bar to the true end")
        << Change::BarReleased << 70 * R + 500 << 100 * R + 500 << 70 * R + 24000 << 100 * R + 24000;
}

void TestSession::everyChangeHoldsTheTargetsLimit() {
    QFETCH(Change, why);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, wantStart);
    QFETCH(qint64, wantEnd);
    Session session;
    // The target is set before any source is loaded, so the default segment already has to obey
    // its limit.
    QVERIFY(session.setTarget(RingtoneTarget::IphoneAlert));
    // The half second puts the true end at 100 * 48000 + 24000. In the last row the asked end, 500
    // samples past second 100, snaps to it, and the start follows to 30 s before.
    loaded(session, 100.5);
    // A new source's default segment is the target's longest.
    QCOMPARE(session.segment().endSample, 30 * Segment::Rate);
    session.setSegmentSamples(start, end, why);
    QCOMPARE(session.segment().startSample, wantStart);
    QCOMPARE(session.segment().endSample, wantEnd);
    QVERIFY(session.segment().lengthSamples() <= session.maxSegmentSamples());
    // Whole seconds obey it too.
    session.setSegment(0, 99, why);
    // 0 .. 99 is over the limit whatever the reason, so the length has to equal the limit exactly.
    // The reason only decides the place: 69 .. 99 for a moved end and 0 .. 30 for the others.
    QCOMPARE(session.segment().lengthSamples(), session.maxSegmentSamples());
}

// The level starts as recorded; a change is told once, setting the same again is not a change.
void TestSession::levelIsToldOnce() {
    Session session;
    // The level is optional, and having no value is a state of its own, different from a loudness
    // of 0.
    QVERIFY(!session.targetLoudness());
    QSignalSpy told(&session, &Session::levelChanged);
    session.setTargetLoudness(-14.0);
    session.setTargetLoudness(-14.0);
    QCOMPARE(told.count(), 1);
    QCOMPARE(session.targetLoudness().value_or(0), -14.0);
    // Clearing the level counts as a change like any other and is signalled.
    session.setTargetLoudness(std::nullopt);
    QCOMPARE(told.count(), 2);
    QVERIFY(!session.targetLoudness());
}

// The session works without windows, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
