/*
 * Converts between frames of the file and columns of the view at a chosen zoom. The state is the
 * file's length, the level and the window's first frame; a level counts only by its distance from
 * the fit, as a power of two. reset() starts a new file, and later level changes end in
 * setFirstFrame(), which pulls the window back inside the file.
 */
#include "source/wave_zoom.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace {
int atLeastOne(int viewWidth) {
    return std::max(viewWidth, 1);
}
} // namespace

void WaveZoom::reset(std::uint64_t frames) {
    m_frames = frames;
    // Enough levels to magnify down to about one frame per column of a typical view.
    const int log2Frames = frames > 0 ? static_cast<int>(std::bit_width(frames)) - 1 : 0;
    // 10,000,000 frames give log2Frames 23 and fit 15, so level 0 spans about 305 frames. The
    // minimum of 1 leaves a magnified level even for an empty file.
    m_fitLevel = std::max(1, log2Frames - 8);
    m_level = m_fitLevel;
    m_first = 0;
}

void WaveZoom::setLevel(int level) {
    m_level = std::clamp(level, 0, levelCount() - 1);
    setFirstFrame(static_cast<double>(m_first));
}

double WaveZoom::visibleFrames() const {
    return std::ldexp(static_cast<double>(m_frames), m_level - m_fitLevel);
}

void WaveZoom::setFirstFrame(double frame) {
    const double last = static_cast<double>(m_frames) - visibleFrames();
    // !(frame > 0) also sends NaN to the start, which must not reach llround().
    if (m_level >= m_fitLevel || last <= 0 || !(frame > 0)) {
        m_first = 0;
        return;
    }
    m_first = static_cast<std::uint64_t>(std::llround(std::min(frame, last)));
}

void WaveZoom::zoomAround(int level, double frame, double column, int viewWidth) {
    m_level = std::clamp(level, 0, levelCount() - 1);
    // Needs the new level already set, as visibleFrames() depends on it. With 1,000,000 frames one
    // level below the fit, keeping frame 500,000 at column 250 of 1000 starts the window at
    // 375,000.
    setFirstFrame(frame - column * visibleFrames() / atLeastOne(viewWidth));
}

int WaveZoom::deepestLevel(int sampleRate, int viewWidth, int maxColumnsPerSecond) const {
    if (m_frames == 0 || sampleRate <= 0 || maxColumnsPerSecond <= 0)
        return m_fitLevel;
    // Frames a column at the fit, against the frames a column may hold at least.
    const double fitPerColumn = static_cast<double>(m_frames) / atLeastOne(viewWidth);
    const double leastPerColumn = static_cast<double>(sampleRate) / maxColumnsPerSecond;
    if (fitPerColumn <= leastPerColumn)
        return m_fitLevel;
    // About: a level that passes the most columns a second by under 5 % is still taken.
    const int below = static_cast<int>(std::floor(std::log2(fitPerColumn / leastPerColumn * 1.05)));
    // 10,000,000 frames in 1000 columns are 10,000 a column; at 44,100 Hz and 100 columns a second
    // the least is 441, so the view may go 4 levels below the fit.
    return std::clamp(m_fitLevel - below, 0, m_fitLevel);
}

int WaveZoom::contentWidth(int viewWidth) const {
    const std::int64_t width = atLeastOne(viewWidth);
    if (m_level >= m_fitLevel)
        return static_cast<int>(width >> std::min(m_level - m_fitLevel, 62));
    const int shift = m_fitLevel - m_level;
    // The shift is tested first: below 31, an int width shifted left still fits in 64 bits.
    if (shift >= 31 || (width << shift) > INT_MAX)
        return INT_MAX;
    return static_cast<int>(width << shift);
}

std::uint64_t WaveZoom::frameAtColumn(std::int64_t x, int viewWidth) const {
    if (x <= 0)
        return m_first;
    // x * frames * 2^(level - fit) / width, exactly.
    using U = unsigned __int128;
    // The product can exceed 64 bits, and a double would lose exact frames above 2^53.
    U numerator = static_cast<U>(x) * m_frames;
    U denominator = static_cast<U>(atLeastOne(viewWidth));
    if (m_level >= m_fitLevel)
        numerator <<= (m_level - m_fitLevel);
    else
        denominator <<= (m_fitLevel - m_level);
    const U frame = numerator / denominator + m_first;
    return frame > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(frame);
}

double WaveZoom::columnOfFrame(double frame, int viewWidth) const {
    if (m_frames == 0)
        return 0.0;
    const double scale = std::ldexp(1.0, m_level - m_fitLevel); // frames shown per frame of the fit
    return (frame - static_cast<double>(m_first)) * atLeastOne(viewWidth) /
           (static_cast<double>(m_frames) * scale);
}
