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
    m_source.totalSec = static_cast<int>(
        std::clamp(std::trunc(decodedSeconds), 1.0, double(std::numeric_limits<int>::max() / Segment::Rate)));
    m_segment = Segment::ofSeconds(0, std::min(m_source.totalSec, MaxRingtoneSec));
    fitFades(m_segment);
    Q_EMIT sourceChanged();
    Q_EMIT segmentChanged(Change::NewSource);
}

bool Session::isDragging(Change why) {
    return why == Change::StartDragged || why == Change::EndDragged || why == Change::BarDragged;
}

bool Session::setSegment(int startSec, int endSec, Change why) {
    const int total = m_source.totalSec;
    int start = std::clamp(startSec, 0, total);
    int end = std::clamp(endSec, start, total);
    if (end - start > MaxRingtoneSec) {
        const bool endMoved =
            why == Change::EndDragged || why == Change::EndReleased || why == Change::EndLater;
        if (endMoved)
            start = end - MaxRingtoneSec;
        else
            end = start + MaxRingtoneSec;
    }
    Segment next = Segment::ofSeconds(start, end);
    fitFades(next);
    const bool changed = next != m_segment;
    m_segment = next;
    const bool settled = why != Change::NewSource && !isDragging(why);
    if (changed || settled)
        Q_EMIT segmentChanged(why);
    return changed;
}

void Session::fitFades(Segment &segment) const {
    const std::int64_t length = std::max<std::int64_t>(segment.lengthSamples(), 0);
    std::int64_t in = m_wantedFadeIn;
    std::int64_t out = m_wantedFadeOut;
    if (in + out > length) {
        // Both give way in proportion, so that each keeps its share of the segment.
        in = in * length / (in + out);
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
        if (in != m_segment.fadeInSamples && out == m_segment.fadeOutSamples)
            in = std::min(in, length - std::min(out, length));
        in = std::min(in, length);
        out = std::min(out, length - in);
    }
    m_wantedFadeIn = in;
    m_wantedFadeOut = out;
    Segment next = m_segment;
    fitFades(next);
    if (next == m_segment)
        return false;
    m_segment = next;
    Q_EMIT segmentChanged(Change::Fades);
    return true;
}

void Session::setOutputPath(const QString &path) {
    if (path == m_outputPath)
        return;
    m_outputPath = path;
    Q_EMIT outputChanged(m_outputPath);
}

} // namespace quavix
