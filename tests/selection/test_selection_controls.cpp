// The selection controls on plain widgets laid out as in the window, with a session and without the
// window: where the bar, the handles and the waveform selection go for a segment, the default segment
// of a new source, and what each handle drag, bar drag and one-second step does to the session's
// segment, with the reason each change is told.
#include "common/time_text.h"
#include "selection/selection_controls.h"
#include "selection/track_geometry.h"
#include "session/session.h"
#include "widgets/time_edit.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using namespace quavix;

namespace {

// The track, the bar, the handles and the time texts at their places in the window.
struct Track {
    // Declared first because the widgets below take it as their parent; it also deletes them, so
    // nothing here frees them.
    QWidget window;
    QWidget *track = new QWidget(&window);
    QWidget *bar = new QWidget(&window);
    QWidget *begin = new QWidget(&window);
    QWidget *end = new QWidget(&window);
    TimeEdit *startText = new TimeEdit(&window);
    TimeEdit *endText = new TimeEdit(&window);
    QLabel *lengthText = new QLabel(&window);
    QWidget *resultPanel = new QWidget(&window);

    // The handles start one pixel left of where a placement puts them: 198 and 620 here, against
    // 204 - 5 = 199 and 626 - 5 = 621. The row "bar before any load stays" relies on this
    // difference.
    Track() {
        track->setGeometry(204, 380, 422, 5);
        bar->setGeometry(204, 327, 422, 8);
        begin->setGeometry(198, 323, 11, 11);
        end->setGeometry(620, 323, 11, 11);
        resultPanel->setGeometry(152, 110, 418, 228);
        resultPanel->hide();
    }
    // Hands out plain pointers; the widgets still belong to the window, so the Track must outlive
    // the controls made from them.
    SelectionWidgets widgets() const {
        SelectionWidgets w;
        w.Pn_length = track;
        w.playbar = bar;
        w.Btn_beginslip = begin;
        w.Btn_endslip = end;
        w.lbl_starttime = startText;
        w.lbl_endtime = endText;
        w.lbl_length = lengthText;
        w.resultPanel = resultPanel;
        return w;
    }
};

// The three drags are played by drag() and the four steps are single clicks. act() sends whatever
// is not a step to drag(), so a new step needs its own case there.
enum class Op { BeginDrag, EndDrag, BarDrag, StartEarlier, StartLater, EndEarlier, EndLater };

// A press at x = 5 in the control, one move per delta of the pointer, and the release.
void drag(SelectionControls &selection, Op op, const QList<int> &moves) {
    // The middle of an 11-pixel handle. Moves are given relative to it, so a delta of 20 arrives
    // as x = 25.
    constexpr int PressX = 5;
    using Down = void (SelectionControls::*)(int);
    using Move = void (SelectionControls::*)(Qt::MouseButtons, int);
    using Up = void (SelectionControls::*)();
    // The bar's handlers are the default and the two handle drags replace all three together, so
    // that one press, move and release sequence serves every draggable control.
    Down down = &SelectionControls::playbarMouseDown;
    Move move = &SelectionControls::playbarMouseMove;
    Up up = &SelectionControls::playbarMouseUp;
    if (op == Op::BeginDrag) {
        down = &SelectionControls::Btn_beginslipMouseDown;
        move = &SelectionControls::Btn_beginslipMouseMove;
        up = &SelectionControls::Btn_beginslipMouseUp;
    } else if (op == Op::EndDrag) {
        down = &SelectionControls::Btn_endslipMouseDown;
        move = &SelectionControls::Btn_endslipMouseMove;
        up = &SelectionControls::Btn_endslipMouseUp;
    }
    (selection.*down)(PressX);
    // With no moves this is a press and release in place, which some rows use to show what a
    // release alone does.
    for (int dx : moves)
        (selection.*move)(Qt::LeftButton, PressX + dx);
    (selection.*up)();
}

// The steps ignore the moves; the rows for them pass an empty list.
void act(SelectionControls &selection, Op op, const QList<int> &moves) {
    switch (op) {
    case Op::StartEarlier:
        selection.Btn_starttime_downClick();
        break;
    case Op::StartLater:
        selection.Btn_starttime_upClick();
        break;
    case Op::EndEarlier:
        selection.Btn_endtime_downClick();
        break;
    case Op::EndLater:
        selection.Btn_endtime_upClick();
        break;
    default:
        drag(selection, op, moves);
    }
}

// A session with a source of totalSec seconds (none for 0), and the controls on it.
struct Rig {
    // The order of these members matters: the controls are built from the widgets and the session,
    // so both must exist before them and are destroyed after them.
    Track t;
    Session session;
    SelectionControls selection{t.widgets(), session};
    explicit Rig(int totalSec) {
        // Comes before the source is set, because setting it places the handles, and their places
        // depend on half the handle's width.
        selection.initHalfKnob();
        if (totalSec > 0)
            session.setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, totalSec);
    }
};

// Types a time into a box and presses Enter (the window must be shown).
void type(TimeEdit *box, const QString &text) {
    // Selecting all first makes the typed text replace the shown time instead of being added to
    // it.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The length as the window should show it: the session's segment, the samples the ringtone gets.
QString lengthOf(const Session &session) {
    // Worked out from the session's samples and not from the shown times, so a label that follows
    // rounded seconds would differ. The " s" matches the default format, before any
    // setLengthFormat.
    return SegmentLengthText(session.segment().lengthSamples(), Segment::Rate) + QStringLiteral(" s");
}

using Told = QList<Session::Change>;

// Takes the first argument of each recorded signal, in order, so that a test can compare the whole
// list and notice an extra or a missing one.
Told reasons(const QSignalSpy &spy) {
    Told told;
    for (const QList<QVariant> &signal : spy)
        told << signal[0].value<Session::Change>();
    return told;
}

} // namespace

// Lets the data tables store the type in a QVariant. It has to stand outside the anonymous
// namespace, since the macro specialises a Qt template.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Session::Change)

class TestSelectionControls : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test runs a slot once for each row added by the slot of the same name ending in _data,
    // and a slot without such a partner once.
    void timechangPlacesBarHandlesAndWaveform_data();
    void timechangPlacesBarHandlesAndWaveform();
    void defaultSegment_data();
    void defaultSegment();
    void controlsMoveTheSegment_data();
    void controlsMoveTheSegment();
    void typedTimes_data();
    void typedTimes();
    void theLengthIsShownAsTheSegmentChanges();
    void theLengthFollowsEveryControl_data();
    void theLengthFollowsEveryControl();
    void aClampAtTheTrueEnd_data();
    void aClampAtTheTrueEnd();
    void aChangeMadeElsewhereIsShown();
    void aDragWhoseReleaseWasLostEndsAtTheNextMove();
};

// Pixels are seconds * 422 / total, rounded down, and the handles sit 5 pixels left of the bar's
// edges. For 40 of 100 s the width is 168.8, so 168, and the end handle is at 204 + 168 - 5 = 367.
// The columns x1 and x2 count from the track's left edge.
void TestSelectionControls::timechangPlacesBarHandlesAndWaveform_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("startSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<int>("beginLeft");
    QTest::addColumn<int>("endLeft");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("x2");
    QTest::newRow("first 40 of 100 s") << 100 << 0 << 40 << QRect(204, 327, 168, 8) << 199 << 367 << 0 << 168;
    // The start is 50 * 422 / 100 = 211 columns in, so the bar begins at 204 + 211 = 415 and the
    // waveform selection runs from 211 to 211 + 168 = 379.
    QTest::newRow("50 .. 90 of 100 s")
        << 100 << 50 << 90 << QRect(415, 327, 168, 8) << 410 << 578 << 211 << 379;
    QTest::newRow("all of 12 s") << 12 << 0 << 12 << QRect(204, 327, 422, 8) << 199 << 621 << 0 << 422;
    // A total of 0 must not be divided by: the bar shrinks to nothing and both handles meet at the
    // track's left end.
    QTest::newRow("nothing loaded") << 0 << 0 << 0 << QRect(204, 327, 0, 8) << 199 << 199 << 0 << 0;
}

void TestSelectionControls::timechangPlacesBarHandlesAndWaveform() {
    QFETCH(int, totalSec);
    QFETCH(int, startSec);
    QFETCH(int, endSec);
    QFETCH(QRect, bar);
    QFETCH(int, beginLeft);
    QFETCH(int, endLeft);
    QFETCH(int, x1);
    QFETCH(int, x2);
    Rig r(totalSec);
    // Half of the 11-pixel handle, rounded down.
    QCOMPARE(r.selection.HalfKnob(), 5);
    // The spies are made after the Rig has set its source, so the signals of that first placement
    // are not counted.
    QSignalSpy columns(&r.selection, &SelectionControls::waveSelectionChanged);
    QSignalSpy told(&r.session, &Session::segmentChanged);
    r.selection.timechang(startSec, endSec);
    QCOMPARE(r.t.bar->geometry(), bar);
    QCOMPARE(r.t.begin->pos(), QPoint(beginLeft, 323));
    QCOMPARE(r.t.end->pos(), QPoint(endLeft, 323));
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns[0], (QVariantList{x1, x2}));
    // Placing the selection alone changes no segment.
    QVERIFY(told.isEmpty());
}

// The default segment runs from 0 to 40 s or to the end of a shorter source. maxSpan is 40 s in
// pixels, 40 * 422 / total rounded down: 411 for 41 s, 16880 for 1 s, which is far wider than the
// track, and 1 for three hours.
void TestSelectionControls::defaultSegment_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<int>("maxSpan");
    QTest::newRow("1 s") << 1 << 1 << "00:00:01" << 16880;
    QTest::newRow("40 s") << 40 << 40 << "00:00:40" << 422;
    QTest::newRow("41 s") << 41 << 40 << "00:00:40" << 411;
    QTest::newRow("3 h") << 10800 << 40 << "00:00:40" << 1;
}

void TestSelectionControls::defaultSegment() {
    QFETCH(int, totalSec);
    QFETCH(int, endSec);
    QFETCH(QString, endText);
    QFETCH(int, maxSpan);
    // Starts with no source, so that the spy below is in place before setSource and sees its
    // placement.
    Rig r(0);
    // A time left over from earlier, which the new source must replace with its own start.
    r.t.startText->setText(QStringLiteral("00:01:00"));
    QSignalSpy columns(&r.selection, &SelectionControls::waveSelectionChanged);

    r.session.setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, totalSec);
    QCOMPARE(r.session.segment(), Segment::ofSeconds(0, endSec));
    QCOMPARE(r.selection.MaxSpanPx(), maxSpan);
    QCOMPARE(r.t.startText->text(), QString("00:00:00"));
    QCOMPARE(r.t.endText->text(), endText);
    // A new source places the selection once, not once for each end.
    QCOMPARE(columns.size(), 1);
    QCOMPARE(r.t.begin->x(), 199);
}

void TestSelectionControls::controlsMoveTheSegment_data() {
    QTest::addColumn<int>("totalSec"); // 0: nothing loaded yet, the layout's own places
    // Steps taken before: end later, then start later, this many times.
    QTest::addColumn<int>("endUps");
    // The end steps run first, then the start steps. Ten end steps at full length move the window
    // from 0 .. 40 to 10 .. 50; start steps alone shorten it.
    QTest::addColumn<int>("startUps");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("resultShown");
    QTest::addColumn<int>("startSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("beginLeft");
    QTest::addColumn<int>("endLeft");
    QTest::addColumn<Told>("told"); // the reasons the session told, in order

    using C = Session::Change;
    const QList<int> none;
    // One move and a release; the release is told with a reason of its own even though the segment
    // has already moved.
    const Told endDrag = {C::EndDragged, C::EndReleased};

    // 100 s: the default 0 .. 40 is a 168-pixel bar at 204 with the handles at 199 and 367.
    QTest::newRow("end past 40 s pushes the start") << 100 << 0 << 0 << Op::EndDrag << QList<int>{20} << false
                                                    << 4 << 44 << 224 << 168 << 219 << 387 << endDrag;
    // The right edge stops at the track's end, 626, and the bar keeps its longest width, so its
    // left edge is 626 - 168 = 458. Placing it from second 60 would give 457, so a drag is not
    // simply placed again from whole seconds.
    QTest::newRow("end beyond the track is the source's end")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{1000} << false << 60 << 100 << 458 << 168 << 453 << 621
        << endDrag;
    // The bar keeps at least half a handle, 5 pixels. Those are 5 * 100 / 422 = 1.18, so the end
    // lands on second 1.
    QTest::newRow("end left against the begin handle")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{-500} << false << 0 << 1 << 204 << 5 << 199 << 204
        << endDrag;
    // The left edge stops 5 pixels before the right one: 372 - 5 = 367, which is 163 columns in,
    // or second 38. The end stays 40; reading its edge back from column 168 would give 39.
    QTest::newRow("begin right against the end handle")
        << 100 << 0 << 0 << Op::BeginDrag << QList<int>{500} << false << 38 << 40 << 367 << 5 << 362 << 367
        << Told{C::StartDragged, C::StartReleased};
    QTest::newRow("begin pressed and released in place tells only the release")
        << 100 << 0 << 0 << Op::BeginDrag << none << false << 0 << 40 << 204 << 168 << 199 << 367
        << Told{C::StartReleased};
    // From 10 .. 50 the first move pulls the end along; the second, far past the start, is ignored.
    QTest::newRow("quick drag past the start stops short of it")
        << 100 << 10 << 0 << Op::BeginDrag << QList<int>{-20, -100} << false << 5 << 45 << 226 << 168 << 221
        << 389 << Told{C::StartDragged, C::StartReleased};
    // 40 of 1000 s are 16 pixels, so the bar stops at 626 - 16 = 610. That column alone would read
    // as second 962; the start is 960 because the end is 1000 and the length stays 40.
    QTest::newRow("bar to the right end of a long source")
        << 1000 << 0 << 0 << Op::BarDrag << QList<int>{1000} << false << 960 << 1000 << 610 << 16 << 605
        << 621 << Told{C::BarDragged, C::BarReleased};
    // Without a source there is no segment to drag, so no BarDragged is told. The handles still go
    // to their computed places, 199 and 621.
    QTest::newRow("bar before any load stays; handles one pixel right")
        << 0 << 0 << 0 << Op::BarDrag << QList<int>{30} << false << 0 << 0 << 204 << 422 << 199 << 621
        << Told{C::BarReleased};
    // Keeping the end at 50 would make 41 s, over the cap, so the end moves back along with the
    // start.
    QTest::newRow("start earlier at full length moves the window")
        << 100 << 10 << 0 << Op::StartEarlier << none << false << 9 << 49 << 241 << 168 << 236 << 404
        << Told{C::StartEarlier};
    QTest::newRow("end later at full length moves the window")
        << 100 << 10 << 0 << Op::EndLater << none << false << 11 << 51 << 250 << 168 << 245 << 413
        << Told{C::EndLater};
    // The signal means that a step was taken, not that the segment differs; listeners get it even
    // when the start cannot move.
    QTest::newRow("start earlier at 0 is still told")
        << 100 << 0 << 0 << Op::StartEarlier << none << false << 0 << 40 << 204 << 168 << 199 << 367
        << Told{C::StartEarlier};
    // Forty steps before the tested one have already brought the start to 39, where it stops so
    // that a second remains.
    QTest::newRow("start later a second before the end is still told")
        << 100 << 0 << 40 << Op::StartLater << none << false << 39 << 40 << 368 << 4 << 363 << 367
        << Told{C::StartLater};
    QTest::newRow("start later") << 100 << 0 << 0 << Op::StartLater << none << false << 1 << 40 << 208 << 164
                                 << 203 << 367 << Told{C::StartLater};
    QTest::newRow("end later at the source's end") << 30 << 0 << 0 << Op::EndLater << none << false << 0 << 30
                                                   << 204 << 422 << 199 << 621 << Told{C::EndLater};
    // The segment is 5 .. 40 before the step, so there is room below 40 s and the start stays
    // where it is.
    QTest::newRow("end later below the cap") << 100 << 0 << 5 << Op::EndLater << none << false << 5 << 41
                                             << 225 << 151 << 220 << 371 << Told{C::EndLater};
    QTest::newRow("end earlier a second after the start keeps the seconds")
        << 100 << 0 << 40 << Op::EndEarlier << none << false << 39 << 40 << 368 << 4 << 363 << 367
        << Told{C::EndEarlier};
    QTest::newRow("end earlier") << 100 << 0 << 0 << Op::EndEarlier << none << false << 0 << 39 << 204 << 164
                                 << 199 << 363 << Told{C::EndEarlier};
    // A shown result panel blocks the drags altogether: no segment change, no reason told and no
    // waveform signal.
    QTest::newRow("result panel shown: a handle drag moves nothing")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{20} << true << 0 << 40 << 204 << 168 << 199 << 367
        << Told{};
    QTest::newRow("result panel shown: a bar drag moves nothing")
        << 100 << 0 << 0 << Op::BarDrag << QList<int>{20} << true << 0 << 40 << 204 << 168 << 199 << 367
        << Told{};
}

void TestSelectionControls::controlsMoveTheSegment() {
    QFETCH(int, totalSec);
    QFETCH(int, endUps);
    QFETCH(int, startUps);
    QFETCH(Op, op);
    QFETCH(QList<int>, moves);
    QFETCH(bool, resultShown);
    QFETCH(int, startSec);
    QFETCH(int, endSec);
    QFETCH(int, barLeft);
    QFETCH(int, barWidth);
    QFETCH(int, beginLeft);
    QFETCH(int, endLeft);

    Rig r(totalSec);
    // Done before the spies exist, so the steps that prepare a row leave nothing in the lists
    // compared below.
    for (int i = 0; i < endUps; ++i)
        r.selection.Btn_endtime_upClick();
    for (int i = 0; i < startUps; ++i)
        r.selection.Btn_starttime_upClick();
    // The window itself is not shown in this test, so isVisible() would be false for the panel in
    // either case. The rows that show it need the controls to go by the panel's own shown or
    // hidden state.
    r.t.resultPanel->setVisible(resultShown);
    QSignalSpy columns(&r.selection, &SelectionControls::waveSelectionChanged);
    QSignalSpy told(&r.session, &Session::segmentChanged);

    act(r.selection, op, moves);

    QCOMPARE(r.session.segment(), Segment::ofSeconds(startSec, endSec));
    QCOMPARE(r.t.bar->geometry(), QRect(barLeft, 327, barWidth, 8));
    QCOMPARE(r.t.begin->pos(), QPoint(beginLeft, 323));
    QCOMPARE(r.t.end->pos(), QPoint(endLeft, 323));
    QCOMPARE(r.t.startText->text(), SecToTimeText(startSec));
    QCOMPARE(r.t.endText->text(), SecToTimeText(endSec));
    QTEST(reasons(told), "told");
    // The waveform shows the bar's columns whenever a control acted.
    const bool dragged = op == Op::BeginDrag || op == Op::EndDrag || op == Op::BarDrag;
    // A drag signals the waveform from its moves, so a press and release alone sends nothing. A
    // step signals even when it is already at its bound.
    if (!resultShown && !(dragged && moves.isEmpty())) {
        QVERIFY(!columns.isEmpty());
        // Only the last signal is compared, since a drag sends several on its way. Its columns
        // count from the track's left edge at 204.
        QCOMPARE(columns.last(), (QVariantList{barLeft - 204, barLeft - 204 + barWidth}));
    } else {
        QVERIFY(columns.isEmpty());
    }
    // Whatever the drag did, no handle or bar may still count as held after the release, or a
    // later move would drag it on.
    const DragState &d = r.selection.drag();
    QVERIFY(!d.BeginDrag && !d.EndDrag && !d.BarDrag);
}

// Typing moves the typed end and lets the other follow where a rule would be broken: at most 40 s,
// at least one second, and nothing past the source. The session tells one change for an accepted
// time and none for a refused or abandoned one.
void TestSelectionControls::typedTimes_data() {
    QTest::addColumn<int>("totalSec");
    QTest::addColumn<bool>("endBox"); // typed into the end box, else the start box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key"); // what ends the typing
    QTest::addColumn<int>("startSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<Told>("told");

    using C = Session::Change;
    const int enter = Qt::Key_Return;
    // 107 minutes: the default segment is 0 .. 40.
    QTest::newRow("1:23:45 as the start: the end follows at 40 s")
        << 6420 << false << "1:23:45" << enter << 5025 << 5065 << false << Told{C::StartTyped};
    QTest::newRow("83:45 as the start")
        << 6420 << false << "83:45" << enter << 5025 << 5065 << false << Told{C::StartTyped};
    // 5025 s is 1:23:45. With the start at 0 the segment would be far over the cap, so the start
    // is pulled to 5025 - 40 = 4985.
    QTest::newRow("seconds as the end: the start follows at 40 s")
        << 6420 << true << "5025" << enter << 4985 << 5025 << false << Told{C::EndTyped};
    QTest::newRow("the shown form, left by Tab")
        << 6420 << true << "00:00:30" << int(Qt::Key_Tab) << 0 << 30 << false << Told{C::EndTyped};
    // The start is cut to 99, a second before the end of the source, and the end goes to 100
    // because a full 40 s no longer fits.
    QTest::newRow("a start past the source stops a second before its end")
        << 100 << false << "99:00:00" << enter << 99 << 100 << false << Told{C::StartTyped};
    QTest::newRow("an end at the start keeps a second")
        << 100 << true << "0" << enter << 0 << 1 << false << Told{C::EndTyped};
    QTest::newRow("unreadable: refused, nothing changes")
        << 100 << false << "1:2x" << enter << 0 << 40 << true << Told{};
    // Escape differs from a refusal: the old time comes back, no hint is due and the refusal count
    // stays 0.
    QTest::newRow("Escape puts the shown time back")
        << 100 << false << "0:30" << int(Qt::Key_Escape) << 0 << 40 << false << Told{};
}

void TestSelectionControls::typedTimes() {
    QFETCH(int, totalSec);
    QFETCH(bool, endBox);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, startSec);
    QFETCH(int, endSec);
    QFETCH(bool, refused);
    Rig r(totalSec);
    r.t.window.show();
    // Key events and focus need a window that is really on screen; typing before it is exposed
    // could be lost.
    QVERIFY(QTest::qWaitForWindowExposed(&r.t.window));
    TimeEdit *box = endBox ? r.t.endText : r.t.startText;
    QSignalSpy told(&r.session, &Session::segmentChanged);
    QSignalSpy refusals(box, &TimeEdit::refused);
    // The tooltip compared below is this text, so it must be set before the typing.
    box->setRefusalHint(QStringLiteral("Type a time such as 1:23:45"));

    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key(key));
    if (refused) {
        // A hint says why, never a dialog.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Type a time such as 1:23:45"));
        QVERIFY(!QApplication::activeModalWidget());
    }
    // Leaving the box also ends an edit. After Enter it must not commit or refuse a second time,
    // which the counts below would show, and after a refusal the shown time has to be back.
    box->clearFocus();

    QCOMPARE(r.session.segment(), Segment::ofSeconds(startSec, endSec));
    QCOMPARE(r.t.startText->text(), SecToTimeText(startSec));
    QCOMPARE(r.t.endText->text(), SecToTimeText(endSec));
    QCOMPARE(refusals.size(), refused ? 1 : 0);
    QTEST(reasons(told), "told");
    // The bar shows the typed segment as a step would.
    const TrackGeometry::TrackPlacement p = TrackGeometry::timechang(startSec, endSec, 204, 422, totalSec, 5);
    QCOMPARE(r.t.bar->geometry(), QRect(p.barLeft, 327, p.barWidth, 8));
}

void TestSelectionControls::theLengthIsShownAsTheSegmentChanges() {
    Rig r(0);
    QCOMPARE(r.t.lengthText->text(), QString());
    // The source's length has a fraction. The end of the segment is the true end, 12.27 s, not the
    // 12 whole seconds.
    r.session.setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, 12.27);
    QCOMPARE(r.t.lengthText->text(), QString("12.27 s"));
    // A step moves the end by a second from the true end.
    r.selection.Btn_endtime_downClick();
    QCOMPARE(r.t.lengthText->text(), QString("11.27 s"));
    // An end that is not on a whole second is shown with its tenth, cut and not rounded: 11.27
    // becomes 11.2.
    QCOMPARE(r.t.endText->text(), QString("0:00:11.2"));
    // During a drag, at every move.
    r.selection.Btn_beginslipMouseDown(5);
    // 71 columns on a track of 12 s are 71 * 12 / 422 = 2.02, so the start moves to second 2. The
    // end keeps its fraction: 11.27 - 2 = 9.27.
    r.selection.Btn_beginslipMouseMove(Qt::LeftButton, 5 + 71);
    QCOMPARE(r.t.lengthText->text(), QString("9.27 s"));
    r.selection.Btn_beginslipMouseUp();
    r.selection.setLengthFormat(QStringLiteral("%1 sec."));
    // The new format applies to the length already shown, without waiting for the next change of
    // the segment.
    QCOMPARE(r.t.lengthText->text(), QString("9.27 sec."));
}

// Each row may type a start, then an end, and then repeats a control. Typing 1:23 gives 83 .. 123,
// and 1:53 then shortens that to 83 .. 113, so three start steps leave 113 - 86 = 27 s.
void TestSelectionControls::theLengthFollowsEveryControl_data() {
    QTest::addColumn<double>("decoded");     // the source's length
    QTest::addColumn<QString>("startTyped"); // typed first, if any
    QTest::addColumn<QString>("endTyped");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("shown");
    const QList<int> none;
    QTest::newRow("start later three times after 1:23 .. 1:53")
        << 196.0 << "1:23"
        << "1:53" << Op::StartLater << none << 3 << "27 s";
    QTest::newRow("start later on a 2-s file") << 2.0 << ""
                                               << "" << Op::StartLater << none << 1 << "1 s";
    QTest::newRow("start earlier") << 196.0 << "1:23"
                                   << "1:53" << Op::StartEarlier << none << 2 << "32 s";
    QTest::newRow("end later") << 196.0 << "1:23"
                               << "1:53" << Op::EndLater << none << 2 << "32 s";
    QTest::newRow("end earlier") << 196.0 << "1:23"
                                 << "1:53" << Op::EndEarlier << none << 1 << "29 s";
    // 42 columns are 42 * 100 / 422 = 9.95, cut to second 9, so 40 - 9 = 31 s remain and not 30.
    QTest::newRow("begin handle") << 100.0 << ""
                                  << "" << Op::BeginDrag << QList<int>{42} << 1 << "31 s";
    // The right edge goes from column 168 to 126, which is 126 * 100 / 422 = 29.86, cut to second
    // 29.
    QTest::newRow("end handle") << 100.0 << ""
                                << "" << Op::EndDrag << QList<int>{-42} << 1 << "29 s";
    // Pushed against the track's end, the bar reaches the true end and not just second 100: 70 ..
    // 100.27 is 30.27 s.
    QTest::newRow("bar to the true end") << 100.27 << ""
                                         << "0:30" << Op::BarDrag << QList<int>{1000} << 1 << "30.27 s";
    // The typed start of 10 takes the end to 12.27; the step moves the start to 11 and the
    // fraction stays in the length.
    QTest::newRow("start later to the true end's last second")
        << 12.27 << "10"
        << "" << Op::StartLater << none << 1 << "1.27 s";
    QTest::newRow("typed times only") << 196.0 << "1:23"
                                      << "1:53" << Op::StartLater << none << 0 << "30 s";
    // The end is cut to 195.51 and the start follows to 155.51, so the length is exactly 40 s
    // although neither end is on a whole second.
    QTest::newRow("a typed end past the end at 40 s") << 195.51 << "2:00"
                                                      << "9:00" << Op::StartLater << none << 0 << "40 s";
    // 113 - 83.5 = 29.5 s. A length that is not whole is shown with two decimals.
    QTest::newRow("a typed part of a second") << 196.0 << "1:23.5"
                                              << "1:53" << Op::StartLater << none << 0 << "29.50 s";
}

void TestSelectionControls::theLengthFollowsEveryControl() {
    QFETCH(double, decoded);
    QFETCH(QString, startTyped);
    QFETCH(QString, endTyped);
    QFETCH(Op, op);
    QFETCH(QList<int>, moves);
    QFETCH(int, times);
    Rig r(0);
    r.t.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.t.window));
    r.session.setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, decoded);
    // The order matters: the end is typed against the segment that the start has left behind.
    if (!startTyped.isEmpty())
        type(r.t.startText, startTyped);
    if (!endTyped.isEmpty())
        type(r.t.endText, endTyped);
    QCOMPARE(r.t.lengthText->text(), lengthOf(r.session));
    for (int i = 0; i < times; ++i) {
        // Compared after every repetition, so a label that lags one change behind is caught even
        // if it is right at the end.
        act(r.selection, op, moves);
        QCOMPARE(r.t.lengthText->text(), lengthOf(r.session));
    }
    QTEST(r.t.lengthText->text(), "shown");
}

void TestSelectionControls::aClampAtTheTrueEnd_data() {
    // 195.51 s, 1:40 .. 2:20 typed, then an end typed past the end: 155.51 .. 195.51; then a control.
    QTest::addColumn<Op>("op");
    // The handles and the bar work in whole seconds of a 195 s track, while the steps add or take
    // one second from the exact position. That is why the rows below lose the half second in some
    // cases and keep it in others.
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("lengthText");
    const QList<int> none;
    QTest::newRow("start later: a second from there") << Op::StartLater << none << "0:02:36.5"
                                                      << "0:03:15.5"
                                                      << "39 s";
    QTest::newRow("start earlier: the window moves a second") << Op::StartEarlier << none << "0:02:34.5"
                                                              << "0:03:14.5"
                                                              << "40 s";
    QTest::newRow("end earlier: a second from there") << Op::EndEarlier << none << "0:02:35.5"
                                                      << "0:03:14.5"
                                                      << "39 s";
    QTest::newRow("end later: stays at the true end") << Op::EndLater << none << "0:02:35.5"
                                                      << "0:03:15.5"
                                                      << "40 s";
    // The right edge goes from column 421 to 399, which is 399 * 195 / 422 = 184.4, so second 184
    // or 3:04. The start keeps its fraction: 184 - 155.51 = 28.49 s.
    QTest::newRow("end handle: its whole second; the start stays")
        << Op::EndDrag << QList<int>{-22} << "0:02:35.5"
        << "00:03:04"
        << "28.49 s";
    // The left edge goes from column 335 to 357, or 164.96 cut to second 164, which is 2:44. The
    // end stays at 195.51, leaving 31.51 s.
    QTest::newRow("begin handle: its whole second; the end stays")
        << Op::BeginDrag << QList<int>{22} << "00:02:44"
        << "0:03:15.5"
        << "31.51 s";
    // Column 335 - 43 = 292 is second 134, or 2:14. The bar keeps its length, so the end is 174
    // and both fractions are gone.
    QTest::newRow("bar back: whole seconds") << Op::BarDrag << QList<int>{-43} << "00:02:14"
                                             << "00:02:54"
                                             << "40 s";
    // Reading column 335 back would give second 154, so a release without a move must leave the
    // segment alone.
    QTest::newRow("bar pressed in place: nothing moves") << Op::BarDrag << none << "0:02:35.5"
                                                         << "0:03:15.5"
                                                         << "40 s";
}

void TestSelectionControls::aClampAtTheTrueEnd() {
    QFETCH(Op, op);
    QFETCH(QList<int>, moves);
    Rig r(0);
    r.t.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.t.window));
    r.session.setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, 195.51);
    // The end follows to 2:20, 40 s later, before the next line types an end past the source.
    type(r.t.startText, QStringLiteral("1:40"));
    type(r.t.endText, QStringLiteral("3:30"));
    // 195.51 s in samples: 195.51 * 48000 = 9384480. The exact count shows that the end is cut to
    // the last sample and not to a second.
    const qint64 trueEnd = 9384480;
    QCOMPARE(r.session.segment().endSample, trueEnd);
    QCOMPARE(r.session.segment().startSample, trueEnd - 40 * Segment::Rate);
    QCOMPARE(r.t.startText->text(), QString("0:02:35.5"));
    QCOMPARE(r.t.endText->text(), QString("0:03:15.5"));
    QCOMPARE(r.t.lengthText->text(), QString("40 s"));
    // The bar and the handles: at the seconds the track counts, 155 .. 195.
    const TrackGeometry::TrackPlacement clamped = TrackGeometry::timechang(155, 195, 204, 422, 195, 5);
    QCOMPARE(r.t.bar->geometry(), QRect(clamped.barLeft, 327, clamped.barWidth, 8));

    act(r.selection, op, moves);

    QTEST(r.t.startText->text(), "startText");
    QTEST(r.t.endText->text(), "endText");
    QTEST(r.t.lengthText->text(), "lengthText");
    QCOMPARE(r.t.lengthText->text(), lengthOf(r.session));
    // The cap holds in samples as well, so a rounded second cannot let the segment run slightly
    // over 40 s.
    QVERIFY(r.session.segment().lengthSamples() <= 40 * Segment::Rate);
    // The track shows the session's segment (a dragged handle or bar stays under the pointer).
    if (moves.isEmpty()) {
        const TrackGeometry::TrackPlacement p =
            TrackGeometry::timechang(r.session.segment().startSec(), r.session.endSec(), 204, 422, 195, 5);
        QCOMPARE(r.t.bar->geometry(), QRect(p.barLeft, 327, p.barWidth, 8));
        QCOMPARE(r.t.begin->x(), p.beginLeft);
        QCOMPARE(r.t.end->x(), p.endLeft);
    }
}

void TestSelectionControls::aChangeMadeElsewhereIsShown() {
    // The segment set on the session by something else than the controls (a command, a later
    // feature): the bar, the handles and the texts follow it.
    Rig r(100);
    (void)r.session.setSegment(50, 90, Session::Change::BarReleased);
    // 50 * 422 / 100 = 211 columns from 204. No control was touched, so the places can come only
    // from the session's signal.
    QCOMPARE(r.t.bar->geometry(), QRect(415, 327, 168, 8));
    QCOMPARE(r.t.begin->x(), 410);
    QCOMPARE(r.t.end->x(), 578);
    QCOMPARE(r.t.startText->text(), QString("00:00:50"));
    QCOMPARE(r.t.endText->text(), QString("00:01:30"));
}

void TestSelectionControls::aDragWhoseReleaseWasLostEndsAtTheNextMove() {
    Rig r(100);
    QSignalSpy told(&r.session, &Session::segmentChanged);

    r.selection.Btn_beginslipMouseDown(5);
    // 20 pixels right of the press, so the handle goes from 199 to 219.
    r.selection.Btn_beginslipMouseMove(Qt::LeftButton, 25);
    QVERIFY(r.selection.isBeginDragging());
    QCOMPARE(r.t.begin->x(), 219);
    // The pointer comes back with no button held: the drag ends as a release would end it.
    r.selection.Btn_beginslipMouseMove(Qt::NoButton, 45);
    QVERIFY(!r.selection.isBeginDragging());
    // The position that came without a button, 40 right of the press, is not applied; the handle
    // stays where the last held move left it.
    QCOMPARE(r.t.begin->x(), 219);
    QCOMPARE(reasons(told), (Told{Session::Change::StartDragged, Session::Change::StartReleased}));
    // A held button alone does not start a drag again; that takes a new press.
    r.selection.Btn_beginslipMouseMove(Qt::LeftButton, 45);
    QCOMPARE(r.t.begin->x(), 219);
    // The release that comes after all does nothing more.
    r.selection.Btn_beginslipMouseUp();
    // Still the one drag and the one release, so listeners are not told twice that the handle was
    // let go.
    QCOMPARE(told.size(), 2);
}

// Creates a QApplication, which the widgets and the keyboard tests need, before running the slots.
QTEST_MAIN(TestSelectionControls)
#include "test_selection_controls.moc"
