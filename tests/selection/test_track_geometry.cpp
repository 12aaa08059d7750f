/*
 * Checks the integer arithmetic that maps a span of seconds onto a pixel track and maps handle
 * positions back to seconds. Each test slot is fed by the slot of the same name ending in _data,
 * whose rows hold literal pixels and seconds. The expected values pin the truncation in both
 * directions, so a change of formula or of the order of multiplying and dividing shows up as a
 * difference of one. The last pair of slots covers a width or duration of zero or less, where the
 * results are zeros and a placement at the track's left edge.
 */
#include "selection/track_geometry.h"

#include <QTest>

using namespace quavix;
using namespace quavix::TrackGeometry;

namespace {
// The main window's track: 422 pixels wide at x = 204; the 11-pixel handles have a half width of 5.
constexpr int L = 204;
constexpr int W = 422;
constexpr int HalfKnob = 5;
} // namespace

class TestTrackGeometry : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void placementFollowsTheSegment_data();
    void placementFollowsTheSegment();
    void handlePositionsGiveSeconds_data();
    void handlePositionsGiveSeconds();
    void secondsGiveOffsetsAndWidths_data();
    void secondsGiveOffsetsAndWidths();
    void unusableTrackOrDurationDividesNothing_data();
    void unusableTrackOrDurationDividesNothing();
};

void TestTrackGeometry::placementFollowsTheSegment_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("maxSpan");
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("beginLeft");
    QTest::addColumn<int>("endLeft");

    // The default segment after a load is 0 .. min(total, 40).
    QTest::newRow("100 s: 40 s segment is 168 px") << 100 << 0 << 40 << 168 << 204 << 168 << 199 << 367;
    // The 40-second span is not limited to the track: 40 * 422 / 30 = 562.67 gives 562, while the
    // bar itself stops at 422.
    QTest::newRow("30 s: bar covers the track") << 30 << 0 << 30 << 562 << 204 << 422 << 199 << 621;
    QTest::newRow("40 s: bar covers the track") << 40 << 0 << 40 << 422 << 204 << 422 << 199 << 621;
    // Just over the cap the bar no longer fills the track: 40 * 422 / 41 = 411.7 gives 411, and
    // the end handle starts at 204 + 411 - 5 = 610.
    QTest::newRow("41 s") << 41 << 0 << 40 << 411 << 204 << 411 << 199 << 610;
    QTest::newRow("12 s") << 12 << 0 << 12 << 1406 << 204 << 422 << 199 << 621;
    QTest::newRow("1000 s: 16 px") << 1000 << 0 << 40 << 16 << 204 << 16 << 199 << 215;
    // off(30) = 126.6 and wid(30, 70) = 168.8 are each truncated.
    QTest::newRow("100 s, segment in the middle") << 100 << 30 << 70 << 168 << 330 << 168 << 325 << 493;
    // Offset 253.2 and width 168.8 lose their fractions separately, and 253 + 168 = 421. A segment
    // that reaches the source's end therefore stops one pixel short of the track, with the end
    // handle at 620 rather than 621.
    QTest::newRow("100 s, segment at the end") << 100 << 60 << 100 << 168 << 457 << 168 << 452 << 620;
    // 9e6 * 422 does not fit 32 bits; the offset is still the exact floor of 379.8.
    QTest::newRow("very long source") << 10000000 << 9000000 << 9000040 << 0 << 583 << 0 << 578 << 578;
}

void TestTrackGeometry::placementFollowsTheSegment() {
    QFETCH(int, total);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, maxSpan);
    QFETCH(int, barLeft);
    QFETCH(int, barWidth);
    QFETCH(int, beginLeft);
    QFETCH(int, endLeft);

    QCOMPARE(maxSpanPx(W, total), maxSpan);
    const TrackPlacement p = timechang(start, end, L, W, total, HalfKnob);
    QCOMPARE(p.barLeft, barLeft);
    QCOMPARE(p.barWidth, barWidth);
    QCOMPARE(p.beginLeft, beginLeft);
    QCOMPARE(p.endLeft, endLeft);
    // The waveform shows the bar's columns, and the handles' centres are the bar's ends.
    QCOMPARE(p.selectX1, barLeft - L);
    QCOMPARE(p.selectX2, barLeft - L + barWidth);
    QCOMPARE(p.beginLeft + HalfKnob, p.barLeft);
    QCOMPARE(p.endLeft + HalfKnob, p.barLeft + p.barWidth);
}

void TestTrackGeometry::handlePositionsGiveSeconds_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>(
        "centre"); // handle centre (or bar left end) in pixels right of the track's left edge
    QTest::addColumn<int>("fromBegin");
    QTest::addColumn<int>("fromEnd");
    QTest::addColumn<int>("fromBar");

    // 27 / 422 rounds below the exact quotient before it is multiplied by 422.
    QTest::newRow("422 s, 27 px: begin form is a second short") << 422 << 27 << 26 << 27 << 27;
    QTest::newRow("422 s, track start") << 422 << 0 << 0 << 0 << 0;
    QTest::newRow("422 s, track end") << 422 << 422 << 422 << 422 << 422;
    // Going to pixels and back loses time: 40 s is drawn at 168 px, but 168 * 100 / 422 = 39.8
    // reads as 39 s.
    QTest::newRow("100 s, centre of the 40 s end handle") << 100 << 168 << 39 << 39 << 39;
    QTest::newRow("100 s, middle") << 100 << 211 << 50 << 50 << 50;
    QTest::newRow("30 s, 1 px is 0.07 s") << 30 << 1 << 0 << 0 << 0;
    QTest::newRow("30 s, 15 px") << 30 << 15 << 1 << 1 << 1;
    // A handle dragged a little left of the track truncates toward zero, not down to -1.
    QTest::newRow("100 s, left of the track") << 100 << -3 << 0 << 0 << 0;
    // -9 * 100 / 422 = -2.13 gives -2, so the conversions do not clamp at 0 and the caller has to
    // keep the range.
    QTest::newRow("100 s, far left of the track") << 100 << -9 << -2 << -2 << -2;
}

void TestTrackGeometry::handlePositionsGiveSeconds() {
    QFETCH(int, total);
    QFETCH(int, centre);
    QFETCH(int, fromBegin);
    QFETCH(int, fromEnd);
    QFETCH(int, fromBar);

    // The handle functions take a handle's left edge and add the half width themselves; the bar's
    // left end is already the position, so its form gets L + centre without that shift.
    const int handleLeft = L + centre - HalfKnob;
    QCOMPARE(startSecFromBeginHandle(handleLeft, HalfKnob, L, W, total), fromBegin);
    QCOMPARE(endSecFromEndHandle(handleLeft, HalfKnob, L, W, total), fromEnd);
    QCOMPARE(startSecFromBar(L + centre, L, W, total), fromBar);
}

void TestTrackGeometry::secondsGiveOffsetsAndWidths_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");

    QTest::newRow("100 s, 1 .. 2") << 100 << 1 << 2 << 4 << 4;
    // 417.78 and 4.22 are cut to 417 and 4, so the last second ends at 421, not 422.
    QTest::newRow("100 s, 99 .. 100") << 100 << 99 << 100 << 417 << 4;
    QTest::newRow("422 s: one second is one pixel") << 422 << 27 << 67 << 27 << 40;
    QTest::newRow("1 s source") << 1 << 0 << 1 << 0 << 422;
    // Equal start and end give a width of 0; no minimum width is applied here.
    QTest::newRow("empty span") << 100 << 50 << 50 << 211 << 0;
}

void TestTrackGeometry::secondsGiveOffsetsAndWidths() {
    QFETCH(int, total);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, offset);
    QFETCH(int, width);

    QCOMPARE(secToOffset(start, W, total), offset);
    QCOMPARE(spanToWidth(start, end, W, total), width);
}

// Each row spoils one operand and keeps the other usable, so both have to be checked before the
// divisions that use them.
void TestTrackGeometry::unusableTrackOrDurationDividesNothing_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("total");

    QTest::newRow("no duration") << W << 0;
    QTest::newRow("negative duration") << W << -5;
    QTest::newRow("track not laid out") << 0 << 100;
    QTest::newRow("negative width") << -1 << 100;
}

void TestTrackGeometry::unusableTrackOrDurationDividesNothing() {
    QFETCH(int, width);
    QFETCH(int, total);

    QCOMPARE(startSecFromBeginHandle(L + 50, HalfKnob, L, width, total), 0);
    QCOMPARE(endSecFromEndHandle(L + 50, HalfKnob, L, width, total), 0);
    QCOMPARE(startSecFromBar(L + 50, L, width, total), 0);
    QCOMPARE(secToOffset(10, width, total), 0);
    QCOMPARE(spanToWidth(0, 40, width, total), 0);
    QCOMPARE(maxSpanPx(width, total), 0);

    // The fields not assigned here, such as the bar's width and the selected columns, have to
    // equal those of a default TrackPlacement. Both handles sit together with their centres on the
    // track's left edge.
    TrackPlacement atStart;
    atStart.barLeft = L;
    atStart.beginLeft = L - HalfKnob;
    atStart.endLeft = L - HalfKnob;
    QCOMPARE(timechang(0, 40, L, width, total, HalfKnob), atStart);
}

// The arithmetic needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestTrackGeometry)
#include "test_track_geometry.moc"
