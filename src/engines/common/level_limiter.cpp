#include "level_limiter.h"

#include <algorithm>
#include <cmath>

namespace quavix::engines {

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

PeakLimiter::PeakLimiter(int channels, int sampleRate, const LevelSettings &settings)
    : m_channels(std::max(channels, 1)),
      m_lookAhead(std::max(2, static_cast<int>(std::lround(LevelSettings::AttackMs * sampleRate / 1000.0)))),
      m_gain(dbToGain(settings.gainDb)), m_gainTarget(m_gain), m_ceiling(dbToGain(settings.ceilingDb)),
      m_releaseCoef(1.0 - std::exp(-1000.0 / (LevelSettings::ReleaseMs * sampleRate))) {
    reset();
}

void PeakLimiter::reset() {
    m_pending.assign(static_cast<size_t>(m_lookAhead) * static_cast<size_t>(m_channels), 0.0f);
    m_in = 0;
    m_needs.clear();
    m_holds.assign(static_cast<size_t>(m_lookAhead), 1.0);
    m_holdSum = static_cast<double>(m_lookAhead);
    m_hold = 1.0;
    m_leastGain = 1.0;
    m_recorded.clear();
    m_frame.assign(static_cast<size_t>(m_channels), 0.0f);
    // Silence before the first frame, pushed through like any other but never handed on: the gains
    // of the frames before the first see it coming, so that a peak in the very first frame is held too.
    m_in = -(m_lookAhead - 1);
    std::vector<std::vector<float>> none;
    for (int k = 0; k < m_lookAhead - 1; ++k)
        push(m_frame.data(), 1.0, none);
    m_leastGain = 1.0;
}

void PeakLimiter::push(const float *frame, double need, std::vector<std::vector<float>> &out) {
    // Frames are counted from the first real one; the silence before it counts below 0.
    const int64_t j = m_in++;
    const int64_t ring = j + m_lookAhead; // never negative
    const size_t slot = static_cast<size_t>(ring % m_lookAhead) * static_cast<size_t>(m_channels);
    // The frame that leaves now is the one that came in L - 1 frames ago: its slot is the next one.
    const int64_t n = j - (m_lookAhead - 1);
    std::copy(frame, frame + m_channels, m_pending.begin() + static_cast<std::ptrdiff_t>(slot));

    while (!m_needs.empty() && m_needs.back().second >= need)
        m_needs.pop_back();
    m_needs.emplace_back(j, need);
    while (m_needs.front().first <= j - m_lookAhead)
        m_needs.pop_front();
    const double least = m_needs.front().second; // the least need over frames n .. j
    m_hold = least <= m_hold ? least : m_hold + (least - m_hold) * m_releaseCoef;
    const size_t h = static_cast<size_t>((n + 2 * m_lookAhead) % m_lookAhead);
    m_holdSum += m_hold - m_holds[h];
    m_holds[h] = m_hold;
    if (n < 0)
        return; // the silence before the first frame
    const double gain = std::min(1.0, m_holdSum / m_lookAhead);
    m_leastGain = std::min(m_leastGain, gain);
    if (m_record)
        m_recorded.push_back(static_cast<float>(gain));

    const size_t from =
        static_cast<size_t>((n + 2 * m_lookAhead) % m_lookAhead) * static_cast<size_t>(m_channels);
    for (int c = 0; c < m_channels; ++c)
        out[static_cast<size_t>(c)].push_back(
            static_cast<float>(m_pending[from + static_cast<size_t>(c)] * gain));
}

void PeakLimiter::setGainDb(double gainDb, int glideFrames) {
    m_gainTarget = dbToGain(gainDb);
    m_glideLeft = std::max(glideFrames, 0);
    if (m_glideLeft == 0)
        m_gain = m_gainTarget;
    else
        m_gainStep = (m_gainTarget - m_gain) / m_glideLeft;
}

int PeakLimiter::process(const float *const *planes, int offset, int count,
                         std::vector<std::vector<float>> &out) {
    out.resize(static_cast<size_t>(m_channels));
    const size_t before = out[0].size();
    for (int k = 0; k < count; ++k) {
        if (m_glideLeft > 0)
            m_gain = --m_glideLeft == 0 ? m_gainTarget : m_gain + m_gainStep;
        double peak = 0.0;
        for (int c = 0; c < m_channels; ++c) {
            const float v = static_cast<float>(planes[c][offset + k] * m_gain);
            m_frame[static_cast<size_t>(c)] = v;
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
        }
        push(m_frame.data(), peak > m_ceiling ? m_ceiling / peak : 1.0, out);
    }
    return static_cast<int>(out[0].size() - before);
}

int PeakLimiter::finish(std::vector<std::vector<float>> &out) {
    out.resize(static_cast<size_t>(m_channels));
    const size_t before = out[0].size();
    std::fill(m_frame.begin(), m_frame.end(), 0.0f);
    // Silence follows: it needs no reduction, and only the held real frames are handed on.
    for (int k = 0; k < m_lookAhead - 1; ++k)
        push(m_frame.data(), 1.0, out);
    return static_cast<int>(out[0].size() - before);
}

} // namespace quavix::engines
