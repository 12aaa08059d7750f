// The suggested parts of the loaded source: the parts worth ringing that the hook finder proposes, and
// the choice of one of them as the segment.
//
// Once a source is loaded (its waveform already shows), its sound is analysed on a worker thread; a
// new source cancels the analysis of the one before, and so does the window closing. The analysis is
// ranked for the segment's length when it ends, and again when the user settles on another length
// (not on every step of a drag). Choosing a part moves the segment there, keeping its length; the
// session holds the part's start exactly, generally between two whole seconds.
//
// The views (the marks on the track and on the waveform, the button) draw from this state and listen
// to changed().
#pragma once

#include "session/session.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quavix::hooks {
struct SongAnalysis;
struct Suggestion;
} // namespace quavix::hooks

namespace quavix {

// One suggested part, in samples at Segment::Rate.
struct SuggestedPart {
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;
    friend bool operator==(const SuggestedPart &, const SuggestedPart &) = default;
};

class Suggestions : public QObject {
    Q_OBJECT
  public:
    enum class State {
        NoSource,  // nothing loaded yet
        Analysing, // the worker reads the source
        Ready,     // analysed: parts() holds what was found for the segment's length (maybe nothing)
        Failed,    // the source could not be analysed
    };
    Q_ENUM(State)

    // The most parts proposed.
    static constexpr int MaxParts = 3;

    // Analyses the song at a path (on the worker; polls `cancel`), and ranks an analysis for a length
    // in samples at Segment::Rate (on the window's thread: fast). The hook finder's by default; tests
    // put their own here.
    using Analyser =
        std::function<hooks::SongAnalysis(const std::string &path, const std::atomic<bool> *cancel)>;
    using Ranker = std::function<std::vector<hooks::Suggestion>(const hooks::SongAnalysis &song,
                                                                std::int64_t lengthSamples)>;

    explicit Suggestions(Session &session, QObject *parent = nullptr);
    // Cancels a running analysis and waits for its worker to end.
    ~Suggestions() override;

    void setAnalyser(Analyser analyser) { m_analyse = std::move(analyser); }
    void setRanker(Ranker ranker) { m_rank = std::move(ranker); }
    // Other work during which no part is chosen (a load, an export); asked before every choice.
    void setOtherWorkQuery(std::function<bool()> running) { m_otherWork = std::move(running); }

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QList<SuggestedPart> &parts() const { return m_parts; }
    // The part last chosen, while the parts stay the same; -1 when none.
    [[nodiscard]] int current() const { return m_current; }
    // A part may be chosen now: there is one, and no other work runs.
    [[nodiscard]] bool canChoose() const;
    // Whether the user moved the selection since the source was loaded.
    [[nodiscard]] bool selectionTouched() const { return m_touched; }

    // Moves the segment to the part after the one chosen last (the first after the last), keeping its
    // length. Returns false when no part may be chosen now.
    bool next();
    // Moves the segment to part `index`, keeping its length.
    bool choose(int index);

    // What a screen reader says of part `index`: "Suggestion 1 of 3, 1:23.4 to 1:53.4".
    [[nodiscard]] QString describe(int index) const;
    // A time as it is said: "1:23.4", "0:05", "1:02:03.5" (tenths, truncated, when not whole).
    [[nodiscard]] static QString spokenTime(qint64 milliseconds);

    // The window closes: a running analysis is cancelled (its worker ends soon; the destructor waits).
    void stop();

    // The first part is taken once the analysis has ended, or, when other work ran then (the load of
    // the source itself ends after its analysis may have), once that work has ended: the window says
    // so here. A selection the user moved or made a ringtone of meanwhile (selectionAccepted) stays.
    void otherWorkEnded();
    void selectionAccepted();

  Q_SIGNALS:
    // The state, the parts or the current part changed.
    void changed();
    // Part `index` was chosen: the segment now lies on it.
    void chosen(int index);

  private:
    struct Job;

    void sourceChanged();
    void segmentChanged(Session::Change why);
    void startAnalysis(const QString &path);
    void jobEnded(const std::shared_ptr<Job> &job);
    void analysed(std::shared_ptr<const hooks::SongAnalysis> song);
    void rank();
    void cancelRunning();
    void takePendingPart();

    Session &m_session;
    Analyser m_analyse;
    Ranker m_rank;
    std::function<bool()> m_otherWork;
    State m_state = State::NoSource;
    std::shared_ptr<const hooks::SongAnalysis> m_song;
    QList<SuggestedPart> m_parts;
    std::int64_t m_rankedLength = 0;
    int m_current = -1;
    bool m_touched = false;
    // The first part is to be taken as soon as no other work runs.
    bool m_pickPending = false;
    // The analysis of the current source, and every worker not yet ended (cancelled ones among them).
    std::shared_ptr<Job> m_job;
    std::vector<std::shared_ptr<Job>> m_running;
};

} // namespace quavix
