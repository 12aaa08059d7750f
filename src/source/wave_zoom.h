// The zoom levels of the waveform view. Level fitLevel() shows the whole file exactly across the view;
// each level below it doubles the magnification (the waveform overflows the view to the right), each
// level above halves it (the waveform takes the left part of the view).
//
// The view's scale search relies on two facts: the level just below the fit always overflows, for any
// length of file and any view width (a width below 1 counts as 1), and the fit level itself never does.
#pragma once

#include <cstdint>

class WaveZoom {
  public:
    static constexpr int ZoomOutLevels = 3;

    // Sets up the levels for a file of frames frames and selects the fit.
    void reset(std::uint64_t frames);

    [[nodiscard]] std::uint64_t frames() const { return m_frames; }
    [[nodiscard]] int levelCount() const { return m_fitLevel + 1 + ZoomOutLevels; }
    [[nodiscard]] int fitLevel() const { return m_fitLevel; }
    [[nodiscard]] int level() const { return m_level; }
    // Selects level, clamped to 0 .. levelCount() - 1.
    void setLevel(int level);

    // Columns the whole file takes at the current level in a view viewWidth columns wide, at most INT_MAX.
    [[nodiscard]] int contentWidth(int viewWidth) const;
    // The first frame shown in column x of a view viewWidth columns wide (past the end beyond the file).
    [[nodiscard]] std::uint64_t frameAtColumn(std::int64_t x, int viewWidth) const;
    // The column, with its fraction, where frame lies.
    [[nodiscard]] double columnOfFrame(double frame, int viewWidth) const;

  private:
    std::uint64_t m_frames = 0;
    int m_fitLevel = 1;
    int m_level = 1;
};
