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
    next.fadeInSamples = m_segment.fadeInSamples;
    next.fadeOutSamples = m_segment.fadeOutSamples;
    const bool changed = next != m_segment;
    m_segment = next;
    const bool settled = why != Change::NewSource && !isDragging(why);
    if (changed || settled)
        Q_EMIT segmentChanged(why);
    return changed;
}

void Session::setOutputPath(const QString &path) {
    if (path == m_outputPath)
        return;
    m_outputPath = path;
    Q_EMIT outputChanged(m_outputPath);
}

} // namespace quavix
