/*
 * Keeps the chosen source, segment, fades, loudness and target, and announces changes by signals.
 * New segment ends go through bounded, which applies the minimum, the true end and the cap, and
 * then through fitFades, which shortens the wanted fades to the result; setFades needs only the
 * second step. A value is stored before its signal goes out, so a directly connected slot reads
 * the new state.
 */
#include "session/session.h"

#include "common/quavix_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quavix {

Session::Session(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("session"));
}

void Session::setSource(const QString &path, const MediaInfoRecord &probe, double decodedSeconds) {
    m_source.path = path;
    m_source.probe = probe;
    m_source.decodedSeconds = decodedSeconds;
    // The upper limit keeps the cast to int defined. A 0.4-second source counts as 1 second here,
    // while totalSamples holds its real 19200 samples.
    m_source.totalSec = static_cast<int>(
        std::clamp(std::trunc(decodedSeconds), 1.0, double(std::numeric_limits<int>::max() / Segment::Rate)));
    m_source.totalSamples = std::max<std::int64_t>(1, std::llround(decodedSeconds * Segment::Rate));
    // bounded reads the new totals, so m_source must be filled first. The segment is complete
    // before sourceChanged, whose listeners may read it.
    m_segment = bounded(0, maxSegmentSamples(), Change::NewSource);
    fitFades(m_segment);
    Q_EMIT sourceChanged();
    Q_EMIT segmentChanged(Change::NewSource);
}

bool Session::isDragging(Change why) {
    return why == Change::StartDragged || why == Change::EndDragged || why == Change::BarDragged;
}

Segment Session::bounded(std::int64_t startSample, std::int64_t endSample, Change why) const {
    constexpr std::int64_t Rate = Segment::Rate;
    const std::int64_t cap = maxSegmentSamples();
    const std::int64_t total = m_source.totalSamples;
    // For a source shorter than the minimum this is the whole source, which keeps the lower bounds
    // of both clamps from passing the upper ones.
    const std::int64_t minimum = std::min(std::int64_t{MinSegmentSec} * Rate, total);
    std::int64_t start = std::clamp<std::int64_t>(startSample, 0, total - minimum);
    std::int64_t end = std::clamp<std::int64_t>(endSample, start + minimum, total);
    // An end in the source's last part of a second is its true end.
    const bool atTrueEnd = end >= std::int64_t{m_source.totalSec} * Rate;
    if (atTrueEnd)
        end = total;
    // With a 100.5-second source and a 40-second cap, 60 .. 100 has by now grown to 60 .. 100.5;
    // EndTyped makes it 60.5 .. 100.5, StartTyped 60 .. 100.
    if (end - start > cap) {
        // The end the user moved stays; so does the true end that the bar was pushed to.
        const bool endMoved = why == Change::EndDragged || why == Change::EndReleased ||
                              why == Change::EndEarlier || why == Change::EndLater || why == Change::EndTyped;
        const bool barToTheEnd = atTrueEnd && (why == Change::BarDragged || why == Change::BarReleased);
        if (endMoved || barToTheEnd)
            start = end - cap;
        else
            end = start + cap;
    }
    return {start, end, m_segment.fadeInSamples, m_segment.fadeOutSamples};
}

bool Session::setSegment(int startSec, int endSec, Change why) {
    return setSegmentSamples(std::int64_t{startSec} * Segment::Rate, std::int64_t{endSec} * Segment::Rate,
                             why);
}

bool Session::setSegmentSamples(std::int64_t startSample, std::int64_t endSample, Change why) {
    Segment next = bounded(startSample, endSample, why);
    // bounded only copied the old fades; they are fitted before the comparison, which covers them
    // too.
    fitFades(next);
    const bool changed = next != m_segment;
    m_segment = next;
    const bool settled = why != Change::NewSource && !isDragging(why);
    if (changed || settled)
        Q_EMIT segmentChanged(why);
    return changed;
}

int Session::endSec() const {
    // Dividing the samples would give 0 for a 0.4-second source, whose totalSec is 1.
    if (m_source.loaded() && m_segment.endSample >= m_source.totalSamples)
        return m_source.totalSec;
    return m_segment.endSec();
}

void Session::fitFades(Segment &segment) const {
    const std::int64_t length = std::max<std::int64_t>(segment.lengthSamples(), 0);
    std::int64_t in = m_wantedFadeIn;
    std::int64_t out = m_wantedFadeOut;
    if (in + out > length) {
        // Both give way in proportion, so that each keeps its share of the segment.
        in = in * length / (in + out);
        // The remainder makes the sum exactly length: 300 and 100 wanted in 200 samples become 150
        // and 50.
        out = length - in;
    }
    segment.fadeInSamples = in;
    segment.fadeOutSamples = out;
}

bool Session::setFades(std::int64_t fadeInSamples, std::int64_t fadeOutSamples) {
    std::int64_t in = std::clamp<std::int64_t>(fadeInSamples, 0, MaxFadeSamples);
    std::int64_t out = std::clamp<std::int64_t>(fadeOutSamples, 0, MaxFadeSamples);
    if (m_source.loaded()) {
        // The fade that changed gives way to the other one, which stays as the user sees it.
        const std::int64_t length = std::max<std::int64_t>(m_segment.lengthSamples(), 0);
        // The comparison is with the fitted lengths. In a 200-sample segment with a fade-out of
        // 120, a fade-in raised to 150 stops at 80; if both changed, the fade-out gives way below.
        if (in != m_segment.fadeInSamples && out == m_segment.fadeOutSamples)
            in = std::min(in, length - std::min(out, length));
        in = std::min(in, length);
        out = std::min(out, length - in);
    }
    m_wantedFadeIn = in;
    m_wantedFadeOut = out;
    Segment next = m_segment;
    fitFades(next);
    // The wanted lengths may have changed even so: with no source loaded the segment is empty and
    // both fades fit to 0.
    if (next == m_segment)
        return false;
    m_segment = next;
    Q_EMIT segmentChanged(Change::Fades);
    return true;
}

void Session::setTargetLoudness(std::optional<double> targetLufs) {
    if (targetLufs == m_targetLufs)
        return;
    m_targetLufs = targetLufs;
    Q_EMIT levelChanged();
}

void Session::setMeasuredLoudness(std::optional<double> lufs) {
    if (lufs == m_measuredLufs)
        return;
    m_measuredLufs = lufs;
    Q_EMIT loudnessMeasured();
}

std::optional<double> Session::levelGainDb() const {
    // Silence measures -infinity: no gain brings it to a level.
    if (!m_targetLufs || !m_measuredLufs || !std::isfinite(*m_measuredLufs))
        return std::nullopt;
    // Only a raise is capped: from -50 to -14 LUFS gives 24 dB, not 36.
    return std::min(*m_targetLufs - *m_measuredLufs, MaxLevelGainDb);
}

void Session::setOutputPath(const QString &path) {
    if (path == m_outputPath)
        return;
    m_outputPath = path;
    Q_EMIT outputChanged(m_outputPath);
}

bool Session::setTarget(RingtoneTarget target) {
    if (target == m_target)
        return false;
    m_target = target;
    Q_EMIT targetChanged(m_target);
    // maxSegmentSamples already follows the new target here. A higher limit leaves the segment as
    // it is.
    if (m_source.loaded() && m_segment.lengthSamples() > maxSegmentSamples())
        (void)setSegmentSamples(m_segment.startSample, m_segment.startSample + maxSegmentSamples(),
                                Change::EndReleased);
    return true;
}

} // namespace quavix
