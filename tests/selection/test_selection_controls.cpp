// The selection controls on plain widgets laid out as in the window, without the window: where the
// bar, the handles and the waveform selection go for a segment, the default segment of a source, and
// what each handle drag, bar drag and one-second step does to the segment and to a running preview.
#include "common/time_text.h"
#include "preview/preview_port.h"
#include "selection/selection_controls.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace quavix;

namespace {

// Records every request made of the preview.
class RecordingPreview : public PreviewPort {
  public:
    QStringList calls;
    bool active = false;

    bool isActive() const override { return active; }
    void stop() override { calls << "stop"; }
    void closeFile() override { calls << "closeFile"; }
    void seekToStart() override { calls << "seekToStart"; }
    void stopTimer() override { calls << "stopTimer"; }
    void restartTimer() override { calls << "restartTimer"; }
    void hideCursor() override { calls << "hideCursor"; }
    void showCursor() override { calls << "showCursor"; }
    void placeCursorAtStart() override { calls << "placeCursorAtStart"; }
};

// The track, the bar, the handles and the time texts at their places in the window.
struct Track {
    QWidget window;
    QWidget *track = new QWidget(&window);
    QWidget *bar = new QWidget(&window);
    QWidget *begin = new QWidget(&window);
    QWidget *end = new QWidget(&window);
    QLabel *startText = new QLabel(QStringLiteral("00:00:00"), &window);
    QLabel *endText = new QLabel(QStringLiteral("00:00:00"), &window);
    QLabel *playText = new QLabel(QStringLiteral("00:00:00"), &window);
    QWidget *resultPanel = new QWidget(&window);

    Track() {
        track->setGeometry(204, 380, 422, 5);
        bar->setGeometry(204, 327, 422, 8);
        begin->setGeometry(198, 323, 11, 11);
        end->setGeometry(620, 323, 11, 11);
        resultPanel->setGeometry(152, 110, 418, 228);
        resultPanel->hide();
    }
    SelectionWidgets widgets() const {
        SelectionWidgets w;
        w.Pn_length = track;
        w.playbar = bar;
        w.Btn_beginslip = begin;
        w.Btn_endslip = end;
        w.lbl_starttime = startText;
        w.lbl_endtime = endText;
        w.lbl_playtime = playText;
        w.resultPanel = resultPanel;
        return w;
    }
};

enum class Op { BeginDrag, EndDrag, BarDrag, StartEarlier, StartLater, EndEarlier, EndLater };

// A press at x = 5 in the control, one move per delta of the pointer, and the release.
void drag(SelectionControls &selection, Op op, const QList<int> &moves) {
    constexpr int PressX = 5;
    using Down = void (SelectionControls::*)(int);
    using Move = void (SelectionControls::*)(Qt::MouseButtons, int);
    using Up = void (SelectionControls::*)();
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
    for (int dx : moves)
        (selection.*move)(Qt::LeftButton, PressX + dx);
    (selection.*up)();
}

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

} // namespace

Q_DECLARE_METATYPE(Op)

class TestSelectionControls : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void timechangPlacesBarHandlesAndWaveform_data();
    void timechangPlacesBarHandlesAndWaveform();
    void defaultSegment_data();
    void defaultSegment();
    void controlsMoveSegmentAndPreview_data();
    void controlsMoveSegmentAndPreview();
    void aDragWhoseReleaseWasLostEndsAtTheNextMove();
};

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
    QTest::newRow("50 .. 90 of 100 s")
        << 100 << 50 << 90 << QRect(415, 327, 168, 8) << 410 << 578 << 211 << 379;
    QTest::newRow("all of 12 s") << 12 << 0 << 12 << QRect(204, 327, 422, 8) << 199 << 621 << 0 << 422;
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
    Track t;
    RecordingPreview preview;
    SelectionControls selection(t.widgets(), preview);
    selection.initHalfKnob();
    QCOMPARE(selection.segment().HalfKnob, 5);
    selection.showDefaultSegment(totalSec);

    QSignalSpy columns(&selection, &SelectionControls::waveSelectionChanged);
    selection.timechang(startSec, endSec);
    QCOMPARE(t.bar->geometry(), bar);
    QCOMPARE(t.begin->pos(), QPoint(beginLeft, 323));
    QCOMPARE(t.end->pos(), QPoint(endLeft, 323));
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns[0], (QVariantList{x1, x2}));
    // Placing the selection alone never moves a preview.
    QVERIFY(preview.calls.isEmpty());
}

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
    Track t;
    t.startText->setText(QStringLiteral("00:01:00"));
    RecordingPreview preview;
    SelectionControls selection(t.widgets(), preview);
    selection.initHalfKnob();
    QSignalSpy columns(&selection, &SelectionControls::waveSelectionChanged);

    selection.showDefaultSegment(totalSec);
    selection.fitMaxSpan(totalSec);
    QCOMPARE(selection.segment().StartSec, 0);
    QCOMPARE(selection.segment().EndSec, endSec);
    QCOMPARE(selection.segment().TotalSec, totalSec);
    QCOMPARE(selection.segment().MaxSpanPx, maxSpan);
    QCOMPARE(t.startText->text(), QString("00:00:00"));
    QCOMPARE(t.endText->text(), endText);
    QCOMPARE(columns.size(), 1);
    QCOMPARE(t.begin->x(), 199);
}

void TestSelectionControls::controlsMoveSegmentAndPreview_data() {
    QTest::addColumn<int>("totalSec"); // 0: nothing loaded yet, the layout's own places
    // Steps taken before, with no preview: end later, then start later, this many times.
    QTest::addColumn<int>("endUps");
    QTest::addColumn<int>("startUps");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("resultShown");
    QTest::addColumn<int>("startSec");
    QTest::addColumn<int>("endSec");
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("beginLeft");
    QTest::addColumn<int>("endLeft");
    QTest::addColumn<QString>("playText");
    QTest::addColumn<QStringList>("calls"); // what the preview was asked, in order

    const QList<int> none;
    const QStringList moved = {"stopTimer",   "hideCursor",   "placeCursorAtStart",
                               "seekToStart", "restartTimer", "showCursor"};
    const QStringList resumed = {"stopTimer", "hideCursor", "placeCursorAtStart", "restartTimer",
                                 "showCursor"};
    const QString zero = QStringLiteral("00:00:00");

    // 100 s: the default 0 .. 40 is a 168-pixel bar at 204 with the handles at 199 and 367.
    QTest::newRow("end past 40 s pushes the start; the release moves the preview")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{20} << true << false << 4 << 44 << 224 << 168 << 219
        << 387 << zero << moved;
    QTest::newRow("end beyond the track is the source's end")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{1000} << false << false << 60 << 100 << 458 << 168
        << 453 << 621 << zero << QStringList();
    QTest::newRow("end left against the begin handle; a moved end leaves the preview alone")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{-500} << true << false << 0 << 1 << 204 << 5 << 199
        << 204 << zero << QStringList();
    QTest::newRow("begin right against the end handle; the release seeks, the timer runs on")
        << 100 << 0 << 0 << Op::BeginDrag << QList<int>{500} << true << false << 38 << 40 << 367 << 5 << 362
        << 367 << zero << QStringList{"hideCursor", "placeCursorAtStart", "seekToStart", "showCursor"};
    QTest::newRow("begin pressed and released in place leaves the preview alone")
        << 100 << 0 << 0 << Op::BeginDrag << none << true << false << 0 << 40 << 204 << 168 << 199 << 367
        << zero << QStringList();
    // From 10 .. 50 the first move pulls the end along; the second, far past the start, is ignored.
    QTest::newRow("quick drag past the start stops short of it")
        << 100 << 10 << 0 << Op::BeginDrag << QList<int>{-20, -100} << false << false << 5 << 45 << 226 << 168
        << 221 << 389 << zero << QStringList();
    QTest::newRow("bar to the right end of a long source; the release moves the preview")
        << 1000 << 0 << 0 << Op::BarDrag << QList<int>{1000} << true << false << 960 << 1000 << 610 << 16
        << 605 << 621 << zero << moved;
    QTest::newRow("bar before any load stays; handles one pixel right")
        << 0 << 0 << 0 << Op::BarDrag << QList<int>{30} << false << false << 0 << 0 << 204 << 422 << 199
        << 621 << zero << QStringList();
    QTest::newRow("start earlier at full length moves the window")
        << 100 << 10 << 0 << Op::StartEarlier << none << true << false << 9 << 49 << 241 << 168 << 236 << 404
        << zero << moved;
    QTest::newRow("end later at full length moves the window and shows its start")
        << 100 << 10 << 0 << Op::EndLater << none << true << false << 11 << 51 << 250 << 168 << 245 << 413
        << "00:00:11" << moved;
    QTest::newRow("start earlier at 0 still moves the preview to the start")
        << 100 << 0 << 0 << Op::StartEarlier << none << true << false << 0 << 40 << 204 << 168 << 199 << 367
        << zero << moved;
    QTest::newRow("start later at the end still moves the preview to the start")
        << 100 << 0 << 40 << Op::StartLater << none << true << false << 40 << 40 << 372 << 0 << 367 << 367
        << zero << moved;
    QTest::newRow("start later with no preview places the hidden cursor only")
        << 100 << 0 << 0 << Op::StartLater << none << false << false << 1 << 40 << 208 << 164 << 203 << 367
        << zero << QStringList{"placeCursorAtStart"};
    QTest::newRow("end later at the source's end: the preview plays on where it was")
        << 30 << 0 << 0 << Op::EndLater << none << true << false << 0 << 30 << 204 << 422 << 199 << 621
        << zero << resumed;
    QTest::newRow("end later below the cap: the preview plays on where it was")
        << 100 << 0 << 5 << Op::EndLater << none << true << false << 5 << 41 << 225 << 151 << 220 << 371
        << zero << resumed;
    QTest::newRow("end earlier at the start keeps the seconds")
        << 100 << 0 << 40 << Op::EndEarlier << none << true << false << 40 << 40 << 372 << 0 << 367 << 367
        << zero << QStringList();
    QTest::newRow("end earlier leaves the preview to the play timer")
        << 100 << 0 << 0 << Op::EndEarlier << none << true << false << 0 << 39 << 204 << 164 << 199 << 363
        << zero << QStringList();
    QTest::newRow("result panel shown: a handle drag moves nothing")
        << 100 << 0 << 0 << Op::EndDrag << QList<int>{20} << true << true << 0 << 40 << 204 << 168 << 199
        << 367 << zero << QStringList();
    QTest::newRow("result panel shown: a bar drag moves nothing")
        << 100 << 0 << 0 << Op::BarDrag << QList<int>{20} << true << true << 0 << 40 << 204 << 168 << 199
        << 367 << zero << QStringList();
}

void TestSelectionControls::controlsMoveSegmentAndPreview() {
    QFETCH(int, totalSec);
    QFETCH(int, endUps);
    QFETCH(int, startUps);
    QFETCH(Op, op);
    QFETCH(QList<int>, moves);
    QFETCH(bool, playing);
    QFETCH(bool, resultShown);
    QFETCH(int, startSec);
    QFETCH(int, endSec);
    QFETCH(int, barLeft);
    QFETCH(int, barWidth);
    QFETCH(int, beginLeft);
    QFETCH(int, endLeft);

    Track t;
    RecordingPreview preview;
    SelectionControls selection(t.widgets(), preview);
    selection.initHalfKnob();
    if (totalSec > 0) {
        selection.showDefaultSegment(totalSec);
        selection.fitMaxSpan(totalSec);
    }
    for (int i = 0; i < endUps; ++i)
        selection.Btn_endtime_upClick();
    for (int i = 0; i < startUps; ++i)
        selection.Btn_starttime_upClick();
    preview.calls.clear();
    t.playText->setText(QStringLiteral("00:00:00"));
    preview.active = playing;
    t.resultPanel->setVisible(resultShown);
    QSignalSpy columns(&selection, &SelectionControls::waveSelectionChanged);

    act(selection, op, moves);

    QCOMPARE(selection.segment().StartSec, startSec);
    QCOMPARE(selection.segment().EndSec, endSec);
    QCOMPARE(t.bar->geometry(), QRect(barLeft, 327, barWidth, 8));
    QCOMPARE(t.begin->pos(), QPoint(beginLeft, 323));
    QCOMPARE(t.end->pos(), QPoint(endLeft, 323));
    QCOMPARE(t.startText->text(), SecToTimeText(startSec));
    QCOMPARE(t.endText->text(), SecToTimeText(endSec));
    QTEST(t.playText->text(), "playText");
    QTEST(preview.calls, "calls");
    // The waveform shows the bar's columns whenever a control acted.
    const bool dragged = op == Op::BeginDrag || op == Op::EndDrag || op == Op::BarDrag;
    if (!resultShown && !(dragged && moves.isEmpty())) {
        QVERIFY(!columns.isEmpty());
        QCOMPARE(columns.last(), (QVariantList{barLeft - 204, barLeft - 204 + barWidth}));
    } else {
        QVERIFY(columns.isEmpty());
    }
    const DragState &d = selection.drag();
    QVERIFY(!d.BeginDrag && !d.EndDrag && !d.BarDrag);
}

void TestSelectionControls::aDragWhoseReleaseWasLostEndsAtTheNextMove() {
    Track t;
    RecordingPreview preview;
    SelectionControls selection(t.widgets(), preview);
    selection.initHalfKnob();
    selection.showDefaultSegment(100);
    selection.fitMaxSpan(100);
    preview.active = true;

    selection.Btn_beginslipMouseDown(5);
    selection.Btn_beginslipMouseMove(Qt::LeftButton, 25);
    QVERIFY(selection.isBeginDragging());
    QCOMPARE(t.begin->x(), 219);
    // The pointer comes back with no button held: the drag ends as a release would end it.
    selection.Btn_beginslipMouseMove(Qt::NoButton, 45);
    QVERIFY(!selection.isBeginDragging());
    QCOMPARE(t.begin->x(), 219);
    QCOMPARE(preview.calls, (QStringList{"hideCursor", "placeCursorAtStart", "seekToStart", "showCursor"}));
    selection.Btn_beginslipMouseMove(Qt::LeftButton, 45);
    QCOMPARE(t.begin->x(), 219);
    // The release that comes after all does nothing more.
    selection.Btn_beginslipMouseUp();
    QCOMPARE(preview.calls.size(), 4);
}

QTEST_MAIN(TestSelectionControls)
#include "test_selection_controls.moc"
