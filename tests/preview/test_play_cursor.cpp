#include "preview/play_cursor.h"

#include <QTest>

using namespace quavix;
using namespace quavix::PlayCursor;

namespace {
// The track (204, 422 wide) and the waveform view 2 pixels into its panel, which starts at 202: the
// view's columns are the track's.
constexpr int L = 204;
constexpr int W = 422;
constexpr int WaveLeft = 2;
} // namespace

class TestPlayCursor : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void startOfSelection();
    void playPosition_data();
    void playPosition();
};

void TestPlayCursor::startOfSelection() {
    QCOMPARE(atSelectionStart(L, L, WaveLeft), (Place{204, 2}));
    QCOMPARE(atSelectionStart(250, L, WaveLeft), (Place{250, 48}));
}

void TestPlayCursor::playPosition_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("playSec");
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("barX");
    QTest::addColumn<int>("waveX");

    // The cursor marks the end of the second being played.
    QTest::newRow("100 s, second 0 is a second ahead") << 100 << 0 << 204 << true << 208 << 6;
    QTest::newRow("100 s, second 10: same window column") << 100 << 10 << 204 << true << 250 << 48;
    QTest::newRow("not right of the bar's left end: stays") << 100 << 10 << 250 << false << 0 << 0;
    QTest::newRow("one pixel right of it") << 100 << 10 << 249 << true << 250 << 48;
    // 27 / 422 is rounded below before it is multiplied by 422: the waveform line stands a column left.
    QTest::newRow("422 s: the waveform line divides first") << 422 << 26 << 204 << true << 231 << 28;
    QTest::newRow("no duration") << 0 << 5 << 204 << false << 0 << 0;
}

void TestPlayCursor::playPosition() {
    QFETCH(int, total);
    QFETCH(int, playSec);
    QFETCH(int, barLeft);
    QFETCH(bool, moves);

    const std::optional<Place> place = atPlayPosition(playSec, barLeft, L, W, total, WaveLeft);
    QCOMPARE(place.has_value(), moves);
    if (moves) {
        QTEST(place->barX, "barX");
        QTEST(place->waveX, "waveX");
    }
}

QTEST_APPLESS_MAIN(TestPlayCursor)
#include "test_play_cursor.moc"
