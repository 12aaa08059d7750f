/*
 * Drives the waveform widget through its public interface and judges it by the state it reports,
 * the signals it sends and the pixels of its grabbed picture. The WAV files are written on demand
 * into one temporary folder, and a file of a given length is shared by the tests that ask for it.
 * A typical test loads a file, lets searchFitScale choose the zoom, sets a selection, and takes a
 * picture or a counter as its baseline before it acts. The functions ending in _data supply the
 * rows for the test of the same name.
 */
#include "source/mmwaveeditx.h"
#include "source/scale_search.h"
#include "source/view_on_track.h"
#include "wav_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace WavFixture;

namespace {

// Counts the mouse presses that reach it.
class Backdrop : public QWidget {
  public:
    // Read at the end of mouseInputIsIgnored, where it must still be 0.
    int presses = 0;

  protected:
    // Qt offers a press that a child does not accept to its parent, so a click the view lets
    // through arrives here and is counted.
    void mousePressEvent(QMouseEvent *event) override {
        ++presses;
        event->accept();
    }
};

// The mask drops the alpha byte, so only the colour is compared. x and y count the image's own
// pixels, which equal widget coordinates at a device pixel ratio of 1.
QRgb pixel(const QImage &img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}
// qRgb sets alpha to 0xFF; masked in the same way as pixel(), the two can be compared directly.
// For example rgb(0, 186, 1) is 0x00BA01.
QRgb rgb(int r, int g, int b) {
    return qRgb(r, g, b) & 0xFFFFFF;
}

} // namespace

// Qt Test finds the private slots by name: initTestCase runs once before the others, and a slot
// ending in _data runs ahead of its namesake to fill the rows. Renaming one of such a pair without
// the other cuts the test off from its data.
class TestWaveView : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void scaleSearchShowsTheWholeFile_data();
    void scaleSearchShowsTheWholeFile();
    void badFileKeepsThePreviousWaveform_data();
    void badFileKeepsThePreviousWaveform();
    void selectionRepaintsWithoutRescanning();
    void theTrackerStripRunsUnderAMagnifiedView();
    void selectionIsClippedToTheView_data();
    void selectionIsClippedToTheView();
    void mouseInputIsIgnored_data();
    void mouseInputIsIgnored();
    void loadKeepsTheEventLoopRunning();
    void destroyingTheViewDuringALoadEndsIt();
    void appearanceComesFromTheStoredValues_data();
    void appearanceComesFromTheStoredValues();
    void savesAScreenshot();

  private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A WAV of seconds of music-like stereo at 44.1 kHz.
    QString musicFile(int seconds);
    // A WAV whose size field says "to the end" over a sparse file of that many seconds of silence.
    QString sparseFile(qint64 seconds);

    // Lives as long as the test object and is removed with it, so the files written for one test
    // are still there for the next.
    QTemporaryDir m_dir;
};

// A failure here makes Qt Test skip the remaining tests, which could not write their files anyway.
void TestWaveView::initTestCase() {
    QVERIFY(m_dir.isValid());
}

// The length is part of the file name, so the 12 s file is generated once and then reused. Tests
// must therefore leave these files unchanged.
QString TestWaveView::musicFile(int seconds) {
    const QString file = path(QStringLiteral("music%1.wav").arg(seconds));
    if (!QFile::exists(file))
        write(file, wav(Layout(), pcm16(music(seconds * 44100))));
    return file;
}

QString TestWaveView::sparseFile(qint64 seconds) {
    const QString file = path(QStringLiteral("silence%1.wav").arg(seconds));
    if (QFile::exists(file))
        return file;
    Layout l;
    // With both size fields at their maximum the header gives no usable length, so the loader has
    // to take the length from the end of the file.
    l.dataSize = 0xFFFFFFFFu;
    l.riffSize = 0xFFFFFFFFu;
    write(file, wav(l, QByteArray()));
    QFile f(file);
    // Growing the file appends zero bytes, which are silent samples, at 4 bytes a frame (two
    // 16-bit channels). An hour is 3600 * 44100 * 4 = 635,040,000 bytes, yet takes hardly any disk
    // space where the file system supports holes.
    f.resize(f.size() + seconds * 44100 * 4);
    return file;
}

void TestWaveView::scaleSearchShowsTheWholeFile_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<int>("width");

    QTest::newRow("1 s") << 1 << false << 422;
    QTest::newRow("12 s") << 12 << false << 422;
    // Generating an hour of real samples would be slow and large, so this row uses the sparse
    // file; the scale depends on the length, not on the sound.
    QTest::newRow("1 hour") << 3600 << true << 422;
    QTest::newRow("1 s in a wider view") << 1 << false << 700;
}

// The search must end on the level where the file exactly fills the view, whatever its length and
// the view's width, and starting from a level that is not the fit.
void TestWaveView::scaleSearchShowsTheWholeFile() {
    QFETCH(int, seconds);
    QFETCH(bool, sparse);
    QFETCH(int, width);

    TKORVELMMWaveEditX view;
    QCOMPARE(view.size(), QSize(422, 197));
    view.resize(width, 197);
    QVERIFY(view.LoadWaveFile(sparse ? sparseFile(seconds) : musicFile(seconds)));
    const quint64 frames = quint64(seconds) * 44100;
    QCOMPARE(view.peaks().frameCount(), frames);
    QCOMPARE(view.peaks().channels(), 2);

    view.SetScaleDown(0); // leave it somewhere else than the fit first
    QVERIFY(quavix::searchFitScale(view));
    int a = 0, b = 0;
    view.GetScaleState(a, b);
    // At the fit the first value equals the view's width and the second is 0; a negative second
    // value, checked further down, is the overflow.
    QCOMPARE(a, width);
    QCOMPARE(b, 0);
    QCOMPARE(view.frameAtColumn(0), 0ull);
    // Column width is one past the last visible column, so it must map to the frame just past the
    // end: for the 1 s file, column 422 gives frame 44100.
    QCOMPARE(view.frameAtColumn(width), frames);
    // Some level at or below the top reports an overflow, so the downward pass ends.
    view.SetScaleDown(float(view.GetScaleCount() - 1));
    view.GetScaleState(a, b);
    QVERIFY(b < 0);
}

void TestWaveView::badFileKeepsThePreviousWaveform_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // The test writes no file for this name, so the bytes in this row go unused.
    QTest::newRow("missing") << QStringLiteral("missing.wav") << QByteArray();
    QTest::newRow("empty") << QStringLiteral("empty.wav") << QByteArray("");
    QByteArray noise(8192, '\0');
    // Repeatable noise: the unsigned product wraps at 32 bits and the cast keeps bits 13 to 20, so
    // i = 1 gives 0xBB. Each run tests the same bytes.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    QTest::newRow("random bytes") << QStringLiteral("noise.wav") << noise;
    QTest::newRow("header only") << QStringLiteral("header.wav") << wav(Layout(), QByteArray());
    // An empty name makes the test pass the temporary folder itself as the file to load.
    QTest::newRow("a folder") << QString() << QByteArray();
}

// Takes the picture, level and selection of a good load, lets a second load fail, and expects each
// of them to be as before. A loader that cleared its state before it knew the new file was
// readable would fail here.
void TestWaveView::badFileKeepsThePreviousWaveform() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    QString bad = m_dir.path();
    if (!name.isEmpty()) {
        bad = path(name);
        if (name != QLatin1String("missing.wav"))
            QVERIFY(write(bad, bytes));
    }

    TKORVELMMWaveEditX view;
    QVERIFY(view.LoadWaveFile(musicFile(12)));
    QVERIFY(quavix::searchFitScale(view));
    view.setSelection(40, 200);
    const QImage before = view.grab().toImage();
    const int level = view.scaleLevel();

    // Attached after the good load, so the single message counted below belongs to the failed one.
    QSignalSpy messages(&view, &TKORVELMMWaveEditX::OnMessage);
    QVERIFY(!view.LoadWaveFile(bad));
    QVERIFY(!view.errorString().isEmpty());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(view.peaks().frameCount(), 12ull * 44100);
    QCOMPARE(view.scaleLevel(), level);
    QVERIFY(view.hasSelection());
    QCOMPARE(view.selectionStart(), 40);
    QCOMPARE(view.selectionEnd(), 200);
    // Comparing the whole picture also catches changes that the accessors above do not report.
    QCOMPARE(view.grab().toImage(), before);
}

void TestWaveView::selectionRepaintsWithoutRescanning() {
    TKORVELMMWaveEditX view;
    // Both spies are attached before the load, so that its one scan is counted; the count must
    // still be 1 after the selection has moved.
    QSignalSpy scans(&view, &TKORVELMMWaveEditX::scanStarted);
    QSignalSpy builds(&view, &TKORVELMMWaveEditX::picturesRebuilt);
    QVERIFY(view.LoadWaveFile(musicFile(12)));
    QVERIFY(quavix::searchFitScale(view));
    const QImage plain = view.grab().toImage();
    QCOMPARE(scans.count(), 1);
    // Loading and searching the scale may rebuild the picture several times, so the later checks
    // compare with this count instead of a fixed number.
    const qsizetype built = builds.count();

    view.setSelection(0, 168);
    // The grab forces a paint. Without it a rebuild put off until painting would not yet show in
    // the counters.
    const QImage first = view.grab().toImage();
    view.setSelection(126, 294);
    const QImage moved = view.grab().toImage();
    QCOMPARE(scans.count(), 1);
    QCOMPARE(builds.count(), built);

    // Inside the band: the selected background near a lane's top edge, the selected waveform at its
    // centre, the selection on the tracker strip; outside it the plain picture.
    const WaveLayout layout = WaveLayout::of(view.size(), WaveStyle());
    // The lane of the first of two channels. Two pixels below its top edge the waveform does not
    // reach, so the background shows there, while the centre line lies on the waveform.
    const QRect lane = layout.lane(0, 2);
    const int edge = lane.top() + 2;
    const int centre = lane.center().y();
    const int tracker = layout.tracker.center().y();
    // Column 100 lies inside the selection 0 to 168 and column 300 outside it, so each of the
    // three heights is checked once in the selected and once in the plain colour.
    QCOMPARE(pixel(first, 100, edge), rgb(51, 51, 51));
    QCOMPARE(pixel(first, 100, centre), rgb(0, 186, 1));
    QCOMPARE(pixel(first, 100, tracker), rgb(0, 186, 1));
    QCOMPARE(pixel(first, 300, edge), rgb(153, 153, 153));
    QCOMPARE(pixel(first, 300, centre), rgb(76, 89, 80));
    QCOMPARE(pixel(first, 300, tracker), rgb(50, 50, 50));
    // The selection has moved to 126 to 294: column 100 must be plain again, with nothing left of
    // the old band.
    QCOMPARE(pixel(moved, 100, edge), rgb(153, 153, 153));
    // The end column belongs to the selection: 294 is still dark and 295 is the first plain one.
    QCOMPARE(pixel(moved, 294, edge), rgb(51, 51, 51));
    QCOMPARE(pixel(moved, 295, edge), rgb(153, 153, 153));
    // The scale is not part of the selection.
    QCOMPARE(first.copy(layout.scale), plain.copy(layout.scale));

    // Clearing must give back the very picture taken before the first selection, again without a
    // rebuild.
    view.clearSelection();
    QCOMPARE(view.grab().toImage(), plain);
    QCOMPARE(builds.count(), built);

    // A new zoom does rebuild the picture, and only once however often it is painted.
    view.SetScaleDown(float(view.scaleLevel() - 1));
    view.grab();
    view.grab();
    QCOMPARE(builds.count(), built + 1);
}

void TestWaveView::theTrackerStripRunsUnderAMagnifiedView() {
    // An hour's file magnified twice around its middle, as the zoom key does at 30:00: the strip
    // under the time scale stays dark across the whole view, over the part of the file the window
    // marks on its track as well; only the selection is drawn on it.
    TKORVELMMWaveEditX view;
    QVERIFY(view.LoadWaveFile(sparseFile(3600)));
    QVERIFY(quavix::searchFitScale(view));
    // The column of 30:00 is asked for anew at each step, since a zoom can move that second to
    // another column.
    for (int step = 0; step < 2; ++step)
        QVERIFY(view.zoomIn(view.columnOfSecond(1800)));
    // Puts 30:00 in the middle: the left edge is 1800 s less half of what the view shows.
    view.scrollToSecond(1800 - view.visibleSeconds() / 2);
    QVERIFY(view.isZoomed());
    const quavix::ViewOnTrack::Mark mark = quavix::ViewOnTrack::mark(
        view.firstVisibleSecond(), view.visibleSeconds(), view.peaks().durationSeconds(), 0, view.width());
    // Makes sure the mark lies well inside the 422 columns, with at least 100 to either side, so
    // that the strip is tested both under the mark and beside it.
    QVERIFY2(mark.left > 100 && mark.left + mark.width < 322, qPrintable(QString::number(mark.left)));

    const WaveLayout layout = WaveLayout::of(view.size(), WaveStyle());
    // Returns an empty string if the strip is dark from column from up to, but not including,
    // column to; otherwise it describes the first pixel that differs, so a failed comparison says
    // where.
    const auto darkAcross = [&layout](const QImage &shot, int from, int to) {
        for (int y = layout.tracker.top(); y <= layout.tracker.bottom(); ++y) {
            for (int x = from; x < to; ++x) {
                if (pixel(shot, x, y) != rgb(50, 50, 50))
                    return QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(pixel(shot, x, y), 6, 16);
            }
        }
        return QString();
    };
    const QImage shot = view.grab().toImage();
    QCOMPARE(darkAcross(shot, 0, view.width()), QString());
    QCOMPARE(darkAcross(shot, mark.left, mark.left + mark.width), QString());

    // With a selection, the strip is green under it and dark beside it.
    view.setSelection(200, 220);
    const QImage selected = view.grab().toImage();
    QCOMPARE(pixel(selected, 210, layout.tracker.center().y()), rgb(0, 186, 1));
    QCOMPARE(darkAcross(selected, 0, 200), QString());
    // Starts at 221 because the selection's end column, 220, is itself drawn green.
    QCOMPARE(darkAcross(selected, 221, view.width()), QString());
}

void TestWaveView::selectionIsClippedToTheView_data() {
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("whole track") << 0 << 421 << 0 << 421;
    // A new view is 422 columns wide, so its last column is 421 and an end of 422 is pulled back
    // by one.
    QTest::newRow("past the right end") << 254 << 422 << 254 << 421;
    QTest::newRow("one column") << 211 << 211 << 211 << 211;
    QTest::newRow("reversed") << 300 << 100 << 100 << 300;
    QTest::newRow("left of the view") << -20 << 10 << 0 << 10;
}

// No file is loaded here: ordering and clipping depend on the view's width alone.
void TestWaveView::selectionIsClippedToTheView() {
    QFETCH(int, x1);
    QFETCH(int, x2);
    QFETCH(int, start);
    QFETCH(int, end);

    TKORVELMMWaveEditX view;
    view.setSelection(x1, x2);
    QVERIFY(view.hasSelection());
    QCOMPARE(view.selectionStart(), start);
    QCOMPARE(view.selectionEnd(), end);
}

void TestWaveView::mouseInputIsIgnored_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled, as after a load") << false;
}

void TestWaveView::mouseInputIsIgnored() {
    QFETCH(bool, enabled);

    Backdrop window;
    window.resize(500, 260);
    // The window is the parent and deletes the view when it goes out of scope.
    auto *view = new TKORVELMMWaveEditX(&window);
    view->move(20, 20);
    QVERIFY(view->LoadWaveFile(musicFile(12)));
    QVERIFY(quavix::searchFitScale(*view));
    view->setSelection(50, 150);
    view->setEnabled(enabled);
    if (!enabled) { // the test tool remarks that a disabled widget takes no clicks; that is the point
        // Each call covers one warning, and Qt Test fails a test when an expected message does not
        // come. The count must therefore fit the clicks sent below.
        for (int i = 0; i < 6; ++i)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("not accepted by receiving widget")));
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage before = view->grab().toImage();
    const int level = view->scaleLevel();

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QTest::mouseMove(view, QPoint(350, 100));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(350, 100));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 60));
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(300, 150));
    // One wheel notch (120 units) with Ctrl held, the usual gesture for zooming; the level must
    // not follow it.
    QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    // Lets anything the input may have posted, such as a repaint, take effect before the state is
    // compared.
    QApplication::processEvents();

    QCOMPARE(view->selectionStart(), 50);
    QCOMPARE(view->selectionEnd(), 150);
    QCOMPARE(view->scaleLevel(), level);
    QCOMPARE(view->grab().toImage(), before);
    QCOMPARE(window.presses, 0); // nor do the clicks fall through to the window behind
}

// LoadWaveFile returns only when the load has ended, but runs events meanwhile. The timer's ticks
// can therefore only be counted before it returns if the event loop is alive during the load.
void TestWaveView::loadKeepsTheEventLoopRunning() {
    const QString big = sparseFile(20 * 60);
    TKORVELMMWaveEditX view;
    QSignalSpy progress(&view, &TKORVELMMWaveEditX::OnProgressIndicator);
    int ticks = 0;
    bool nestedRefused = false;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, &view, [&] {
        // Only the first tick tries a second load, from inside the running one. isLoading is asked
        // first, so a refusal for another reason, before or after the load, does not count.
        if (++ticks == 1)
            nestedRefused = view.isLoading() && !view.LoadWaveFile(musicFile(1));
    });
    timer.start();
    QVERIFY(view.LoadWaveFile(big));
    timer.stop();
    QVERIFY(ticks > 0);
    QVERIFY(nestedRefused); // a second load while one runs is refused, the first goes on
    QCOMPARE(view.peaks().frameCount(), 20ull * 60 * 44100);
    // Delivers progress signals that may still be queued, so that the last one seen is the final
    // 100.
    QApplication::processEvents();
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
}

void TestWaveView::destroyingTheViewDuringALoadEndsIt() {
    const QString big = sparseFile(20 * 60);
    auto *view = new TKORVELMMWaveEditX;
    QPointer<TKORVELMMWaveEditX> guard(view);
    // Fires from the event loop that the load itself runs, so the view is deleted while its own
    // LoadWaveFile is still on the stack. That call must then return false without touching the
    // view's members.
    QTimer::singleShot(1, view, [view] { delete view; });
    QVERIFY(!view->LoadWaveFile(big));
    // The QPointer turned null when the view was deleted; the raw pointer must not be used from
    // here on.
    QVERIFY(guard.isNull());
}

void TestWaveView::appearanceComesFromTheStoredValues_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    // The names are looked up as Qt properties, so they must match the declared spelling exactly,
    // ScaleBackround included.
    QTest::newRow("BackColor") << QByteArray("BackColor") << QVariant(QColor(0x99, 0x99, 0x99));
    QTest::newRow("Waveform") << QByteArray("Waveform") << QVariant(QColor(76, 89, 80));
    QTest::newRow("DB") << QByteArray("DB") << QVariant(QColor(255, 255, 255));
    QTest::newRow("Divider") << QByteArray("Divider") << QVariant(QColor(51, 48, 52));
    QTest::newRow("ScaleBackround") << QByteArray("ScaleBackround") << QVariant(QColor(153, 153, 153));
    QTest::newRow("ScaleTicks") << QByteArray("ScaleTicks") << QVariant(QColor(255, 255, 255));
    QTest::newRow("ScaleNumbers") << QByteArray("ScaleNumbers") << QVariant(QColor(255, 255, 255));
    QTest::newRow("TrackBack") << QByteArray("TrackBack") << QVariant(QColor(50, 50, 50));
    QTest::newRow("TrackPen") << QByteArray("TrackPen") << QVariant(QColor(153, 153, 153));
    QTest::newRow("SelectWavePen") << QByteArray("SelectWavePen") << QVariant(QColor(0, 186, 1));
    QTest::newRow("SelectBkPen") << QByteArray("SelectBkPen") << QVariant(QColor(51, 51, 51));
    QTest::newRow("MinTickSize") << QByteArray("MinTickSize") << QVariant(5);
    QTest::newRow("MajTickSize") << QByteArray("MajTickSize") << QVariant(10);
    QTest::newRow("MinTickInterval") << QByteArray("MinTickInterval") << QVariant(10);
    QTest::newRow("MajTickInterval") << QByteArray("MajTickInterval") << QVariant(80);
    QTest::newRow("ScaleHeight") << QByteArray("ScaleHeight") << QVariant(30);
    QTest::newRow("TrackerHeight") << QByteArray("TrackerHeight") << QVariant(4);
}

void TestWaveView::appearanceComesFromTheStoredValues() {
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    TKORVELMMWaveEditX view;
    QVERIFY(view.LoadWaveFile(musicFile(12)));
    QVERIFY(quavix::searchFitScale(view));
    view.setSelection(100, 200);
    QCOMPARE(view.property(name.constData()), value);

    // Changing it redraws the picture.
    const QImage before = view.grab().toImage();
    // Attached after the first grab, so the one rebuild counted below is the one the new value
    // causes.
    QSignalSpy builds(&view, &TKORVELMMWaveEditX::picturesRebuilt);
    // Sizes grow by 100 so that the change shows: a ScaleHeight of 30 becomes 130 in a view 197
    // high.
    const QVariant other =
        value.typeId() == QMetaType::QColor ? QVariant(QColor(200, 30, 90)) : QVariant(value.toInt() + 100);
    // setProperty returns false for a name the class does not declare, so a misspelt one fails
    // here.
    QVERIFY(view.setProperty(name.constData(), other));
    QCOMPARE(view.property(name.constData()), other);
    const QImage after = view.grab().toImage();
    QCOMPARE(builds.count(), 1);
    if (name != "TrackPen") // kept with the stored appearance, drawn nowhere
        QVERIFY(after != before);
}

void TestWaveView::savesAScreenshot() {
    // A picture to look at: 12 s of music-like signal, fitted, with the first 4 s selected.
    TKORVELMMWaveEditX view;
    QVERIFY(view.LoadWaveFile(musicFile(12)));
    QVERIFY(quavix::searchFitScale(view));
    // Column 140 of 422 over 12 s is 140 / 422 * 12, about 3.98 s.
    view.setSelection(0, 140);
    const QPixmap shot = view.grab();
    // On a high-density screen the pixmap has more pixels than the widget, so its size is compared
    // in device-independent units.
    QCOMPARE(shot.deviceIndependentSize().toSize(), QSize(422, 197));
    // The pixel ratio is part of the name, so runs at different ratios do not overwrite each
    // other's picture.
    const QString file = QCoreApplication::applicationDirPath() +
                         QStringLiteral("/waveform_view@%1x.png").arg(shot.devicePixelRatio());
    QVERIFY(shot.save(file));
}

QTEST_MAIN(TestWaveView)
#include "test_mmwaveeditx.moc"
