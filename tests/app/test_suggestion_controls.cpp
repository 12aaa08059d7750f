// The suggested parts through the real window, with the analysis and the ranking put in by the test:
// their numbered marks on the track and on the waveform (also magnified), the key H and the button,
// which move the selection to the next part keeping its length, the time boxes in tenths, the button
// off and its hint while there is no part, what a screen reader hears, the setting in the button's
// menu (remembered, and taking the first part of the next file), and a second file that cancels the
// analysis of the first.
#include "app/tmain.h"
#include "common/lang_text.h"
#include "common/suggestion_settings.h"
#include "hook_finder.h"
#include "media_tools.h"
#include "session/session.h"
#include "skin/rdvclimagebutton.h"
#include "sound_test_main.h"
#include "source/mmwaveeditx.h"
#include "suggestion/suggestion_marks.h"
#include "suggestion/suggestions.h"
#include "test_home.h"
#include "widgets/dialogs.h"
#include "widgets/time_edit.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace quavix;

namespace {

constexpr std::int64_t Rate = Segment::Rate;

std::int64_t samples(double seconds) {
    return std::llround(seconds * Rate);
}

QString mainText(const char *key) {
    return langText(QStringLiteral("Main"), QLatin1String(key));
}

// A colour near the marks' own (antialiased edges aside).
bool isMarkColour(QColor c) {
    const QColor mark = SuggestionMarks::markColour();
    const QColor current = SuggestionMarks::currentColour();
    auto near = [&c](const QColor &m) {
        return std::abs(c.red() - m.red()) < 40 && std::abs(c.green() - m.green()) < 40 &&
               std::abs(c.blue() - m.blue()) < 40;
    };
    return near(mark) || near(current);
}

} // namespace

class TestSuggestionControls : public QObject {
    Q_OBJECT

    TestHome m_home;
    QTemporaryDir m_media;
    QString m_song;  // 100 s
    QString m_other; // 60 s
    std::unique_ptr<Tmain> m_window;
    QList<double> m_starts;
    // While set, the analysis waits until it is cancelled (or the flag is cleared).
    std::atomic<bool> m_holdAnalysis{false};
    std::atomic<int> m_cancelled{0};

    template <typename T = QWidget> T *child(const char *name) const {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    [[nodiscard]] TRdVclImageButton *button() const { return child<TRdVclImageButton>("Btn_hook"); }
    [[nodiscard]] Suggestions &suggestions() const { return m_window->suggestions(); }
    [[nodiscard]] const Segment &segment() const { return m_window->session().segment(); }
    void newWindow() {
        m_window = std::make_unique<Tmain>();
        m_window->suggestions().setAnalyser([this](const std::string &, const std::atomic<bool> *cancel) {
            hooks::SongAnalysis song;
            while (m_holdAnalysis && !*cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (*cancel) {
                ++m_cancelled;
                song.cancelled = true;
            } else {
                song.ok = true;
            }
            return song;
        });
        m_window->suggestions().setRanker([this](const hooks::SongAnalysis &, std::int64_t length) {
            std::vector<hooks::Suggestion> found;
            for (double start : m_starts)
                found.push_back({samples(start), samples(start) + length, 0.5});
            return found;
        });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void load(const QString &path) {
        dialogs::queueFileAnswer(path);
        QTest::mouseClick(child<TRdVclImageButton>("Btn_add"), Qt::LeftButton);
        QVERIFY(dialogs::takeMessages().isEmpty());
    }
    void loadAnalysed(const QString &path) {
        load(path);
        QTRY_COMPARE(suggestions().state(), Suggestions::State::Ready);
    }
    void press(const QString &how) {
        if (how == QLatin1String("key"))
            QTest::keyClick(m_window.get(), Qt::Key_H);
        else
            QTest::mouseClick(button(), Qt::LeftButton, {}, button()->rect().center());
    }
    // Opens the button's menu, checks or unchecks its one item, and closes it.
    void setFirstPartFromTheMenu(bool on) {
        bool seen = false;
        QTimer::singleShot(0, this, [&seen, on] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *item = menu->findChild<QAction *>(QStringLiteral("pickFirstSuggestion"));
            QVERIFY(item);
            QCOMPARE(item->text(), mainText("SuggestionFirstOnAdd"));
            QVERIFY(item->isCheckable());
            QCOMPARE(item->isChecked(), !on);
            item->trigger();
            menu->close();
            seen = true;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, button()->rect().center(),
                                button()->mapToGlobal(button()->rect().center()));
        QApplication::sendEvent(button(), &event);
        QVERIFY(seen);
    }

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void marksAreDrawnWhereThePartsAre();
    void keyAndButtonMoveTheSelection_data();
    void keyAndButtonMoveTheSelection();
    void theButtonIsOffWithoutAPart();
    void theSettingIsInTheButtonsMenu();
    void aSecondFileCancelsTheAnalysis();
};

void TestSuggestionControls::initTestCase() {
    QCOMPARE(qgetenv("QUAVIX_PLAYER_SILENT"), QByteArray("1"));
    QVERIFY(m_media.isValid());
    m_song = m_media.filePath("song.mp3");
    m_other = m_media.filePath("other.mp3");
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=100",
                                "-ac", "2", "-b:a", "64k", m_song}));
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60",
                                "-ac", "2", "-b:a", "64k", m_other}));
}

void TestSuggestionControls::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    m_starts = {12.3456, 55.5, 80.25};
    m_holdAnalysis = false;
    m_cancelled = 0;
    newWindow();
}

void TestSuggestionControls::cleanup() {
    m_holdAnalysis = false;
    m_window.reset();
}

void TestSuggestionControls::marksAreDrawnWhereThePartsAre() {
    m_starts = {12.3456, 55.5};
    loadAnalysed(m_song);
    QCOMPARE(suggestions().parts().size(), 2);
    auto *marks = child<SuggestionMarks>("suggestionMarks");
    QVERIFY(marks->isVisible());
    const QWidget *track = child("Pn_length");
    const int totalSec = m_window->session().source().totalSec;
    const QImage strip = marks->grab().toImage();
    const qreal dpr = strip.devicePixelRatio();
    for (int i = 0; i < 2; ++i) {
        const double start = m_starts[i];
        // The badge stands over the part's start on the track, as the bar's seconds are placed.
        const double expected = track->x() + start / totalSec * track->width();
        const QRect badge = marks->badge(i).translated(marks->pos());
        QVERIFY2(std::abs(badge.center().x() - expected) <= 1.0,
                 qPrintable(QString::number(badge.center().x())));
        QVERIFY(badge.bottom() < child("Btn_beginslip")->y());
        QVERIFY(isMarkColour(
            strip.pixelColor(QPoint(marks->badge(i).left() + 2, marks->badge(i).center().y()) * dpr)));
        // The line over the part, at the foot of the strip.
        const int lineX = int(marks->xOf(samples(start + 20)));
        QVERIFY(isMarkColour(strip.pixelColor(QPoint(lineX, marks->height() - 1) * dpr)));
    }
    // Nothing between the parts' ends.
    const int gapX = int(marks->xOf(samples(53.0)));
    QVERIFY(!isMarkColour(strip.pixelColor(QPoint(gapX, marks->height() - 1) * dpr)));

    // The waveform: a line at each part's start and a numbered badge at its foot, whole and magnified.
    auto *wave = child<TKORVELMMWaveEditX>("MMWaveEditX");
    QCOMPARE(wave->marks().size(), 2);
    QCOMPARE(wave->marks()[1].number, 2);
    for (const bool zoomed : {false, true}) {
        if (zoomed) {
            QVERIFY(wave->zoomIn(wave->columnOfSecond(55.5)));
            QVERIFY(wave->zoomIn(wave->columnOfSecond(55.5)));
        }
        const QImage picture = wave->grab().toImage();
        const qreal waveDpr = picture.devicePixelRatio();
        const int column = int(std::floor(wave->columnOfSecond(55.5)));
        QVERIFY(column > 0 && column < wave->width());
        QVERIFY(isMarkColour(picture.pixelColor(QPoint(column, wave->height() / 2) * waveDpr)));
        const QRect badge = wave->markBadge(1);
        QVERIFY(!badge.isEmpty());
        QCOMPARE(badge.left(), column + 1);
        QVERIFY(isMarkColour(picture.pixelColor(QPoint(badge.left() + 2, badge.center().y()) * waveDpr)));
        QVERIFY(!isMarkColour(picture.pixelColor(QPoint(column - 8, wave->height() / 2) * waveDpr)));
    }
    // The first part's start is out of the magnified view: no badge of it.
    QVERIFY(wave->markBadge(0).isEmpty());

    // A click on a number on the track chooses its part.
    QTest::mouseClick(marks, Qt::LeftButton, {}, marks->badge(1).center());
    QCOMPARE(segment().startSample, samples(55.5));
    QCOMPARE(suggestions().current(), 1);
}

void TestSuggestionControls::keyAndButtonMoveTheSelection_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("key H") << "key";
    QTest::newRow("button") << "button";
}

void TestSuggestionControls::keyAndButtonMoveTheSelection() {
    QFETCH(QString, how);
    loadAnalysed(m_song);
    // A 15-second segment: the parts are ranked again for it once it is typed.
    auto *end = child<TimeEdit>("lbl_endtime");
    end->setFocus();
    end->selectAll();
    QTest::keyClicks(end, QStringLiteral("15"));
    QTest::keyClick(end, Qt::Key_Return);
    m_window->setFocus();
    QCOMPARE(segment().lengthSamples(), samples(15));
    QCOMPARE(suggestions().parts().size(), 3);
    QVERIFY(button()->isClickable());

    const struct {
        double start;
        const char *startText, *endText, *said;
    } expected[] = {
        {12.3456, "0:00:12.3", "0:00:27.3", "Suggestion 1 of 3, 0:12.3 to 0:27.3"},
        {55.5, "0:00:55.5", "0:01:10.5", "Suggestion 2 of 3, 0:55.5 to 1:10.5"},
        {80.25, "0:01:20.2", "0:01:35.2", "Suggestion 3 of 3, 1:20.2 to 1:35.2"},
        {12.3456, "0:00:12.3", "0:00:27.3", "Suggestion 1 of 3, 0:12.3 to 0:27.3"},
    };
    QAccessibleInterface *told = QAccessible::queryAccessibleInterface(button());
    QVERIFY(told);
    QCOMPARE(told->text(QAccessible::Name), mainText("Acc_Btn_hook"));
    for (const auto &part : expected) {
        press(how);
        QCOMPARE(segment().startSample, samples(part.start));
        QCOMPARE(segment().lengthSamples(), samples(15));
        QCOMPARE(child<TimeEdit>("lbl_starttime")->text(), QLatin1String(part.startText));
        QCOMPARE(end->text(), QLatin1String(part.endText));
        QCOMPARE(child<QLabel>("lbl_length")->text(), mainText("lbl_length").arg(QStringLiteral("15")));
        QCOMPARE(told->text(QAccessible::Description), QLatin1String(part.said));
    }
    // The part chosen is drawn in the current colour.
    QVERIFY(child<TKORVELMMWaveEditX>("MMWaveEditX")->marks()[0].current);
    // A one-second step goes on from the part's start, its part of a second kept.
    QTest::mouseClick(child<TRdVclImageButton>("Btn_starttime_up"), Qt::LeftButton);
    QCOMPARE(segment().startSample, samples(13.3456));
    QCOMPARE(child<TimeEdit>("lbl_starttime")->text(), QStringLiteral("0:00:13.3"));
}

void TestSuggestionControls::theButtonIsOffWithoutAPart() {
    // No file yet: off, and the hint says what it will do.
    QVERIFY(!button()->isClickable());
    QCOMPARE(button()->toolTip(), mainText("Btn_hookNoFileHint"));
    QVERIFY(QAccessible::queryAccessibleInterface(button())->state().disabled);
    m_starts.clear();
    loadAnalysed(m_song);
    QVERIFY(!button()->isClickable());
    QCOMPARE(button()->toolTip(), mainText("Btn_hookNoneHint"));
    QVERIFY(child<SuggestionMarks>("suggestionMarks")->isHidden());
    const Segment before = segment();
    QTest::keyClick(m_window.get(), Qt::Key_H);
    QTest::mouseClick(button(), Qt::LeftButton, {}, button()->rect().center());
    QCOMPARE(segment(), before);
}

void TestSuggestionControls::theSettingIsInTheButtonsMenu() {
    QVERIFY(!m_window->session().pickFirstSuggestion());
    // Off by default: a new file keeps its first 40 s.
    loadAnalysed(m_song);
    QCOMPARE(segment(), Segment::ofSeconds(0, 40));
    setFirstPartFromTheMenu(true);
    QVERIFY(m_window->session().pickFirstSuggestion());
    QVERIFY(loadPickFirstSuggestion());

    // Remembered: the next run takes the first part of the file it is given.
    newWindow();
    QVERIFY(m_window->session().pickFirstSuggestion());
    loadAnalysed(m_song);
    QCOMPARE(segment().startSample, samples(12.3456));
    QCOMPARE(segment().lengthSamples(), samples(40));
    QCOMPARE(child<TimeEdit>("lbl_starttime")->text(), QStringLiteral("0:00:12.3"));

    setFirstPartFromTheMenu(false);
    QVERIFY(!m_window->session().pickFirstSuggestion());
    QVERIFY(!loadPickFirstSuggestion());
}

void TestSuggestionControls::aSecondFileCancelsTheAnalysis() {
    m_holdAnalysis = true;
    load(m_song);
    QCOMPARE(suggestions().state(), Suggestions::State::Analysing);
    QVERIFY(!button()->isClickable());
    QCOMPARE(button()->toolTip(), mainText("Btn_hookBusyHint"));
    load(m_other);
    QTRY_COMPARE(m_cancelled.load(), 1);
    QCOMPARE(suggestions().state(), Suggestions::State::Analysing);
    m_holdAnalysis = false;
    QTRY_COMPARE(suggestions().state(), Suggestions::State::Ready);
    QCOMPARE(m_cancelled.load(), 1);
    // The parts of the second file (60 s): those that fit it.
    QCOMPARE(suggestions().parts().size(), 1);
    // Closing the window stops an analysis that still runs.
    m_holdAnalysis = true;
    load(m_song);
    m_window->close();
    QTRY_COMPARE(m_cancelled.load(), 2);
}

QUAVIX_SOUND_TEST_MAIN(TestSuggestionControls)
#include "test_suggestion_controls.moc"
