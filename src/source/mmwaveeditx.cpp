/*
 * Shows a waveform with its selection, fades and marks, painted from two prepared pictures, one
 * plain and one in the selected look. Peaks come from a file scanned on a worker, ready-made from
 * the caller, or from a read in progress, whose provisional view can be given up for the one
 * before it. Changes to peaks, zoom, style or font mark the pictures stale, and the next paint
 * rebuilds them; selection, fades and marks are laid over them and need just a repaint. A
 * selection span keeps its times as well as its columns, so that zooming and scrolling can place
 * it anew.
 */
#include "source/mmwaveeditx.h"

#include "common/worker_wait.h"
#include "fade_curve.h"
#include "source/wave_file_reader.h"
#include "source/wave_peak_generator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>

// Held by both LoadWaveFile and the worker's lambda, so it outlives the view if that is destroyed
// during the scan.
struct TKORVELMMWaveEditX::LoadJob {
    WaveFileReader reader;
    WavePeakGenerator generator;
    std::atomic<bool> cancel{false};
    WaveFileReader::Result result = WaveFileReader::Result::Failed;
    // Set once the scan has ended and will report no more progress.
    std::atomic<bool> finished{false};
};

// Exists just while a read is shown; m_reading being set is what tells the other methods so. The
// columns of the kept selection stay in m_selStart and m_selEnd.
struct TKORVELMMWaveEditX::Reading {
    WavePicture::KnownSpans known;
    // The view before the read began.
    WavePeaks peaks;
    WaveZoom zoom;
    bool hasSelection = false;
};

TKORVELMMWaveEditX::TKORVELMMWaveEditX(QWidget *parent) : QWidget(parent) {
    // Qt then fills no background before a paint, so paintEvent has to cover the whole dirty area
    // itself, which the plain picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks on the waveform must neither select anything nor reach the window behind it.
    setAttribute(Qt::WA_NoMousePropagation);
    // A click takes the keyboard from a box being typed in (which applies what was typed); the view
    // itself has no keys, so the window's keys still act.
    setFocusPolicy(Qt::ClickFocus);
    m_zoom.reset(0);
    resize(DefaultWidth, DefaultHeight);
}

TKORVELMMWaveEditX::~TKORVELMMWaveEditX() {
    // Destroyed from inside its own load's event loop: stop the scan and wait until it can no longer
    // report progress to this view; the worker then ends and LoadWaveFile returns.
    if (m_load) {
        // Cancel has to come before the wait, or the wait would last for the rest of the scan. If
        // the scan has already finished, the wait returns at once.
        m_load->cancel = true;
        m_load->finished.wait(false);
    }
}

// Returns false so that a caller can report and leave in one statement. The peaks on show are not
// touched.
bool TKORVELMMWaveEditX::failLoad(const QString &message) {
    m_error = message;
    Q_EMIT OnMessage(message);
    return false;
}

// Returns once the scan is over, though events are handled meanwhile; m_load turns away a second
// load started from one of them. The old waveform stays until the new one has been read
// completely, so a failed load leaves it in place.
bool TKORVELMMWaveEditX::LoadWaveFile(const QString &path) {
    if (m_load)
        return failLoad(QStringLiteral("another file is being loaded"));
    auto job = std::make_shared<LoadJob>();
    if (!job->reader.open(path))
        return failLoad(job->reader.errorString());
    Q_EMIT scanStarted();

    // Becomes null when the view is destroyed during the wait, which the raw this pointer could
    // not tell.
    QPointer<TKORVELMMWaveEditX> self(this);
    m_load = job;
    quavix::runOnWorker(
        [job, view = this] {
            // The progress callback runs on the worker, so each report is queued to the view's own
            // thread. The raw view pointer holds until the scan ends because the destructor waits
            // for finished; reports still queued for a destroyed view are dropped by Qt.
            job->result = job->reader.read(job->generator, &job->cancel, [view](int percent) {
                QMetaObject::invokeMethod(
                    view, [view, percent] { Q_EMIT view->OnProgressIndicator(percent); },
                    Qt::QueuedConnection);
            });
            job->finished = true;
            job->finished.notify_all();
            return 0;
        },
        quavix::UserInput::Waits);

    // No member may be touched before this check.
    if (!self)
        return false; // the view was destroyed meanwhile; its destructor ended the scan
    // Released before the result is looked at, so that a failed load does not block the next one.
    m_load.reset();
    if (job->result != WaveFileReader::Result::Ok)
        return failLoad(job->reader.errorString());

    m_peaks = job->generator.takePeaks();
    leaveReading();
    m_zoom.reset(m_peaks.frameCount());
    m_hasSelection = false;
    m_hasSpan = false;
    m_error.clear();
    invalidatePictures();
    Q_EMIT viewChanged();
    return true;
}

// Refused during a load, whose result would replace these peaks anyway. Otherwise it ends as a
// successful load does, with selection and span cleared and the view from before a read dropped.
bool TKORVELMMWaveEditX::showPeaks(WavePeaks peaks) {
    if (peaks.isEmpty() || m_load)
        return false;
    m_peaks = std::move(peaks);
    leaveReading();
    m_zoom.reset(m_peaks.frameCount());
    m_hasSelection = false;
    m_hasSpan = false;
    m_error.clear();
    invalidatePictures();
    Q_EMIT viewChanged();
    return true;
}

void TKORVELMMWaveEditX::showReading(WavePeaks peaks, WavePicture::KnownSpans known) {
    // Just the first call of a read sets the current view aside. Later calls would otherwise
    // replace it with provisional peaks, and endReading would have nothing real to bring back.
    if (!m_reading) {
        m_reading = std::make_unique<Reading>();
        m_reading->peaks = std::move(m_peaks);
        m_reading->zoom = m_zoom;
        m_reading->hasSelection = m_hasSelection;
        m_hasSelection = false;
    }
    const bool sameLength = peaks.frameCount() == m_peaks.frameCount();
    m_peaks = std::move(peaks);
    m_reading->known = std::move(known);
    if (!sameLength) {
        // The whole file across the view, as it will be shown once read.
        m_zoom.reset(m_peaks.frameCount());
        m_zoom.setLevel(m_zoom.fitLevel());
    }
    invalidatePictures();
}

// Gives the read up and brings back the peaks, zoom and selection set aside by showReading. A read
// that succeeded goes through leaveReading instead, which drops them.
void TKORVELMMWaveEditX::endReading() {
    if (!m_reading)
        return;
    m_peaks = std::move(m_reading->peaks);
    m_zoom = m_reading->zoom;
    m_hasSelection = m_reading->hasSelection;
    m_reading.reset();
    invalidatePictures();
}

void TKORVELMMWaveEditX::leaveReading() {
    // A finished load drops the view from before the read.
    m_reading.reset();
}

std::uint64_t TKORVELMMWaveEditX::readingKnownFrames() const {
    std::uint64_t frames = 0;
    if (m_reading) {
        for (const auto &[begin, end] : m_reading->known)
            frames += end - begin;
    }
    return frames;
}

int TKORVELMMWaveEditX::GetScaleCount() const {
    return m_zoom.levelCount();
}

// Sets a to the width of the whole content at this zoom and b to the part beyond the view: content
// of 2400 pixels in a view of 800 gives b = 1600.
void TKORVELMMWaveEditX::GetScaleState(int &a, int &b) const {
    const int view = std::max(width(), 1);
    a = m_zoom.contentWidth(view);
    b = a - view;
}

// Rounds up, so 2.3 asks for level 3. NaN becomes 0 and the value is clamped before the cast,
// since converting a float outside int's range is undefined.
void TKORVELMMWaveEditX::SetScaleUp(float level) {
    setLevel(std::isnan(level) ? 0 : static_cast<int>(std::clamp(std::ceil(level), -1.0f, 1e6f)));
}

// Rounds down, so 2.7 asks for level 2; otherwise as SetScaleUp.
void TKORVELMMWaveEditX::SetScaleDown(float level) {
    setLevel(std::isnan(level) ? 0 : static_cast<int>(std::clamp(std::floor(level), -1.0f, 1e6f)));
}

void TKORVELMMWaveEditX::setLevel(int level) {
    const int before = m_zoom.level();
    m_zoom.setLevel(level);
    // Compares the level now held, not the one asked for, so a request without effect costs no
    // rebuild and sends no signal.
    if (m_zoom.level() != before) {
        invalidatePictures();
        showSpan();
        Q_EMIT viewChanged();
    }
}

// Keeps the frame under column `around` where it is while the level changes. Lower levels magnify
// more, so the range runs from the deepest level up to fitLevel. Returns whether the view changed.
bool TKORVELMMWaveEditX::zoomTo(int level, double around) {
    if (m_peaks.isEmpty() || m_reading)
        return false;
    const int view = std::max(width(), 1);
    const int deepest = m_zoom.deepestLevel(m_peaks.sampleRate(), view, MaxColumnsPerSecond);
    level = std::clamp(level, deepest, m_zoom.fitLevel());
    const int beforeLevel = m_zoom.level();
    const quint64 beforeFirst = m_zoom.firstFrame();
    around = std::clamp(around, 0.0, double(view));
    // The frame under the pointer: a view 800 wide that shows 8000 frames from 1000 has frame 1000
    // + 200 * 8000 / 800 = 3000 at column 200.
    const double frame = double(m_zoom.frameAtColumn(0, view)) + around * m_zoom.visibleFrames() / view;
    m_zoom.zoomAround(level, frame, around, view);
    if (m_zoom.level() == beforeLevel && m_zoom.firstFrame() == beforeFirst)
        return false;
    invalidatePictures();
    showSpan();
    Q_EMIT viewChanged();
    return true;
}

bool TKORVELMMWaveEditX::zoomIn(double around) {
    return zoomTo(m_zoom.level() - 1, around);
}

bool TKORVELMMWaveEditX::zoomOut(double around) {
    return zoomTo(m_zoom.level() + 1, around);
}

void TKORVELMMWaveEditX::zoomToFit() {
    (void)zoomTo(m_zoom.fitLevel(), 0);
}

// An empty view does not count as zoomed, which also keeps scrollToSecond from acting on one.
bool TKORVELMMWaveEditX::isZoomed() const {
    return !m_peaks.isEmpty() && m_zoom.level() < m_zoom.fitLevel();
}

void TKORVELMMWaveEditX::scrollToSecond(double second) {
    if (!isZoomed())
        return;
    const quint64 before = m_zoom.firstFrame();
    m_zoom.setFirstFrame(second * m_peaks.sampleRate());
    if (m_zoom.firstFrame() == before)
        return;
    invalidatePictures();
    // Has to follow the move of the first frame, from which the span's columns are worked out.
    showSpan();
    Q_EMIT viewChanged();
}

// Without a sample rate there is nothing to divide by, and the view counts as starting at 0.
double TKORVELMMWaveEditX::firstVisibleSecond() const {
    return m_peaks.sampleRate() > 0 ? double(m_zoom.firstFrame()) / m_peaks.sampleRate() : 0.0;
}

double TKORVELMMWaveEditX::visibleSeconds() const {
    return m_peaks.sampleRate() > 0 ? m_zoom.visibleFrames() / m_peaks.sampleRate() : 0.0;
}

double TKORVELMMWaveEditX::columnOfSecond(double second) const {
    return m_zoom.columnOfFrame(second * m_peaks.sampleRate(), std::max(width(), 1));
}

// In a view 800 wide that shows 4 seconds from second 10, column 200 is second 11. Fractions of a
// column are allowed.
double TKORVELMMWaveEditX::secondAtColumn(double column) const {
    return firstVisibleSecond() + column * visibleSeconds() / std::max(width(), 1);
}

void TKORVELMMWaveEditX::setSelectionSpan(int x1, int x2, double startSec, double endSec) {
    const bool had = m_hasSpan;
    const double oldStart = m_spanStart;
    const double oldEnd = m_spanEnd;
    // Stored before any scrolling, because scrollToSecond calls showSpan, which reads these
    // fields.
    m_hasSpan = true;
    m_spanX1 = x1;
    m_spanX2 = x2;
    m_spanStart = startSec;
    m_spanEnd = endSec;
    if (isZoomed() && had) {
        // A magnified view follows the end that moved when it leaves the view; moving right the
        // end leads, moving left the start.
        const double first = firstVisibleSecond();
        const double shown = visibleSeconds();
        // The end leads if it alone moved or if it moved right. From 10 to 20 seconds, a move to
        // 12 to 22 follows 22, and a move to 8 to 18 follows 8.
        const bool endLeads = endSec != oldEnd && (startSec == oldStart || endSec > oldEnd);
        const double lead = endLeads ? endSec : startSec;
        // The leading end lands a twentieth of the view inside the edge: with 10 seconds shown
        // from 0, an end moved to 12 scrolls to 12 - 10 + 0.5 = 2.5.
        const double margin = shown / 20;
        if (lead < first)
            scrollToSecond(lead - margin);
        else if (lead > first + shown)
            scrollToSecond(lead - shown + margin);
    }
    showSpan();
}

// Turns the span into selected columns again after a change of zoom or place. The whole file in
// view uses the columns the caller gave; a magnified view works them out from the times.
void TKORVELMMWaveEditX::showSpan() {
    if (!m_hasSpan)
        return;
    if (!isZoomed()) {
        setSelection(m_spanX1, std::min(m_spanX2, width() - 1));
        return;
    }
    const double x1 = columnOfSecond(m_spanStart);
    const double x2 = columnOfSecond(m_spanEnd);
    // Entirely out of view. The selection goes but m_hasSpan stays, so scrolling back selects the
    // span again.
    if (x2 < 0 || x1 >= width()) {
        clearSelection();
        return;
    }
    // A start far to the left is held at -1 to stay within int; setSelection then cuts it to 0.
    setSelection(static_cast<int>(std::floor(std::max(x1, -1.0))), static_cast<int>(std::floor(x2)));
}

quint64 TKORVELMMWaveEditX::frameAtColumn(int x) const {
    return m_zoom.frameAtColumn(x, width());
}

// Takes the columns in either order, both inclusive, and cuts them to the view: 900 and -5 in a
// view 800 wide become 0 to 799.
void TKORVELMMWaveEditX::setSelection(int x1, int x2) {
    if (x1 > x2)
        std::swap(x1, x2);
    const int last = std::max(width() - 1, 0);
    x1 = std::clamp(x1, 0, last);
    x2 = std::clamp(x2, 0, last);
    if (m_hasSelection && x1 == m_selStart && x2 == m_selEnd)
        return;
    if (m_reading) {
        // Kept for when the read is given up; nothing is selected in a file being read.
        m_reading->hasSelection = true;
        m_selStart = x1;
        m_selEnd = x2;
        return;
    }
    // The columns selected before need a repaint too, or those no longer selected would keep the
    // selected look.
    if (m_hasSelection)
        updateColumns(m_selStart, m_selEnd);
    m_hasSelection = true;
    m_selStart = x1;
    m_selEnd = x2;
    updateColumns(x1, x2);
}

// Fades are drawn at paint time, so the pictures stay valid and a repaint of the selected columns
// is enough.
void TKORVELMMWaveEditX::setFades(qint64 length, qint64 fadeIn, qint64 fadeOut) {
    if (length == m_fadeLength && fadeIn == m_fadeIn && fadeOut == m_fadeOut)
        return;
    m_fadeLength = length;
    m_fadeIn = fadeIn;
    m_fadeOut = fadeOut;
    if (m_hasSelection)
        updateColumns(m_selStart, m_selEnd);
}

// The gain at the middle of a column; 1.0, meaning unchanged, outside the selection or without a
// length.
double TKORVELMMWaveEditX::fadeGainAtColumn(int x) const {
    if (!m_hasSelection || m_fadeLength <= 0 || x < m_selStart || x > m_selEnd)
        return 1.0;
    const quavix::engines::FadeCurve curve(m_fadeLength, m_fadeIn, m_fadeOut);
    // The sample in the middle of the column: zoomed, by the time the column shows (the selection may
    // run past the view); else by the column's place in the selection.
    double at = 0;
    if (isZoomed() && m_hasSpan && m_spanEnd > m_spanStart)
        at = (secondAtColumn(x + 0.5) - m_spanStart) / (m_spanEnd - m_spanStart);
    else
        at = (x - m_selStart + 0.5) / (m_selEnd - m_selStart + 1);
    // With columns 100 to 199 selected, not zoomed, and a length of 1000, column 100 lies at 0.5 /
    // 100 and takes sample 5.
    const auto i = static_cast<qint64>(at * static_cast<double>(m_fadeLength));
    // When zoomed, the middle of an edge column can lie just outside the span, giving an index
    // below 0 or past the end.
    return curve.gain(std::clamp<qint64>(i, 0, m_fadeLength - 1));
}

void TKORVELMMWaveEditX::paintFades(QPainter &p, const QRect &dirty) {
    const quavix::engines::FadeCurve curve(m_fadeLength, m_fadeIn, m_fadeOut);
    if (curve.flat() || m_fadeLength <= 0)
        return;
    const WaveLayout layout = WaveLayout::of(size(), m_style);
    const int channels = std::max(m_peaks.channels(), 1);
    const qreal dpr = m_selectedPicture.devicePixelRatio();
    QPolygonF line;
    // Runs over all selected columns, not just the dirty ones, because the gain line needs each of
    // its points.
    for (int x = m_selStart; x <= m_selEnd; ++x) {
        const double gain = fadeGainAtColumn(x);
        line << QPointF(x + 0.5, layout.lanes.bottom() + 1 - gain * layout.lanes.height());
        // Only a column under a fade is drawn again.
        if (gain >= 1.0 || x < dirty.left() || x > dirty.right())
            continue;
        // The column again, each lane squeezed toward its middle by the gain.
        p.fillRect(QRect(x, layout.lanes.top(), 1, layout.lanes.height()), m_style.selectBackground);
        for (int c = 0; c < channels; ++c) {
            const QRect lane = layout.lane(c, channels);
            // The source rectangle counts the picture's own pixels, hence the factor dpr; the
            // target is in the view's coordinates.
            const QRectF source(x * dpr, lane.top() * dpr, dpr, lane.height() * dpr);
            // At gain 0.5 a lane 100 high is drawn 50 high, starting 25 below its top.
            const double h = lane.height() * gain;
            p.drawImage(QRectF(x, lane.top() + (lane.height() - h) / 2.0, 1, h), m_selectedPicture, source);
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // At gain 1 or 0 the line runs along the edge of the lanes, where half the pen's width would
    // spill over.
    p.setClipRect(QRect(m_selStart, layout.lanes.top(), m_selEnd - m_selStart + 1, layout.lanes.height()));
    p.setPen(QPen(QColor(255, 214, 64), 1.5));
    p.drawPolyline(line);
    p.restore();
}

void TKORVELMMWaveEditX::clearSelection() {
    if (!m_hasSelection)
        return;
    m_hasSelection = false;
    updateColumns(m_selStart, m_selEnd);
}

void TKORVELMMWaveEditX::updateColumns(int first, int last) {
    update(QRect(first, 0, last - first + 1, height()));
}

void TKORVELMMWaveEditX::setStyleColour(QColor &field, const QColor &value) {
    if (field == value)
        return;
    field = value;
    invalidatePictures();
}

void TKORVELMMWaveEditX::setStyleInt(int &field, int value) {
    // Limited before the comparison, so a negative value for a field already at 0 changes nothing.
    value = std::max(value, 0);
    if (field == value)
        return;
    field = value;
    invalidatePictures();
}

// Just marks the pictures and asks for a paint, so several changes in a row cost one rebuild.
void TKORVELMMWaveEditX::invalidatePictures() {
    m_picturesValid = false;
    update();
}

void TKORVELMMWaveEditX::ensurePictures() {
    const qreal dpr = devicePixelRatioF();
    // Size and pixel ratio are compared here, so a resize or a move to a screen with another scale
    // rebuilds the pictures without a handler of its own.
    if (m_picturesValid && m_pictureSize == size() && m_pictureDpr == dpr)
        return;
    m_style.font = font();
    // One column per device pixel, rounded up: 801 pixels at a ratio of 1.5 need 1202 columns.
    // Both pictures share the columns, so the peaks are reduced once.
    const int deviceWidth = static_cast<int>(std::ceil(width() * dpr));
    const WavePicture::Columns columns =
        WavePicture::columns(m_peaks, m_zoom, deviceWidth, m_reading ? &m_reading->known : nullptr);
    m_picture = WavePicture::render(columns, m_peaks, m_zoom, m_style, size(), dpr, false);
    m_selectedPicture = WavePicture::render(columns, m_peaks, m_zoom, m_style, size(), dpr, true);
    m_picturesValid = true;
    m_pictureSize = size();
    m_pictureDpr = dpr;
    Q_EMIT picturesRebuilt();
}

// Layers from the bottom up: plain picture, selected picture over the selection, tracker strip,
// fades, marks. During a read just the plain picture is drawn.
void TKORVELMMWaveEditX::paintEvent(QPaintEvent *event) {
    ensurePictures();
    QPainter p(this);
    const QRect dirty = event->rect();
    const qreal dpr = m_picture.devicePixelRatio();
    const auto source = [dpr](const QRect &r) {
        return QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
    };
    p.drawImage(QRectF(dirty), m_picture, source(dirty));
    if (!m_hasSelection || m_reading) {
        if (!m_reading)
            paintMarks(p);
        return;
    }
    const WaveLayout layout = WaveLayout::of(size(), m_style);
    const int left = m_selStart;
    const int columns = m_selEnd - m_selStart + 1;
    const QRect band = QRect(left, layout.lanes.top(), columns, layout.lanes.height()).intersected(dirty);
    if (!band.isEmpty())
        p.drawImage(QRectF(band), m_selectedPicture, source(band));
    p.fillRect(QRect(left, layout.tracker.top(), columns, layout.tracker.height()).intersected(dirty),
               m_style.selectWavePen);
    paintFades(p, dirty);
    paintMarks(p);
}

// Marks are drawn over the pictures, so they need a repaint but no rebuild.
void TKORVELMMWaveEditX::setMarks(const QList<WaveMark> &marks) {
    if (marks == m_marks)
        return;
    m_marks = marks;
    update();
}

void TKORVELMMWaveEditX::setMarkColours(const QColor &mark, const QColor &current) {
    m_markColour = mark;
    m_currentMarkColour = current;
    update();
}

// An empty rectangle stands for no badge: a bad index, no peaks, or a start outside the view.
// paintMarks then draws the lines alone.
QRect TKORVELMMWaveEditX::markBadge(int index) const {
    if (index < 0 || index >= m_marks.size() || m_peaks.isEmpty())
        return {};
    constexpr int Size = 13;
    const WaveLayout layout = WaveLayout::of(size(), m_style);
    const int x = static_cast<int>(std::floor(columnOfSecond(m_marks[index].startSec)));
    if (x < 0 || x >= width())
        return {};
    // Right of the start line, at the foot of the lanes (the fade grips lie at their top), clear of
    // the frame that the window lays over the view's lowest pixels.
    constexpr int Frame = 6;
    return {x + 1, layout.lanes.bottom() - Size - Frame, Size, Size};
}

void TKORVELMMWaveEditX::paintMarks(QPainter &p) {
    if (m_marks.isEmpty() || m_peaks.isEmpty())
        return;
    const WaveLayout layout = WaveLayout::of(size(), m_style);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // From last to first, so that where marks overlap the one earlier in the list lies on top.
    for (qsizetype i = m_marks.size() - 1; i >= 0; --i) {
        const WaveMark &mark = m_marks[i];
        const QColor colour = mark.current ? m_currentMarkColour : m_markColour;
        // The half pixel centres the one-pixel pen on a column, so it stays sharp under
        // antialiasing: 40.2 is drawn at 40.5 and fills column 40.
        const double x1 = std::floor(columnOfSecond(mark.startSec)) + 0.5;
        const double x2 = std::floor(columnOfSecond(mark.endSec)) + 0.5;
        p.setPen(QPen(colour, 1.0));
        p.drawLine(QPointF(x1, layout.lanes.top()), QPointF(x1, layout.lanes.bottom() + 1));
        p.setPen(QPen(colour, 1.0, Qt::DashLine));
        p.drawLine(QPointF(x2, layout.lanes.top()), QPointF(x2, layout.lanes.bottom() + 1));
        const QRect badge = markBadge(int(i));
        if (badge.isEmpty())
            continue;
        p.setPen(QPen(Qt::white, 1.0));
        p.setBrush(colour);
        p.drawEllipse(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5));
        QFont digits = font();
        digits.setPixelSize(badge.height() - 4);
        digits.setBold(true);
        p.setFont(digits);
        p.drawText(badge, Qt::AlignCenter, QString::number(mark.number));
    }
    p.restore();
}

void TKORVELMMWaveEditX::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The font is copied into the style when the pictures are built, so a new one shows only after
    // a rebuild.
    if (event->type() == QEvent::FontChange)
        invalidatePictures();
}

void TKORVELMMWaveEditX::mousePressEvent(QMouseEvent *event) {
    event->accept();
}
void TKORVELMMWaveEditX::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}
void TKORVELMMWaveEditX::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}
void TKORVELMMWaveEditX::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
}
void TKORVELMMWaveEditX::wheelEvent(QWheelEvent *event) {
    event->accept();
    // One step of zoom for each notch of the wheel (a touchpad's small deltas add up to one).
    m_wheelDelta += event->angleDelta().y();
    const double around = event->position().x();
    // What is left over waits for the next event: three deltas of 50 make 150, which zooms in once
    // and keeps 30.
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        (void)zoomIn(around);
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        (void)zoomOut(around);
    }
}
