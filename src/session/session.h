// What the user has chosen: the source, the segment of it that becomes the ringtone, and where the
// ringtone goes. The one owner of these choices: controllers write them here and read them from
// here, and every label, edit, bar and handle only shows them.
//
// The setters hold the program's rules in one place: a segment lies within the source and is never
// longer than the longest ringtone; a new source brings its default segment. The signals say what
// changed and, for the segment, why, so that each listener (the track, the preview) reacts as the
// user's act asks. No widget is used, so a command without a window can drive a session too.
#pragma once

#include "common/quavix_limits.h"
#include "common/ringtone_target.h"
#include "session/segment.h"
#include "session/source_probe.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quavix {

class Session : public QObject {
    Q_OBJECT
  public:
    // Why the segment changed: what the user (or the program) did.
    enum class Change {
        NewSource,     // a source was loaded: its default segment
        StartDragged,  // the start handle moves, still held
        EndDragged,    // the end handle moves, still held
        BarDragged,    // the bar moves, still held
        StartReleased, // the start handle was let go
        EndReleased,   // the end handle was let go
        BarReleased,   // the bar was let go
        StartEarlier,  // one-second steps (buttons or keys)
        StartLater,
        EndEarlier,
        EndLater,
        StartTyped, // a time typed into the start or the end box
        EndTyped,
        Fades,      // a fade's length changed; the segment's ends did not
        Suggestion, // a suggested part was chosen: its start, keeping the segment's length
    };
    Q_ENUM(Change)

    // The loaded source.
    struct Source {
        QString path; // as the user chose it
        MediaInfoRecord probe;
        double decodedSeconds = 0; // the length of the sound actually decoded
        int totalSec = 0;          // that length in whole seconds, at least 1 once loaded
        // That length in samples at Segment::Rate: the true end, which a segment reaching the
        // source's last whole second ends at.
        std::int64_t totalSamples = 0;
        [[nodiscard]] bool loaded() const { return !path.isEmpty(); }
    };

    explicit Session(QObject *parent = nullptr);

    [[nodiscard]] const Source &source() const { return m_source; }
    [[nodiscard]] const Segment &segment() const { return m_segment; }
    // The segment's end in whole seconds as the track counts them: the source's last whole second
    // for a segment that ends at its true end.
    [[nodiscard]] int endSec() const;
    [[nodiscard]] const QString &outputPath() const { return m_outputPath; }

    // A new source: its length counts in whole seconds (at least one), and the segment becomes its
    // default, the first min(length, the target's longest) seconds (a shorter source whole, to its true end).
    // Emits sourceChanged, then segmentChanged(NewSource).
    void setSource(const QString &path, const MediaInfoRecord &probe, double decodedSeconds);

    // Sets the segment startSample .. endSample (at Segment::Rate) within the source and the cap. A
    // segment is at least MinSegmentSec long (a source shorter than that is taken whole): a start is
    // kept within 0 .. the source's true end less the minimum, and an end within start + minimum ..
    // the source's end. An end in the source's last part of a second (at its last whole second or
    // past it) is the source's true end. A segment longer than the cap keeps the end the user moved
    // (a drag, a step or a typed end) and moves the other, and a bar pushed to the true end keeps that
    // end: the segment then ends at the last sample and starts the cap before it, between two whole
    // seconds. Any other keeps its start; one that passes the cap only by the last part of a second
    // ends at the cap. Emits segmentChanged when the segment changed, and for a release, a step or a
    // typed time always (the user acted: a running preview may go back to the start). Returns
    // whether the segment changed.
    bool setSegmentSamples(std::int64_t startSample, std::int64_t endSample, Change why);
    // The same for whole seconds.
    bool setSegment(int startSec, int endSec, Change why);

    // The lengths of the fade-in and the fade-out the user wants, in samples at Segment::Rate, each
    // 0 .. the longest fade. The segment holds them as far as it can: the two never longer together
    // than the segment (a shorter segment shortens both in proportion, a longer one gives them back).
    // A fade that was shortened to fit asks for no more than its fitted length. Emits
    // segmentChanged(Fades) when the segment's fades changed; returns whether they did.
    bool setFades(std::int64_t fadeInSamples, std::int64_t fadeOutSamples);
    [[nodiscard]] std::int64_t wantedFadeIn() const { return m_wantedFadeIn; }
    [[nodiscard]] std::int64_t wantedFadeOut() const { return m_wantedFadeOut; }
    // The longest fade, in samples.
    static constexpr std::int64_t MaxFadeSamples = std::int64_t{MaxFadeTenths} * Segment::Rate / 10;

    // Where the next ringtone goes (a folder ending in "/" until a source proposes a file name).
    void setOutputPath(const QString &path);

    // Whether the selection moves to the first suggested part once a new source has been analysed,
    // while the user has not moved it yet. Off unless the user turned it on.
    [[nodiscard]] bool pickFirstSuggestion() const { return m_pickFirstSuggestion; }
    void setPickFirstSuggestion(bool on) { m_pickFirstSuggestion = on; }
    // What the cut becomes, and so the longest segment. A new target whose limit the segment passes
    // shortens it by moving its end, as a drag of the end handle let go there would (segmentChanged
    // with EndReleased, after targetChanged). Returns whether the target changed.
    bool setTarget(RingtoneTarget target);
    [[nodiscard]] RingtoneTarget target() const { return m_target; }
    // The longest segment the target allows, in whole seconds and in samples: every change of the
    // segment holds to it, and every place that needs the limit asks here.
    [[nodiscard]] int maxSegmentSec() const { return maxSecondsOf(m_target); }
    [[nodiscard]] std::int64_t maxSegmentSamples() const {
        return std::int64_t{maxSegmentSec()} * Segment::Rate;
    }
    // The loudness the ringtone is brought to, in LUFS; none: as recorded. Emits levelChanged when
    // it changed.
    void setTargetLoudness(std::optional<double> targetLufs);
    [[nodiscard]] std::optional<double> targetLoudness() const { return m_targetLufs; }
    // The segment's integrated loudness as last measured (fades included), in LUFS; none while it is
    // not known (no source yet). It stays until a new measure replaces it, so that a preview keeps its
    // level while the segment moves. Emits loudnessMeasured when it changed.
    void setMeasuredLoudness(std::optional<double> lufs);
    [[nodiscard]] std::optional<double> measuredLoudness() const { return m_measuredLufs; }
    // The gain in dB that brings the measured segment to the chosen level: none for "as recorded" or
    // while the loudness is not known; at most MaxLevelGainDb.
    [[nodiscard]] std::optional<double> levelGainDb() const;
    static constexpr double MaxLevelGainDb = 24.0;

    // True for the changes made while a handle or the bar is still held.
    [[nodiscard]] static bool isDragging(Change why);

  Q_SIGNALS:
    void sourceChanged();
    void segmentChanged(quavix::Session::Change why);
    void outputChanged(const QString &path);
    void targetChanged(quavix::RingtoneTarget target);
    void levelChanged();
    void loudnessMeasured();

  private:
    // The segment startSample .. endSample under the rules of setSegmentSamples.
    [[nodiscard]] Segment bounded(std::int64_t startSample, std::int64_t endSample, Change why) const;
    // Gives `segment` the wanted fades, shortened to fit it.
    void fitFades(Segment &segment) const;

    Source m_source;
    Segment m_segment;
    QString m_outputPath;
    std::int64_t m_wantedFadeIn = 0;
    std::int64_t m_wantedFadeOut = 0;
    bool m_pickFirstSuggestion = false;
    RingtoneTarget m_target = RingtoneTarget::IphoneRingtone;
    std::optional<double> m_targetLufs;
    std::optional<double> m_measuredLufs;
};

} // namespace quavix
