#include "source/scale_search.h"
#include "source/view_on_track.h"
#include "source/wave_zoom.h"

#include <QTest>

#include <climits>

namespace {

// The zoom behind the view's scale methods, for a view of a given width.
struct ZoomedView {
    WaveZoom zoom;
    int width = 422;
    int GetScaleCount() const { return zoom.levelCount(); }
    void GetScaleState(int &a, int &b) const {
        a = zoom.contentWidth(width);
        b = a - std::max(width, 1);
    }
    void SetScaleDown(float v) { zoom.setLevel(int(std::floor(v))); }
    void SetScaleUp(float v) { zoom.setLevel(int(std::ceil(v))); }
};

} // namespace

class TestWaveZoom : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void searchLandsOnTheWholeFile_data();
    void searchLandsOnTheWholeFile();
    void levelsMagnifyAndShrinkByTwo();
    void timeColumnAndTrackAgree_data();
    void timeColumnAndTrackAgree();
    void theDeepestLevelIsAboutASecondIn40Columns_data();
    void theDeepestLevelIsAboutASecondIn40Columns();
};

void TestWaveZoom::searchLandsOnTheWholeFile_data() {
    QTest::addColumn<qulonglong>("frames");
    QTest::addColumn<int>("width");

    QTest::newRow("1 s") << 44100ull << 422;
    QTest::newRow("4 min") << 240ull * 44100 << 422;
    QTest::newRow("3 h") << 3ull * 3600 * 44100 << 422;
    QTest::newRow("100 h at 192 kHz") << 100ull * 3600 * 192000 << 422;
    QTest::newRow("2^40 frames") << (1ull << 40) << 422;
    QTest::newRow("fewer frames than columns") << 100ull << 422;
    QTest::newRow("one frame") << 1ull << 422;
    QTest::newRow("no frames") << 0ull << 422;
    QTest::newRow("1 s, view of one column") << 44100ull << 1;
    QTest::newRow("1 s, view not laid out") << 44100ull << 0;
    QTest::newRow("3 h, wide view") << 3ull * 3600 * 44100 << 3840;
}

void TestWaveZoom::searchLandsOnTheWholeFile() {
    QFETCH(qulonglong, frames);
    QFETCH(int, width);

    ZoomedView view;
    view.width = width;
    view.zoom.reset(frames);
    view.zoom.setLevel(0); // wherever the last search left it
    QVERIFY(quavix::searchFitScale(view));
    QCOMPARE(view.zoom.level(), view.zoom.fitLevel());
    QVERIFY(view.zoom.fitLevel() <= view.GetScaleCount() - 1);
    int a = 0, b = 0;
    view.GetScaleState(a, b);
    QCOMPARE(b, 0);
    // The last column ends at the last frame (a view of no width counts as one column).
    const int columns = std::max(width, 1);
    QCOMPARE(view.zoom.frameAtColumn(0, width), 0ull);
    QCOMPARE(view.zoom.frameAtColumn(columns, width), std::uint64_t(frames));
    if (frames > 0)
        QCOMPARE(view.zoom.columnOfFrame(double(frames), width), double(columns));
}

void TestWaveZoom::levelsMagnifyAndShrinkByTwo() {
    WaveZoom zoom;
    zoom.reset(422ull * 1024);
    const int fit = zoom.fitLevel();
    QCOMPARE(zoom.frameAtColumn(1, 422), 1024ull);
    zoom.setLevel(fit - 1);
    QCOMPARE(zoom.contentWidth(422), 844);
    QCOMPARE(zoom.frameAtColumn(1, 422), 512ull);
    zoom.setLevel(fit + 1);
    QCOMPARE(zoom.contentWidth(422), 211);
    QCOMPARE(zoom.frameAtColumn(1, 422), 2048ull);
    zoom.setLevel(0);
    QVERIFY(zoom.contentWidth(422) > 422);
    zoom.setLevel(-5);
    QCOMPARE(zoom.level(), 0);
    zoom.setLevel(1000);
    QCOMPARE(zoom.level(), zoom.levelCount() - 1);

    zoom.reset(1ull << 40); // magnified 2^31 times the width no longer fits an int
    zoom.setLevel(0);
    QCOMPARE(zoom.contentWidth(422), INT_MAX);
}

// 6400 s (1 h 46 min 40 s) at 44100 Hz across the window's 422 columns, which are the track's too.
void TestWaveZoom::timeColumnAndTrackAgree_data() {
    QTest::addColumn<int>("below");         // levels below the fit
    QTest::addColumn<double>("askedFirst"); // the second the view is asked to start at
    QTest::addColumn<double>("second");     // a second in view
    QTest::addColumn<double>("first");      // got: the second the view starts at
    QTest::addColumn<double>("column");     // and the column of `second`
    QTest::addColumn<int>("markLeft");      // the view's mark on the track (at x = 204)
    QTest::addColumn<int>("markWidth");

    QTest::newRow("whole file: no window") << 0 << 5025.0 << 3200.0 << 0.0 << 211.0 << 204 << 422;
    QTest::newRow("400 s from 1:23:45") << 4 << 5025.0 << 5225.0 << 5025.0 << 211.0 << 535 << 26;
    QTest::newRow("400 s, asked before the start") << 4 << -10.0 << 100.0 << 0.0 << 105.5 << 204 << 26;
    QTest::newRow("12.5 s from 1:23:45") << 9 << 5025.0 << 5031.25 << 5025.0 << 211.0 << 535 << 1;
    QTest::newRow("12.5 s, asked past the end: the file's last 12.5 s")
        << 9 << 6399.0 << 6400.0 << 6387.5 << 422.0 << 625 << 1;
}

void TestWaveZoom::timeColumnAndTrackAgree() {
    QFETCH(int, below);
    QFETCH(double, askedFirst);
    QFETCH(double, second);
    QFETCH(double, first);
    QFETCH(double, column);
    constexpr int Rate = 44100;
    constexpr int Width = 422;
    WaveZoom zoom;
    zoom.reset(6400ull * Rate);
    zoom.setLevel(zoom.fitLevel() - below);
    zoom.setFirstFrame(askedFirst * Rate);

    QCOMPARE(double(zoom.firstFrame()) / Rate, first);
    QCOMPARE(zoom.columnOfFrame(second * Rate, Width), column);
    // ... and back: the column's first frame is the second's.
    const double back = double(zoom.frameAtColumn(std::int64_t(column), Width));
    QVERIFY(std::abs(back - (first * Rate + std::floor(column) * zoom.visibleFrames() / Width)) <= 1.0);
    const quavix::ViewOnTrack::Mark mark =
        quavix::ViewOnTrack::mark(first, zoom.visibleFrames() / Rate, 6400.0, 204, Width);
    QTEST(mark.left, "markLeft");
    QTEST(mark.width, "markWidth");
}

void TestWaveZoom::theDeepestLevelIsAboutASecondIn40Columns_data() {
    QTest::addColumn<qulonglong>("seconds");
    QTest::addColumn<int>("below"); // levels below the fit
    QTest::newRow("10 s: the fit is close enough") << 10ull << 0;
    QTest::newRow("3 min: 11.25 s in view") << 180ull << 4;
    QTest::newRow("107 min: 12.5 s in view") << 6400ull << 9;
    QTest::newRow("3 h: 10.5 s in view") << 10800ull << 10;
}

void TestWaveZoom::theDeepestLevelIsAboutASecondIn40Columns() {
    QFETCH(qulonglong, seconds);
    QFETCH(int, below);
    WaveZoom zoom;
    zoom.reset(seconds * 44100);
    QCOMPARE(zoom.fitLevel() - zoom.deepestLevel(44100, 422, 40), below);
    // A second takes at most about 40 columns there (5 % more at most), and more one level deeper.
    zoom.setLevel(zoom.fitLevel() - below);
    if (below > 0)
        QVERIFY(zoom.columnOfFrame(44100, 422) <= 42.0);
    zoom.setLevel(zoom.fitLevel() - below - 1);
    QVERIFY(zoom.columnOfFrame(44100, 422) > 42.0);
}

QTEST_APPLESS_MAIN(TestWaveZoom)
#include "test_wave_zoom.moc"
