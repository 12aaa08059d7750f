// The zoom levels of the waveform view. Level fitLevel() shows the whole file exactly across the view;
// each level below it doubles the magnification (the waveform overflows the view to the right), each
// level above halves it (the waveform takes the left part of the view).
//
// Magnified, the view shows a window of the file that starts at firstFrame(); every column maps from
// there. At the fit and above, the view starts at the file's start.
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
    // Selects level, clamped to 0 .. levelCount() - 1; the window starts where it did, as far as
    // the file allows.
    void setLevel(int level);

    // The first frame in view, and the frames the view's width spans at the current level.
    [[nodiscard]] std::uint64_t firstFrame() const { return m_first; }
    [[nodiscard]] double visibleFrames() const;
    // Moves the window to start at frame, kept so that the view stays within the file (always 0 at the
    // fit and above).
    void setFirstFrame(double frame);
    // Selects level so that frame stays at column (of a view viewWidth wide), as far as the file
    // allows: zooming around the pointer.
    void zoomAround(int level, double frame, double column, int viewWidth);
    // The deepest level a view viewWidth columns wide may go to for a file of sampleRate frames a
    // second: about one second across maxColumnsPerSecond columns (at most 5 % more), never below
    // level 0 nor above the fit.
    [[nodiscard]] int deepestLevel(int sampleRate, int viewWidth, int maxColumnsPerSecond) const;

    // Columns the whole file takes at the current level in a view viewWidth columns wide, at most INT_MAX.
    [[nodiscard]] int contentWidth(int viewWidth) const;
    // The first frame shown in column x of a view viewWidth columns wide (past the end beyond the file);
    // the window's first frame for x <= 0.
    [[nodiscard]] std::uint64_t frameAtColumn(std::int64_t x, int viewWidth) const;
    // The column, with its fraction, where frame lies (negative before the window).
    [[nodiscard]] double columnOfFrame(double frame, int viewWidth) const;

  private:
    std::uint64_t m_frames = 0;
    std::uint64_t m_first = 0;
    int m_fitLevel = 1;
    int m_level = 1;
};
