// The waveform view of the main window: shows the waveform of a WAV file with a time scale, one lane per
// channel, and a selected range of columns in the selection colours. It offers the methods the main
// window calls (LoadWaveFile, the scale search, setSelection) and ignores the user's own mouse input.
//
// The user zooms in and out with the mouse wheel (around the pointer) or through zoomIn / zoomOut (around
// a column), from the whole file down to about one second across MaxColumnsPerSecond columns; a
// magnified view shows a window of the file, and its time scale shows where (the window marks the part in
// view on its selection track).
//
// The file is scanned once into peaks at a fine resolution; the picture is cached (one in the normal and
// one in the selected colours) and rebuilt only when the data, the zoom, the size, the screen's pixel ratio
// or the appearance change. A new selection repaints from the cached pictures.
//
// Zoom levels: 0 .. GetScaleCount() - 1. One of them, the fit, shows the whole file exactly across the
// view's width; every level below it doubles the magnification, every level above halves it.
// GetScaleState(a, b) gives a = the width in columns the whole waveform takes at the current level and
// b = a - the view's width: positive while the waveform overflows the view, 0 at the fit, negative when
// it takes only part of it. Searching down from the top level for the first b > 0 and then up for the
// first b <= 0 therefore ends on the fit, for any file and any width.
#pragma once

#include "source/wave_peaks.h"
#include "source/wave_picture.h"
#include "source/wave_zoom.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>

// A numbered mark over the waveform: a part of the file from startSec to endSec (a suggested part).
struct WaveMark {
    double startSec = 0;
    double endSec = 0;
    int number = 0;
    bool current = false; // drawn in the current colour
    friend bool operator==(const WaveMark &, const WaveMark &) = default;
};

class TKORVELMMWaveEditX : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor Waveform READ waveform WRITE setWaveform)
    Q_PROPERTY(QColor DB READ db WRITE setDb)
    Q_PROPERTY(QColor Divider READ divider WRITE setDivider)
    Q_PROPERTY(QColor ScaleBackround READ scaleBackround WRITE setScaleBackround)
    Q_PROPERTY(QColor ScaleTicks READ scaleTicks WRITE setScaleTicks)
    Q_PROPERTY(QColor ScaleNumbers READ scaleNumbers WRITE setScaleNumbers)
    Q_PROPERTY(QColor TrackBack READ trackBack WRITE setTrackBack)
    Q_PROPERTY(QColor TrackPen READ trackPen WRITE setTrackPen)
    Q_PROPERTY(QColor SelectWavePen READ selectWavePen WRITE setSelectWavePen)
    Q_PROPERTY(QColor SelectBkPen READ selectBkPen WRITE setSelectBkPen)
    Q_PROPERTY(int MinTickSize READ minTickSize WRITE setMinTickSize)
    Q_PROPERTY(int MajTickSize READ majTickSize WRITE setMajTickSize)
    Q_PROPERTY(int MajTickInterval READ majTickInterval WRITE setMajTickInterval)
    Q_PROPERTY(int ScaleHeight READ scaleHeight WRITE setScaleHeight)
    Q_PROPERTY(int MinTickInterval READ minTickInterval WRITE setMinTickInterval)
    Q_PROPERTY(int TrackerHeight READ trackerHeight WRITE setTrackerHeight)

  public:
    static constexpr int DefaultWidth = 422;
    static constexpr int DefaultHeight = 197;

    explicit TKORVELMMWaveEditX(QWidget *parent = nullptr);
    ~TKORVELMMWaveEditX() override;

    // Scans the WAV file at path and shows it whole (the fit level), with no selection. Returns false, with
    // errorString() saying why, when the file is missing, empty, not a WAV file, in an unsupported format,
    // holds no samples or cannot be read, or while another load is running; the view then keeps its
    // previous waveform, zoom and selection. The scan runs on a worker thread while a nested event loop
    // keeps repainting the window and running its timers (user input waits until the load ends); the
    // call returns when the scan is done.
    bool LoadWaveFile(const QString &path);
    // Shows peaks made elsewhere (kept from an earlier read) as LoadWaveFile shows a file's. False,
    // keeping the view as it was, when they are empty.
    bool showPeaks(WavePeaks peaks);

    // While a source is read: shows what is known of its peaks so far (`peaks` covers the whole
    // expected length; `known` says which frames of it are read), the rest drawn as not yet known,
    // with no selection and no zoom. The waveform shown before is kept: a load that succeeds
    // (LoadWaveFile, showPeaks) replaces it, endReading() brings it back.
    void showReading(WavePeaks peaks, WavePicture::KnownSpans known);
    void endReading();
    [[nodiscard]] bool isReading() const { return m_reading != nullptr; }
    // The frames shown as known while reading.
    [[nodiscard]] std::uint64_t readingKnownFrames() const;

    [[nodiscard]] int GetScaleCount() const;
    void GetScaleState(int &a, int &b) const;
    // Select zoom level `level`: SetScaleUp rounds a fraction up, SetScaleDown down; clamped to the levels.
    void SetScaleUp(float level);
    void SetScaleDown(float level);

    // The most columns a second takes at the deepest zoom.
    static constexpr int MaxColumnsPerSecond = 40;

    // Zooms one step in or out, keeping the time at column `around` where it is; out stops at the
    // whole file, in at about a second across MaxColumnsPerSecond columns. Returns whether the view
    // changed.
    bool zoomIn(double around);
    bool zoomOut(double around);
    // Back to the whole file.
    void zoomToFit();
    [[nodiscard]] bool isZoomed() const;
    // Moves a magnified view so that it starts at `second` (kept within the file).
    void scrollToSecond(double second);
    // The seconds in view, and the column (with its fraction) of a second at the current zoom.
    [[nodiscard]] double firstVisibleSecond() const;
    [[nodiscard]] double visibleSeconds() const;
    [[nodiscard]] double columnOfSecond(double second) const;
    [[nodiscard]] double secondAtColumn(double column) const;

    // Shows columns x1 .. x2 (both included, in either order, clipped to the view) as selected.
    void setSelection(int x1, int x2);
    // The selection as the track shows it (columns x1 .. x2 of the whole file) and as the segment
    // holds it (startSec .. endSec): the columns at the fit, the seconds mapped when magnified. A
    // magnified view follows an end that moved out of it.
    void setSelectionSpan(int x1, int x2, double startSec, double endSec);
    void clearSelection();
    [[nodiscard]] bool hasSelection() const { return m_hasSelection; }
    [[nodiscard]] int selectionStart() const { return m_selStart; }
    [[nodiscard]] int selectionEnd() const { return m_selEnd; }

    // The fades of the selection, which spans `length` samples: the waveform under each is drawn
    // scaled by the fade's gain, and the curve is drawn over it. Both 0 draw none.
    void setFades(qint64 length, qint64 fadeIn, qint64 fadeOut);
    // The gain drawn at column x of the selection (1 outside the fades, and without a selection).
    [[nodiscard]] double fadeGainAtColumn(int x) const;

    // Numbered marks drawn over the waveform at any zoom: a line at each end of the part across the
    // lanes, and its number in a badge at the foot of the start line. None: no marks.
    void setMarks(const QList<WaveMark> &marks);
    [[nodiscard]] const QList<WaveMark> &marks() const { return m_marks; }
    void setMarkColours(const QColor &mark, const QColor &current);
    // The badge of mark `index` as drawn at the current zoom (empty when out of view).
    [[nodiscard]] QRect markBadge(int index) const;

    [[nodiscard]] bool isLoading() const { return m_load != nullptr; }
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] const WavePeaks &peaks() const { return m_peaks; }
    [[nodiscard]] int scaleLevel() const { return m_zoom.level(); }
    // The first frame shown in column x at the current zoom.
    [[nodiscard]] quint64 frameAtColumn(int x) const;

    [[nodiscard]] QSize sizeHint() const override { return {DefaultWidth, DefaultHeight}; }

    [[nodiscard]] QColor backColor() const { return m_style.background; }
    void setBackColor(const QColor &c) { setStyleColour(m_style.background, c); }
    [[nodiscard]] QColor waveform() const { return m_style.waveform; }
    void setWaveform(const QColor &c) { setStyleColour(m_style.waveform, c); }
    [[nodiscard]] QColor db() const { return m_style.db; }
    void setDb(const QColor &c) { setStyleColour(m_style.db, c); }
    [[nodiscard]] QColor divider() const { return m_style.divider; }
    void setDivider(const QColor &c) { setStyleColour(m_style.divider, c); }
    [[nodiscard]] QColor scaleBackround() const { return m_style.scaleBackground; }
    void setScaleBackround(const QColor &c) { setStyleColour(m_style.scaleBackground, c); }
    [[nodiscard]] QColor scaleTicks() const { return m_style.scaleTicks; }
    void setScaleTicks(const QColor &c) { setStyleColour(m_style.scaleTicks, c); }
    [[nodiscard]] QColor scaleNumbers() const { return m_style.scaleNumbers; }
    void setScaleNumbers(const QColor &c) { setStyleColour(m_style.scaleNumbers, c); }
    [[nodiscard]] QColor trackBack() const { return m_style.trackBack; }
    void setTrackBack(const QColor &c) { setStyleColour(m_style.trackBack, c); }
    [[nodiscard]] QColor trackPen() const { return m_style.trackPen; }
    void setTrackPen(const QColor &c) { setStyleColour(m_style.trackPen, c); }
    [[nodiscard]] QColor selectWavePen() const { return m_style.selectWavePen; }
    void setSelectWavePen(const QColor &c) { setStyleColour(m_style.selectWavePen, c); }
    [[nodiscard]] QColor selectBkPen() const { return m_style.selectBackground; }
    void setSelectBkPen(const QColor &c) { setStyleColour(m_style.selectBackground, c); }
    [[nodiscard]] int minTickSize() const { return m_style.minTickSize; }
    void setMinTickSize(int v) { setStyleInt(m_style.minTickSize, v); }
    [[nodiscard]] int majTickSize() const { return m_style.majTickSize; }
    void setMajTickSize(int v) { setStyleInt(m_style.majTickSize, v); }
    [[nodiscard]] int majTickInterval() const { return m_style.majTickInterval; }
    void setMajTickInterval(int v) { setStyleInt(m_style.majTickInterval, v); }
    [[nodiscard]] int scaleHeight() const { return m_style.scaleHeight; }
    void setScaleHeight(int v) { setStyleInt(m_style.scaleHeight, v); }
    [[nodiscard]] int minTickInterval() const { return m_style.minTickInterval; }
    void setMinTickInterval(int v) { setStyleInt(m_style.minTickInterval, v); }
    [[nodiscard]] int trackerHeight() const { return m_style.trackerHeight; }
    void setTrackerHeight(int v) { setStyleInt(m_style.trackerHeight, v); }

  Q_SIGNALS:
    // Why a load failed.
    void OnMessage(const QString &sMsg);
    // A file's scan has begun (every LoadWaveFile that got past the header).
    void scanStarted();
    // The waveform's pictures were drawn anew (a new file, size, zoom or style; never a selection).
    void picturesRebuilt();
    // The zoom or the window of the file in view changed (a new file shows it whole again).
    void viewChanged();
    // Percent of the file scanned, while a load runs.
    void OnProgressIndicator(int lProgress);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

  private:
    struct LoadJob;

    void setStyleColour(QColor &field, const QColor &value);
    void setStyleInt(int &field, int value);
    void setLevel(int level);
    bool zoomTo(int level, double around);
    void showSpan();
    void invalidatePictures();
    void leaveReading();
    void ensurePictures();
    void updateColumns(int first, int last);
    void paintFades(QPainter &p, const QRect &dirty);
    void paintMarks(QPainter &p);
    bool failLoad(const QString &message);

    WaveStyle m_style;
    WavePeaks m_peaks;
    WaveZoom m_zoom;
    QImage m_picture;
    QImage m_selectedPicture;
    bool m_picturesValid = false;
    QSize m_pictureSize; // logical size the pictures were built for
    qreal m_pictureDpr = 0;
    bool m_hasSelection = false;
    int m_selStart = 0;
    int m_selEnd = 0;
    // The selection as last given by setSelectionSpan: the track's columns and the segment's seconds.
    int m_wheelDelta = 0; // wheel turns not yet a whole step
    bool m_hasSpan = false;
    int m_spanX1 = 0;
    int m_spanX2 = 0;
    double m_spanStart = 0;
    double m_spanEnd = 0;
    qint64 m_fadeLength = 0;
    qint64 m_fadeIn = 0;
    qint64 m_fadeOut = 0;
    QList<WaveMark> m_marks;
    QColor m_markColour{0xE8, 0x7A, 0x1E};
    QColor m_currentMarkColour{0xA8, 0x4A, 0x00};
    QString m_error;
    std::shared_ptr<LoadJob> m_load; // while a load runs
    // While a source is read: what is known of it, and the waveform shown before, to go back to.
    struct Reading;
    std::unique_ptr<Reading> m_reading;
};
