// The selection controls on plain widgets laid out as in the window, without the window: where the
// bar, the handles and the waveform selection go for a segment, and the default segment of a source.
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

    Track() {
        track->setGeometry(204, 380, 422, 5);
        bar->setGeometry(204, 327, 422, 8);
        begin->setGeometry(198, 323, 11, 11);
        end->setGeometry(620, 323, 11, 11);
    }
    SelectionWidgets widgets() const {
        SelectionWidgets w;
        w.Pn_length = track;
        w.playbar = bar;
        w.Btn_beginslip = begin;
        w.Btn_endslip = end;
        w.lbl_starttime = startText;
        w.lbl_endtime = endText;
        return w;
    }
};

} // namespace

class TestSelectionControls : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void timechangPlacesBarHandlesAndWaveform_data();
    void timechangPlacesBarHandlesAndWaveform();
    void defaultSegment_data();
    void defaultSegment();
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

QTEST_MAIN(TestSelectionControls)
#include "test_selection_controls.moc"
