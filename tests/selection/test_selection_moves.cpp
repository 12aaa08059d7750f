#include "selection/selection_moves.h"
#include "selection/track_geometry.h"

#include <QTest>

using namespace quavix;
using namespace quavix::SelectionMoves;

namespace {
// The main window's track: 422 pixels wide at x = 204; the 11-pixel handles have a half width of 5.
constexpr int L = 204;
constexpr int W = 422;
constexpr int HalfKnob = 5;

// A typed time's seconds are the one entry of `moves`.
enum class Op {
    BeginDrag,
    EndDrag,
    BarDrag,
    StartEarlier,
    StartLater,
    EndEarlier,
    EndLater,
    TypedStart,
    TypedEnd
};

Track trackFor(int total) {
    return {L, W, total, HalfKnob, TrackGeometry::maxSpanPx(W, total)};
}

// The selection as a load or a step leaves it; before any load, the layout's own places.
Selection placed(int total, int start, int end) {
    if (total == 0)
        return {198, 620, L, W, 0, 0};
    const TrackGeometry::TrackPlacement p = TrackGeometry::timechang(start, end, L, W, total, HalfKnob);
    return {p.beginLeft, p.endLeft, p.barLeft, p.barWidth, start, end};
}

// One drag: a press, then one move per delta (pointer X minus the X of the press).
Selection drag(Op op, Selection s, const Track &t, const QList<int> &moves) {
    const int pressBeginLeft = s.beginLeft;
    const int pressEndLeft = s.endLeft;
    const int pressSpan = s.endSec - s.startSec;
    for (int dx : moves) {
        if (op == Op::BeginDrag)
            s = moveBeginHandle(s, t, s.beginLeft + dx, pressBeginLeft);
        else if (op == Op::EndDrag)
            s = moveEndHandle(s, t, s.endLeft + dx, pressEndLeft);
        else
            s = moveBar(s, t, s.barLeft + dx, pressSpan);
    }
    return s;
}

Selection apply(Op op, const Selection &s, const Track &t, const QList<int> &moves) {
    switch (op) {
    case Op::StartEarlier:
        return startEarlier(s, t);
    case Op::StartLater:
        return startLater(s, t);
    case Op::EndEarlier:
        return endEarlier(s, t);
    case Op::EndLater:
        return endLater(s, t);
    case Op::TypedStart:
        return typedStart(s, t, moves.value(0));
    case Op::TypedEnd:
        return typedEnd(s, t, moves.value(0));
    default:
        return drag(op, s, t, moves);
    }
}

} // namespace

Q_DECLARE_METATYPE(Op)

class TestSelectionMoves : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void controlsMoveTheSelection_data();
    void controlsMoveTheSelection();
    void aShorterCapHoldsForEveryControl_data();
    void aShorterCapHoldsForEveryControl();
};

void TestSelectionMoves::controlsMoveTheSelection_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("moves");
    // Expected: seconds, then bar left and width, then the two handles' lefts.
    QTest::addColumn<int>("wantStart");
    QTest::addColumn<int>("wantEnd");
    QTest::addColumn<int>("wantBarLeft");
    QTest::addColumn<int>("wantBarWidth");
    QTest::addColumn<int>("wantBegin");
    QTest::addColumn<int>("wantEndLeft");

    const QList<int> none;
    // 100 s: the default 0 .. 40 is a 168-pixel bar at 204, handles at 199 and 367.
    QTest::newRow("end past 40 s pushes start, bar and begin handle")
        << 100 << 0 << 40 << Op::EndDrag << QList<int>{20} << 4 << 44 << 224 << 168 << 219 << 387;
    QTest::newRow("end beyond the track stops on its end, pushing the start")
        << 100 << 0 << 40 << Op::EndDrag << QList<int>{1000} << 60 << 100 << 458 << 168 << 453 << 621;
    QTest::newRow("end beyond the track of a short source is the source's end")
        << 30 << 0 << 20 << Op::EndDrag << QList<int>{500} << 0 << 30 << 204 << 422 << 199 << 621;
    QTest::newRow("end left against the begin handle stops 5 px right of its centre")
        << 100 << 0 << 40 << Op::EndDrag << QList<int>{-500} << 0 << 1 << 204 << 5 << 199 << 204;
    QTest::newRow("begin right against the end handle stops 5 px left of its centre")
        << 100 << 0 << 40 << Op::BeginDrag << QList<int>{500} << 38 << 40 << 367 << 5 << 362 << 367;
    // The first move pulls the end along (58 - 18 = 40); the second, far past the start, is ignored.
    QTest::newRow("quick drag past the start leaves the begin handle short of it")
        << 100 << 30 << 70 << Op::BeginDrag << QList<int>{-50, -200} << 18 << 58 << 280 << 168 << 275 << 443;
    QTest::newRow("begin handle converts with the quotient rounded first")
        << 422 << 0 << 40 << Op::BeginDrag << QList<int>{27} << 26 << 40 << 231 << 13 << 226 << 239;
    QTest::newRow("bar to the track's start")
        << 100 << 30 << 70 << Op::BarDrag << QList<int>{-500} << 0 << 40 << 204 << 168 << 199 << 367;
    // The bar's left pixel stands for second 962; the end is kept on the source's last second.
    QTest::newRow("bar to the right end of a long source ends at the source's end")
        << 1000 << 0 << 40 << Op::BarDrag << QList<int>{1000} << 960 << 1000 << 610 << 16 << 605 << 621;
    QTest::newRow("bar before any load stays, handles one pixel right")
        << 0 << 0 << 0 << Op::BarDrag << QList<int>{30} << 0 << 0 << 204 << 422 << 199 << 621;
    QTest::newRow("start earlier at full length moves the window")
        << 100 << 10 << 50 << Op::StartEarlier << none << 9 << 49 << 241 << 168 << 236 << 404;
    QTest::newRow("start later shortens the bar")
        << 100 << 10 << 50 << Op::StartLater << none << 11 << 50 << 250 << 164 << 245 << 409;
    QTest::newRow("end earlier") << 100 << 0 << 40 << Op::EndEarlier << none << 0 << 39 << 204 << 164 << 199
                                 << 363;
    QTest::newRow("end later at full length moves the window")
        << 100 << 10 << 50 << Op::EndLater << none << 11 << 51 << 250 << 168 << 245 << 413;
    QTest::newRow("start earlier at 0 keeps the seconds")
        << 100 << 0 << 40 << Op::StartEarlier << none << 0 << 40 << 204 << 168 << 199 << 367;
    QTest::newRow("start later a second before the end keeps the seconds")
        << 100 << 20 << 21 << Op::StartLater << none << 20 << 21 << 288 << 4 << 283 << 287;
    QTest::newRow("end later at the source's end keeps the seconds")
        << 100 << 60 << 100 << Op::EndLater << none << 60 << 100 << 457 << 168 << 452 << 620;
    QTest::newRow("end earlier a second after the start keeps the seconds")
        << 100 << 20 << 21 << Op::EndEarlier << none << 20 << 21 << 288 << 4 << 283 << 287;
    // 14 px a second: the end handle's centre 5 px right of the start still lies in the start's second.
    QTest::newRow("end against the begin handle of a short source keeps a second")
        << 30 << 10 << 20 << Op::EndDrag << QList<int>{-500} << 10 << 11 << 344 << 5 << 339 << 344;
    // Typed times. 6420 s (107 minutes): 40 s are 2 px.
    QTest::newRow("typed start 1:23:45 on a long source: the end follows at 40 s")
        << 6420 << 0 << 40 << Op::TypedStart << QList<int>{5025} << 5025 << 5065 << 534 << 2 << 529 << 531;
    QTest::newRow("typed start past the end takes the end along, keeping the length")
        << 100 << 10 << 30 << Op::TypedStart << QList<int>{90} << 90 << 100 << 583 << 42 << 578 << 620;
    QTest::newRow("typed start past the source stops a second before its end")
        << 100 << 0 << 40 << Op::TypedStart << QList<int>{500} << 99 << 100 << 621 << 4 << 616 << 620;
    QTest::newRow("typed end before the start takes the start along, keeping the length")
        << 100 << 50 << 60 << Op::TypedEnd << QList<int>{20} << 10 << 20 << 246 << 42 << 241 << 283;
    QTest::newRow("typed end 0 stops a second after the source's start")
        << 100 << 0 << 40 << Op::TypedEnd << QList<int>{0} << 0 << 1 << 204 << 4 << 199 << 203;
    QTest::newRow("typed end past the cap: the start follows")
        << 100 << 0 << 40 << Op::TypedEnd << QList<int>{70} << 30 << 70 << 330 << 168 << 325 << 493;
    QTest::newRow("typed end within the rules is taken")
        << 100 << 10 << 50 << Op::TypedEnd << QList<int>{45} << 10 << 45 << 246 << 147 << 241 << 388;
    QTest::newRow("typed end past the source is its end")
        << 100 << 70 << 90 << Op::TypedEnd << QList<int>{5000} << 70 << 100 << 499 << 126 << 494 << 620;
}

void TestSelectionMoves::controlsMoveTheSelection() {
    QFETCH(int, total);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(Op, op);
    QFETCH(QList<int>, moves);

    const Track t = trackFor(total);
    const Selection s = apply(op, placed(total, start, end), t, moves);

    QTEST(s.startSec, "wantStart");
    QTEST(s.endSec, "wantEnd");
    QTEST(s.barLeft, "wantBarLeft");
    QTEST(s.barWidth, "wantBarWidth");
    QTEST(s.beginLeft, "wantBegin");
    QTEST(s.endLeft, "wantEndLeft");
    // The handles' centres are the bar's ends, and the segment keeps its bounds and its cap.
    QCOMPARE(s.barLeft, s.beginLeft + HalfKnob);
    QCOMPARE(s.endLeft, s.beginLeft + s.barWidth);
    QVERIFY(0 <= s.startSec && s.startSec <= s.endSec && s.endSec <= total);
    QVERIFY(s.endSec - s.startSec <= TrackGeometry::MaxRingtoneSec);
    // Never an empty segment once a source is loaded.
    if (total > 0)
        QVERIFY(s.endSec - s.startSec >= MinSegmentSec);
}

void TestSelectionMoves::aShorterCapHoldsForEveryControl_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("endKept"); // the end the control moved stays and the start follows
    // From 10 .. 40 s of a 100-s source, already at an alert tone's 30 s.
    QTest::newRow("end dragged right") << Op::EndDrag << QList<int>{20} << true;
    QTest::newRow("begin dragged left") << Op::BeginDrag << QList<int>{-20} << false;
    QTest::newRow("start earlier") << Op::StartEarlier << QList<int>{} << false;
    QTest::newRow("end later") << Op::EndLater << QList<int>{} << true;
    QTest::newRow("start typed") << Op::TypedStart << QList<int>{2} << false;
    QTest::newRow("end typed") << Op::TypedEnd << QList<int>{70} << true;
}

void TestSelectionMoves::aShorterCapHoldsForEveryControl() {
    QFETCH(Op, op);
    QFETCH(QList<int>, moves);
    QFETCH(bool, endKept);
    constexpr int Total = 100;
    constexpr int Cap = 30;
    Track t = trackFor(Total);
    t.maxSec = Cap;
    t.maxSpanPx = TrackGeometry::maxSpanPx(W, Total, Cap);
    const Selection before = placed(Total, 10, 40);
    const Selection s = apply(op, before, t, moves);
    QCOMPARE(s.endSec - s.startSec, Cap);
    QVERIFY(endKept ? s.endSec > before.endSec : s.startSec < before.startSec);
    QCOMPARE(s.barLeft, s.beginLeft + HalfKnob);
    QCOMPARE(s.endLeft, s.beginLeft + s.barWidth);
}

QTEST_APPLESS_MAIN(TestSelectionMoves)
#include "test_selection_moves.moc"
