/*
 * Draws the waveform view as an image in two steps. columns() reduces the peak bins to one range
 * per device column and channel and marks the columns whose sound is not known yet; render() then
 * paints scale, tracker and lanes with QPainter and writes the waveform pixels itself. WaveLayout
 * divides the view in logical pixels, toDevice() converts the parts, and WaveTicks picks the tick
 * spacing and label text. Both steps need the same peaks, zoom and device width, or the waveform
 * would not line up with the time scale.
 */
#include "source/wave_picture.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Rounds the edges rather than the size, so that rectangles which touch in logical pixels still
// touch at a fractional ratio: an edge at 15 becomes 23 at ratio 1.5 for both neighbours, with no
// gap or overlap.
QRect toDevice(const QRect &r, qreal dpr) {
    const int left = qRound(r.left() * dpr);
    const int top = qRound(r.top() * dpr);
    const int right = qRound((r.left() + r.width()) * dpr);
    const int bottom = qRound((r.top() + r.height()) * dpr);
    return QRect(left, top, right - left, bottom - top);
}

// Mixes colour into the pixel by coverage 0 .. 1.
inline void blend(QRgb &pixel, QRgb colour, float coverage) {
    if (coverage >= 0.999f) {
        pixel = colour;
        return;
    }
    // Adding 0.5 before the cut to int rounds to the nearest level.
    const auto mix = [coverage](int a, int b) { return int(a + (b - a) * coverage + 0.5f); };
    pixel = qRgb(mix(qRed(pixel), qRed(colour)), mix(qGreen(pixel), qGreen(colour)),
                 mix(qBlue(pixel), qBlue(colour)));
}

struct StepChoice {
    double seconds;
    int subdivisions[3]; // minor ticks per step, finest first; 0 ends the list
};

// Must stay in ascending order of seconds, as choose() takes the first step that is wide enough.
// Each subdivision divides its step into round times.
constexpr StepChoice Steps[] = {
    {0.01, {10, 5, 2}}, {0.02, {4, 2, 0}},   {0.05, {5, 0, 0}},  {0.1, {10, 5, 2}}, {0.2, {4, 2, 0}},
    {0.5, {5, 0, 0}},   {1, {10, 5, 2}},     {2, {4, 2, 0}},     {5, {5, 0, 0}},    {10, {10, 5, 2}},
    {15, {3, 0, 0}},    {30, {6, 3, 2}},     {60, {6, 4, 2}},    {120, {4, 2, 0}},  {300, {5, 0, 0}},
    {600, {10, 5, 2}},  {900, {3, 0, 0}},    {1800, {6, 3, 2}},  {3600, {6, 4, 2}}, {7200, {4, 2, 0}},
    {18000, {5, 0, 0}}, {36000, {10, 5, 2}}, {86400, {4, 2, 0}},
};

} // namespace

QRect WaveLayout::lane(int channel, int channels) const {
    if (channels < 1)
        return lanes;
    // One pixel of divider between lanes; the last lane takes the rounding.
    const int height = std::max(0, (lanes.height() - (channels - 1)) / channels);
    // With 100 rows from top 20 and 2 channels, height is 49: lane 0 takes rows 20 to 68, the
    // divider row 69, and lane 1 rows 70 to 119. With more channels than rows, lanes come out
    // empty and render() draws no waveform in them.
    const int top = lanes.top() + channel * (height + 1);
    const int bottom = channel == channels - 1 ? lanes.top() + lanes.height() : top + height;
    return QRect(lanes.left(), top, lanes.width(), bottom - top);
}

WaveLayout WaveLayout::of(QSize size, const WaveStyle &style) {
    // The scale and tracker together get at most half the view, and the tracker is taken out of
    // the scale's height: for 30 and 6 in a view 200 high, the scale is 24 high, the tracker 6 and
    // the lanes 170.
    const int scaleHeight = std::clamp(style.scaleHeight, 0, size.height() / 2);
    const int trackerHeight = std::clamp(style.trackerHeight, 0, scaleHeight);
    WaveLayout l;
    l.scale = QRect(0, 0, size.width(), scaleHeight - trackerHeight);
    l.tracker = QRect(0, scaleHeight - trackerHeight, size.width(), trackerHeight);
    l.lanes = QRect(0, scaleHeight, size.width(), size.height() - scaleHeight);
    return l;
}

WaveTicks WaveTicks::choose(double secondsPerColumn, int majorMinPx, int minorMinPx) {
    // Falls back to the longest step when even that is narrower than majorMinPx.
    const StepChoice *choice = std::end(Steps) - 1;
    for (const StepChoice &s : Steps) {
        // At 0.1 seconds a column and 40 pixels between major ticks, a step needs 4 seconds, so 5
        // is taken. Its 5 subdivisions last 1 second each, or 10 columns, and are used if
        // minorMinPx is no more than that.
        if (s.seconds >= secondsPerColumn * majorMinPx) {
            choice = &s;
            break;
        }
    }
    WaveTicks t;
    t.majorStep = choice->seconds;
    for (int n : choice->subdivisions) {
        if (n > 0 && choice->seconds / n >= secondsPerColumn * minorMinPx) {
            t.minorPerMajor = n;
            break;
        }
    }
    return t;
}

QString WaveTicks::label(double seconds, double step, bool hours) {
    const int decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : 2);
    const double unit = std::pow(10.0, decimals);
    // Rounding before the split lets a carry reach the minutes: 59.96 at a step of 0.1 becomes 600
    // tenths and reads 1:00.0, not 0:60.0.
    const long long scaled = std::llround(seconds * unit); // whole units of the last decimal
    const long long whole = scaled / static_cast<long long>(unit);
    const long long fraction = scaled % static_cast<long long>(unit);
    const long long h = whole / 3600;
    // Without an hours field the minutes run on past 59, so 75 minutes reads 75:00.
    const long long m = hours ? (whole / 60) % 60 : whole / 60;
    const long long s = whole % 60;
    QString text = hours ? QStringLiteral("%1:%2:%3")
                               .arg(h)
                               .arg(m, 2, 10, QLatin1Char('0'))
                               .arg(s, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    if (decimals > 0)
        text += QStringLiteral(".%1").arg(fraction, decimals, 10, QLatin1Char('0'));
    return text;
}

WavePicture::Columns WavePicture::columns(const WavePeaks &peaks, const WaveZoom &zoom, int deviceWidth,
                                          const KnownSpans *known) {
    Columns c;
    c.width = std::max(deviceWidth, 0);
    c.channels = peaks.channels();
    // Laid out channel after channel, with the range of channel ch at column x stored at ch *
    // width + x. Columns past the end of the sound keep {0, 0} and are left out through filled.
    c.ranges.resize(static_cast<std::size_t>(c.width) * c.channels);
    const std::uint64_t frames = peaks.frameCount();
    const std::uint64_t perBin = static_cast<std::uint64_t>(std::max(peaks.framesPerBin(), 1));
    for (int x = 0; x < c.width; ++x) {
        const std::uint64_t f0 = zoom.frameAtColumn(x, c.width);
        if (f0 >= frames)
            break;
        const std::uint64_t f1 = std::min(zoom.frameAtColumn(x + 1, c.width), frames);
        // The bins that start inside the column, or, magnified, the one bin the column lies in.
        std::uint64_t b0 = (f0 + perBin - 1) / perBin;
        std::uint64_t b1 = (f1 + perBin - 1) / perBin;
        // With 256 frames a bin, a column of frames 1000 to 2000 takes bins 4 to 7, and the next
        // column starts at bin 8, so no bin is counted twice. A column of frames 1000 to 1010
        // contains no bin start and falls back to bin 3, which covers it.
        if (b1 <= b0) {
            b0 = f0 / perBin;
            b1 = b0 + 1;
        }
        // Set before the test for known sound, so that unknown columns count as filled and get
        // their hatching.
        c.filled = x + 1;
        if (known) {
            const std::uint64_t middle = f0 + (f1 - f0) / 2;
            const auto after =
                std::upper_bound(known->begin(), known->end(), middle,
                                 [](std::uint64_t at, const std::pair<std::uint64_t, std::uint64_t> &s) {
                                     return at < s.first;
                                 });
            const bool isKnown = after != known->begin() && middle < std::prev(after)->second;
            if (!isKnown) {
                // Allocated at the first unknown column; later calls change nothing. An empty
                // vector therefore means that every filled column is known.
                c.unknown.resize(static_cast<std::size_t>(c.width), false);
                c.unknown[static_cast<std::size_t>(x)] = true;
                continue;
            }
        }
        for (int ch = 0; ch < c.channels; ++ch)
            c.ranges[static_cast<std::size_t>(ch) * c.width + x] = peaks.range(ch, b0, b1);
    }
    return c;
}

QImage WavePicture::render(const Columns &columns, const WavePeaks &peaks, const WaveZoom &zoom,
                           const WaveStyle &style, QSize size, qreal dpr, bool selected) {
    // Rounded up so that a fractional size is covered in full: 101 logical pixels at ratio 1.5
    // need 152 device pixels.
    const QSize device(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    QImage img(device, QImage::Format_RGB32);
    if (img.isNull())
        return img;
    const WaveLayout layout = WaveLayout::of(size, style);
    const QRect scaleRect = toDevice(layout.scale, dpr);
    const QRect trackerRect = toDevice(layout.tracker, dpr);
    const QRect lanesRect = toDevice(layout.lanes, dpr);
    const int hairline = std::max(1, static_cast<int>(dpr));
    const QColor background = selected ? style.selectBackground : style.background;
    const QColor wave = selected ? style.selectWavePen : style.waveform;

    QPainter p(&img);
    p.fillRect(img.rect(), background);

    // Time scale.
    p.fillRect(scaleRect, style.scaleBackground);
    const int rate = peaks.sampleRate();
    if (rate > 0 && peaks.frameCount() > 0 && scaleRect.height() > 0) {
        // Columns a second takes at this zoom, wherever the view starts.
        const double columnsPerSecond = double(rate) * size.width() / zoom.visibleFrames();
        const WaveTicks ticks =
            WaveTicks::choose(1.0 / columnsPerSecond, style.majTickInterval, style.minTickInterval);
        const double minorStep = ticks.majorStep / ticks.minorPerMajor;
        const bool hours = peaks.durationSeconds() >= 3600.0;
        QFont font = style.font;
        // The image keeps a pixel ratio of 1 until the end, so the painter works in device pixels
        // and font sizes and offsets are scaled by hand.
        font.setPixelSize(std::max(1, qRound(10 * dpr)));
        p.setFont(font);
        const QFontMetricsF fm(font);
        const int bottom = scaleRect.top() + scaleRect.height();
        // Numbers centred in the room above the minor ticks, beside their major tick.
        const double room = scaleRect.height() - style.minTickSize * dpr;
        const double baseline = scaleRect.top() + (room + fm.capHeight()) / 2.0;
        const double lastSecond = peaks.durationSeconds();
        // Magnified, the scale shows the seconds in view: it starts at the tick before the window.
        const double firstSecond = static_cast<double>(zoom.firstFrame()) / rate;
        // Each time is computed from the whole number k instead of by repeated addition, so
        // rounding errors do not build up and k % minorPerMajor finds the major ticks wherever the
        // view starts.
        for (long long k = static_cast<long long>(std::floor(firstSecond / minorStep));; ++k) {
            const double second = k * minorStep;
            // The small tolerance keeps a tick that falls exactly on the end of the sound.
            if (second > lastSecond + minorStep * 1e-6)
                break;
            const double x = zoom.columnOfFrame(second * rate, size.width()) * dpr;
            if (x >= device.width())
                break;
            if (x < 0)
                continue;
            const bool major = k % ticks.minorPerMajor == 0;
            const int length = qRound((major ? style.majTickSize : style.minTickSize) * dpr);
            p.fillRect(QRect(static_cast<int>(x), bottom - length, hairline, length), style.scaleTicks);
            if (!major)
                continue;
            const QString text = WaveTicks::label(second, ticks.majorStep, hours);
            const double textX = x + 3 * dpr;
            // A label that would be cut off at the right edge is dropped, while its tick stays.
            if (textX + fm.horizontalAdvance(text) > device.width())
                continue;
            // A soft shadow keeps white numbers readable on a light scale.
            p.setPen(QColor(0, 0, 0, 60));
            p.drawText(QPointF(textX + dpr * 0.75, baseline + dpr * 0.75), text);
            p.setPen(style.scaleNumbers);
            p.drawText(QPointF(textX, baseline), text);
        }
    }

    // Tracker: a dark strip across the whole view. Where a magnified view lies in the file is marked
    // on the window's selection track, not here: a mark in this strip would hide the strip itself.
    p.fillRect(trackerRect, style.trackBack);

    // Lanes: background, level guides at half amplitude, dividers.
    const int channels = std::max(peaks.channels(), 1);
    // Converted once, so that guides, dividers, hatching and waveform all use the same device
    // rows.
    std::vector<QRect> lanes;
    for (int c = 0; c < channels; ++c) {
        const QRect logical = layout.lane(c, channels);
        lanes.push_back(toDevice(logical, dpr));
    }
    QColor guide = style.db;
    guide.setAlpha(selected ? 28 : 48);
    for (int c = 0; c < channels; ++c) {
        const QRect &lane = lanes[c];
        const double centre = lane.top() + lane.height() / 2.0;
        const double half = lane.height() / 2.0 - dpr;
        for (double level : {-0.5, 0.5})
            p.fillRect(QRect(lane.left(), static_cast<int>(centre - level * half), lane.width(), 1), guide);
        if (c + 1 < channels) {
            const int top = lane.top() + lane.height();
            p.fillRect(QRect(lanesRect.left(), top, lanesRect.width(), lanes[c + 1].top() - top),
                       style.divider);
        }
    }
    // Painting ends here because the code below writes to the pixels directly through scanLine().
    p.end();

    // Waveform: one vertical span per column and channel, its ends anti-aliased by coverage.
    const QRgb colour = wave.rgb();
    // Limited by the image as well, in case the columns were made for a wider one.
    const int width = std::min(columns.filled, device.width());
    const auto isUnknown = [&columns](int x) {
        return !columns.unknown.empty() && columns.unknown[static_cast<std::size_t>(x)];
    };
    // Sound not read yet: a lighter band with diagonal hatching, so it never looks like silence.
    if (!columns.unknown.empty()) {
        const QRgb band = QColor(background).lighter(122).rgb();
        const QRgb hatch = QColor(background).lighter(145).rgb();
        const int spacing = std::max(1, qRound(7 * dpr));
        const int stroke = std::max(1, qRound(2 * dpr));
        for (int c = 0; c < channels; ++c) {
            const QRect &lane = lanes[c];
            for (int y = lane.top(); y <= lane.bottom(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    // At ratio 1, spacing is 7 and stroke 2, so pixels where x + y leaves 0 or 1
                    // are hatched; each row down moves the stripe one pixel left, which makes it
                    // diagonal.
                    if (isUnknown(x))
                        row[x] = (x + y) % spacing < stroke ? hatch : band;
                }
            }
        }
    }
    for (int c = 0; c < columns.channels && c < channels; ++c) {
        const QRect &lane = lanes[c];
        if (lane.height() <= 0)
            continue;
        const float centre = lane.top() + lane.height() / 2.0f;
        const float half = std::max(lane.height() / 2.0f - float(dpr), 0.5f);
        for (int x = 0; x < width; ++x) {
            if (isUnknown(x))
                continue;
            const WavePeaks::Range r = columns.ranges[static_cast<std::size_t>(c) * columns.width + x];
            // Rows grow downwards, so the maximum gives the top edge. In a lane of 100 rows from 0
            // at ratio 1, centre is 50 and half 49: a range of -16384 to 16384 spans 25.5 to 74.5.
            float top = centre - r.max * half / 32768.0f;
            float bottom = centre - r.min * half / 32768.0f;
            if (bottom - top < 1.0f) { // silence still shows as a line
                const float mid = (top + bottom) / 2.0f;
                top = mid - 0.5f;
                bottom = mid + 0.5f;
            }
            // Clipped to the lane, so that a span never paints over the divider or a neighbouring
            // lane.
            const int firstRow = std::max(static_cast<int>(std::floor(top)), lane.top());
            const int lastRow = std::min(static_cast<int>(std::ceil(bottom)) - 1, lane.bottom());
            for (int y = firstRow; y <= lastRow; ++y) {
                // The part of row y that the span covers. For a span from 25.5 to 74.5, rows 25
                // and 74 get 0.5 and the rows between them 1.
                const float coverage = std::min(bottom, y + 1.0f) - std::max(top, float(y));
                if (coverage > 0.0f)
                    blend(reinterpret_cast<QRgb *>(img.scanLine(y))[x], colour, coverage);
            }
        }
    }
    // Set last, since an earlier change would make the painter scale coordinates that are already
    // in device pixels.
    img.setDevicePixelRatio(dpr);
    return img;
}
