// The suggested parts on a session, with the analysis and the ranking put in by the test: a part chosen
// keeps the segment's length and its exact start, the choice cycles, a settled new length is ranked
// again (a drag is not), the first part is taken for a user who asked for it and has not moved the
// selection, and a new source or the end of the controller cancels a running analysis.
#include "hook_finder.h"
#include "session/session.h"
#include "suggestion/suggestions.h"
#include "test_home.h"

#include <QSignalSpy>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using namespace quavix;

namespace {

using Change = Session::Change;
constexpr std::int64_t Rate = Segment::Rate;

std::int64_t samples(double seconds) {
    return std::llround(seconds * Rate);
}

// An analysis that waits until the test lets it end (or it is cancelled), and tells which songs it
// began and which were cancelled.
struct Gate {
    std::mutex mutex;
    std::condition_variable wake;
    bool open = true;
    QStringList started;
    QStringList cancelled;

    Suggestions::Analyser analyser() {
        return [this](const std::string &path, const std::atomic<bool> *cancel) {
            std::unique_lock lock(mutex);
            started << QString::fromStdString(path);
            hooks::SongAnalysis song;
            // Polls the flag as the hook finder does; the test never leaves it waiting for long.
            while (!open && !cancel->load())
                wake.wait_for(lock, std::chrono::milliseconds(5));
            if (cancel->load()) {
                cancelled << QString::fromStdString(path);
                song.cancelled = true;
                return song;
            }
            song.ok = true;
            song.durationSec = 100;
            return song;
        };
    }
    void reset() {
        std::lock_guard lock(mutex);
        open = true;
        started.clear();
        cancelled.clear();
    }
    void setOpen(bool on) {
        {
            std::lock_guard lock(mutex);
            open = on;
        }
        wake.notify_all();
    }
    QStringList startedSongs() {
        std::lock_guard lock(mutex);
        return started;
    }
    QStringList cancelledSongs() {
        std::lock_guard lock(mutex);
        return cancelled;
    }
};

// Parts starting at these seconds, as far as a part of the length asked fits in 100 s; counts the
// rankings and remembers the lengths asked.
struct Ranking {
    QList<double> starts{12.3456, 55.5, 80.25};
    QList<std::int64_t> lengths;

    Suggestions::Ranker ranker() {
        return [this](const hooks::SongAnalysis &, std::int64_t length) {
            lengths << length;
            std::vector<hooks::Suggestion> found;
            for (double start : starts) {
                if (samples(start) + length <= samples(100))
                    found.push_back({samples(start), samples(start) + length, 0.5});
            }
            return found;
        };
    }
};

} // namespace

class TestSuggestions : public QObject {
    Q_OBJECT

    TestHome m_home;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Suggestions> m_suggestions;
    Gate m_gate;
    Ranking m_ranking;

    void make() {
        m_session = std::make_unique<Session>();
        m_suggestions = std::make_unique<Suggestions>(*m_session);
        m_suggestions->setAnalyser(m_gate.analyser());
        m_suggestions->setRanker(m_ranking.ranker());
    }
    // Loads a 100-second song and waits until its analysis has been ranked.
    void loadAnalysed(const QString &path = QStringLiteral("/music/song.mp3")) {
        m_session->setSource(path, MediaInfoRecord{}, 100.0);
        QTRY_COMPARE(m_suggestions->state(), Suggestions::State::Ready);
    }
    [[nodiscard]] const Segment &segment() const { return m_session->segment(); }

  private Q_SLOTS:
    void init();
    void cleanup();
    void aPartKeepsTheLengthAndItsExactStart_data();
    void aPartKeepsTheLengthAndItsExactStart();
    void nextCyclesThroughTheParts();
    void aSettledLengthIsRankedAgainNotADrag();
    void nothingToChooseWithoutParts();
    void theFirstPartIsTakenWhenAskedAndUntouched_data();
    void theFirstPartIsTakenWhenAskedAndUntouched();
    void theFirstPartWaitsForOtherWork_data();
    void theFirstPartWaitsForOtherWork();
    void aSecondSourceCancelsTheRunningAnalysis();
    void theEndOfTheControllerCancelsTheAnalysis();
    void whatIsSaid_data();
    void whatIsSaid();
};

void TestSuggestions::init() {
    m_gate.reset();
    m_ranking = Ranking{};
    make();
}

void TestSuggestions::cleanup() {
    m_gate.setOpen(true);
    m_suggestions.reset();
    m_session.reset();
}

void TestSuggestions::aPartKeepsTheLengthAndItsExactStart_data() {
    QTest::addColumn<double>("length"); // the segment's, set before the parts are ranked
    QTest::addColumn<double>("start");  // of the only part
    QTest::newRow("the default 40 s, between two seconds") << 40.0 << 12.3456;
    QTest::newRow("a shorter segment") << 17.5 << 55.5;
    QTest::newRow("ending at the true end") << 20.0 << 80.0;
    QTest::newRow("starting at the first sample") << 30.0 << 0.0;
}

void TestSuggestions::aPartKeepsTheLengthAndItsExactStart() {
    QFETCH(double, length);
    QFETCH(double, start);
    m_ranking.starts = {start};
    loadAnalysed();
    (void)m_session->setSegmentSamples(0, samples(length), Change::EndTyped);
    QCOMPARE(m_suggestions->parts().size(), 1);
    QSignalSpy changes(m_session.get(), &Session::segmentChanged);
    QVERIFY(m_suggestions->next());
    QCOMPARE(segment().startSample, samples(start));
    QCOMPARE(segment().lengthSamples(), samples(length));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<Change>(), Change::Suggestion);
    QCOMPARE(m_suggestions->current(), 0);
}

void TestSuggestions::nextCyclesThroughTheParts() {
    loadAnalysed();
    // At 40 s the part at 80.25 s does not fit: two parts.
    QCOMPARE(m_suggestions->parts().size(), 2);
    QList<std::int64_t> starts;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_suggestions->next());
        starts << segment().startSample;
    }
    QCOMPARE(starts, (QList<std::int64_t>{samples(12.3456), samples(55.5), samples(12.3456)}));
    // A part chosen by its number, and the next one from there.
    QVERIFY(m_suggestions->choose(1));
    QVERIFY(m_suggestions->next());
    QCOMPARE(segment().startSample, samples(12.3456));
    QVERIFY(!m_suggestions->choose(2));
}

void TestSuggestions::aSettledLengthIsRankedAgainNotADrag() {
    loadAnalysed();
    QCOMPARE(m_ranking.lengths, (QList<std::int64_t>{samples(40)}));
    QVERIFY(m_suggestions->next());
    // The end is dragged: nothing is ranked until it is let go.
    (void)m_session->setSegment(0, 30, Change::EndDragged);
    (void)m_session->setSegment(0, 15, Change::EndDragged);
    QCOMPARE(m_ranking.lengths.size(), 1);
    QCOMPARE(m_suggestions->current(), 0);
    (void)m_session->setSegment(0, 15, Change::EndReleased);
    QCOMPARE(m_ranking.lengths, (QList<std::int64_t>{samples(40), samples(15)}));
    QCOMPARE(m_suggestions->parts().size(), 3);
    QCOMPARE(m_suggestions->parts()[2], (SuggestedPart{samples(80.25), samples(95.25)}));
    QCOMPARE(m_suggestions->current(), -1);
    // The same length moved elsewhere, a fade and a part chosen rank nothing again.
    (void)m_session->setSegment(5, 20, Change::BarReleased);
    (void)m_session->setFades(Rate, Rate);
    QVERIFY(m_suggestions->next());
    QCOMPARE(m_ranking.lengths.size(), 2);
}

void TestSuggestions::nothingToChooseWithoutParts() {
    m_ranking.starts.clear();
    QVERIFY(!m_suggestions->next()); // no source yet
    QCOMPARE(m_suggestions->state(), Suggestions::State::NoSource);
    loadAnalysed();
    QVERIFY(!m_suggestions->canChoose());
    QVERIFY(!m_suggestions->next());
    QCOMPARE(segment(), Segment::ofSeconds(0, 40));
    // Parts, but other work runs: none is chosen.
    m_ranking.starts = {12.3456};
    (void)m_session->setSegment(0, 20, Change::EndTyped);
    QCOMPARE(m_suggestions->parts().size(), 1);
    bool busy = true;
    m_suggestions->setOtherWorkQuery([&busy] { return busy; });
    QVERIFY(!m_suggestions->next());
    busy = false;
    QVERIFY(m_suggestions->next());
}

void TestSuggestions::theFirstPartIsTakenWhenAskedAndUntouched_data() {
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("meanwhile"); // what the user did while the analysis ran
    QTest::addColumn<bool>("taken");
    QTest::newRow("asked, untouched") << true << "nothing" << true;
    QTest::newRow("asked, the bar moved") << true << "bar" << false;
    QTest::newRow("asked, the end held") << true << "drag" << false;
    QTest::newRow("asked, a fade set") << true << "fade" << true;
    QTest::newRow("not asked, untouched") << false << "nothing" << false;
    QTest::newRow("not asked, the bar moved") << false << "bar" << false;
}

void TestSuggestions::theFirstPartIsTakenWhenAskedAndUntouched() {
    QFETCH(bool, asked);
    QFETCH(QString, meanwhile);
    QFETCH(bool, taken);
    m_session->setPickFirstSuggestion(asked);
    m_gate.setOpen(false);
    m_session->setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, 100.0);
    QCOMPARE(m_suggestions->state(), Suggestions::State::Analysing);
    if (meanwhile == QLatin1String("bar"))
        (void)m_session->setSegment(3, 43, Change::BarReleased);
    else if (meanwhile == QLatin1String("drag"))
        (void)m_session->setSegment(0, 35, Change::EndDragged);
    else if (meanwhile == QLatin1String("fade"))
        (void)m_session->setFades(Rate, 0);
    const Segment before = segment();
    m_gate.setOpen(true);
    QTRY_COMPARE(m_suggestions->state(), Suggestions::State::Ready);
    if (taken) {
        QCOMPARE(segment().startSample, samples(12.3456));
        QCOMPARE(segment().lengthSamples(), samples(40));
        QCOMPARE(m_suggestions->current(), 0);
    } else {
        QCOMPARE(segment(), before);
        QCOMPARE(m_suggestions->current(), -1);
    }
}

void TestSuggestions::theFirstPartWaitsForOtherWork_data() {
    QTest::addColumn<bool>("accepted"); // a ringtone was made of the selection while the work ran
    QTest::newRow("the load ends") << false;
    QTest::newRow("a ringtone made of the selection") << true;
}

void TestSuggestions::theFirstPartWaitsForOtherWork() {
    QFETCH(bool, accepted);
    m_session->setPickFirstSuggestion(true);
    bool busy = true;
    m_suggestions->setOtherWorkQuery([&busy] { return busy; });
    loadAnalysed();
    QCOMPARE(segment(), Segment::ofSeconds(0, 40));
    if (accepted)
        m_suggestions->selectionAccepted();
    busy = false;
    m_suggestions->otherWorkEnded();
    QCOMPARE(segment().startSample, accepted ? 0 : samples(12.3456));
    // Taken once only.
    (void)m_session->setSegment(2, 42, Change::BarReleased);
    m_suggestions->otherWorkEnded();
    QCOMPARE(segment(), Segment::ofSeconds(2, 42));
}

void TestSuggestions::aSecondSourceCancelsTheRunningAnalysis() {
    m_gate.setOpen(false);
    m_session->setSource(QStringLiteral("/music/first.mp3"), MediaInfoRecord{}, 100.0);
    QTRY_COMPARE(m_gate.startedSongs().size(), 1);
    m_session->setSource(QStringLiteral("/music/second.mp3"), MediaInfoRecord{}, 100.0);
    // The first analysis ends, cancelled, while the second waits for the gate.
    QTRY_COMPARE(m_gate.cancelledSongs(), QStringList{QStringLiteral("/music/first.mp3")});
    QCOMPARE(m_suggestions->state(), Suggestions::State::Analysing);
    QVERIFY(m_suggestions->parts().isEmpty());
    m_gate.setOpen(true);
    QTRY_COMPARE(m_suggestions->state(), Suggestions::State::Ready);
    QCOMPARE(m_gate.startedSongs(),
             (QStringList{QStringLiteral("/music/first.mp3"), QStringLiteral("/music/second.mp3")}));
    QCOMPARE(m_gate.cancelledSongs().size(), 1);
    QCOMPARE(m_suggestions->parts().size(), 2);
}

void TestSuggestions::theEndOfTheControllerCancelsTheAnalysis() {
    m_gate.setOpen(false);
    m_session->setSource(QStringLiteral("/music/song.mp3"), MediaInfoRecord{}, 100.0);
    QTRY_COMPARE(m_gate.startedSongs().size(), 1);
    // The window closing: the analysis is cancelled, and the controller's end waits for its worker.
    m_suggestions->stop();
    QCOMPARE(m_suggestions->state(), Suggestions::State::Failed);
    m_suggestions.reset();
    QCOMPARE(m_gate.cancelledSongs().size(), 1);
}

void TestSuggestions::whatIsSaid_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("said");
    QTest::newRow("between seconds") << 53.4 << 30.0 << "Suggestion 1 of 1, 0:53.4 to 1:23.4";
    QTest::newRow("whole seconds") << 5.0 << 20.0 << "Suggestion 1 of 1, 0:05 to 0:25";
    QTest::newRow("tenths truncated") << 12.3456 << 17.5 << "Suggestion 1 of 1, 0:12.3 to 0:29.8";
}

void TestSuggestions::whatIsSaid() {
    QFETCH(double, start);
    QFETCH(double, length);
    QFETCH(QString, said);
    m_ranking.starts = {start};
    loadAnalysed();
    (void)m_session->setSegmentSamples(0, samples(length), Change::EndTyped);
    QCOMPARE(m_suggestions->describe(0), said);
    QVERIFY(m_suggestions->next());
    QCOMPARE(m_suggestions->describe(0), said);
    QCOMPARE(Suggestions::spokenTime(3723500), QStringLiteral("1:02:03.5"));
}

QTEST_GUILESS_MAIN(TestSuggestions)
#include "test_suggestions.moc"
