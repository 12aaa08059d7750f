#include "source/scale_search.h"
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

QTEST_APPLESS_MAIN(TestWaveZoom)
#include "test_wave_zoom.moc"
