// Paints the waveform view's picture from peaks: the time scale with its ticks and numbers, the tracker
// strip under it (plain; the view shows the selection on it), and one lane per channel. No widget here: the
// view caches the pictures this returns and repaints from them, so moving the selection never redraws the
// waveform.
#pragma once

#include "source/wave_peaks.h"
#include "source/wave_zoom.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// Colours and sizes of the view; the defaults are the view's stored appearance.
struct WaveStyle {
    QColor background{153, 153, 153};
    QColor waveform{76, 89, 80};
    QColor db{255, 255, 255};   // level guides
    QColor divider{51, 48, 52}; // lines between lanes
    QColor scaleBackground{153, 153, 153};
    QColor scaleTicks{255, 255, 255};
    QColor scaleNumbers{255, 255, 255};
    QColor trackBack{50, 50, 50};    // tracker strip
    QColor trackPen{153, 153, 153};  // kept with the stored appearance; the strip marks nothing
    QColor selectWavePen{0, 186, 1}; // waveform inside the selection, and the selection on the tracker
    QColor selectBackground{51, 51, 51};
    int minTickSize = 5;      // length of a minor tick, px
    int majTickSize = 10;     // length of a major (numbered) tick, px
    int majTickInterval = 80; // least distance between numbered ticks, px
    int scaleHeight = 30;     // height of the time scale including the tracker strip, px
    int minTickInterval = 10; // least distance between minor ticks, px
    int trackerHeight = 4;    // height of the tracker strip, px
    QFont font;
};

// Where the parts of the view lie, in logical pixels.
struct WaveLayout {
    QRect scale;   // ticks and numbers
    QRect tracker; // the strip under the scale
    QRect lanes;   // all channel lanes with the dividers between them
    [[nodiscard]] QRect lane(int channel, int channels) const;

    [[nodiscard]] static WaveLayout of(QSize size, const WaveStyle &style);
};

// The ticks of the time scale for a view: a numbered tick every majorStep seconds and minorPerMajor
// ticks in each step.
struct WaveTicks {
    double majorStep = 1.0;
    int minorPerMajor = 1;
    [[nodiscard]] static WaveTicks choose(double secondsPerColumn, int majorMinPx, int minorMinPx);
    // "m:ss", "h:mm:ss" when hours, with the decimals a sub-second step needs.
    [[nodiscard]] static QString label(double seconds, double step, bool hours);
};

class WavePicture {
  public:
    // The extremes of every device column of every channel; columns past the end of the file are unset.
    struct Columns {
        int width = 0;
        int channels = 0;
        int filled = 0;                       // columns 0 .. filled-1 show the file
        std::vector<WavePeaks::Range> ranges; // channel-major: ranges[c * width + x]
        // While a file is still being read: true for each column whose sound is not known yet (it
        // is drawn as such, never as silence). Empty when everything is known.
        std::vector<bool> unknown;
    };
    // Stretches of frames [begin, end) that are known, sorted.
    using KnownSpans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

    // Each column takes the whole bins that start within its frames, so a column's extremes do not
    // depend on anything but the zoom. With known spans, a column is known when the frame in its
    // middle is.
    [[nodiscard]] static Columns columns(const WavePeaks &peaks, const WaveZoom &zoom, int deviceWidth,
                                         const KnownSpans *known = nullptr);

    // The picture of the view at size (logical) for a screen of devicePixelRatio dpr, drawn in the
    // normal or the selected colours.
    [[nodiscard]] static QImage render(const Columns &columns, const WavePeaks &peaks, const WaveZoom &zoom,
                                       const WaveStyle &style, QSize size, qreal dpr, bool selected);
};
