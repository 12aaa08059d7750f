/*
 * Lays two grips, their length marks and one floating label over the waveform, and turns drags,
 * double-clicks and key steps into fade lengths. Input goes through setFade to the session, which
 * owns the lengths; its segmentChanged signal leads back to place(), which computes the positions
 * anew from the segment. The held grip, the selection's columns and the label's visibility are
 * shared by these paths: the label stands in for the mark of its side, so the marks are placed
 * again whenever it appears or goes.
 */
#include "selection/fade_grips.h"

#include "common/fade_settings.h"
#include "common/lang_text.h"
#include "selection/fade_grip.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quavix {

namespace {
// How long the length stays shown after a key changed it.
constexpr int KeyLabelMs = 1200;
// Room left and right of a mark's text in its box.
constexpr int MarkPadding = 2;
} // namespace

FadeGrips::FadeGrips(const FadeGripWidgets &widgets, Session &session, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session) {
    setObjectName(QStringLiteral("fadeGrips"));
    // Beside the waveform, not in it: the view is kept disabled so that it takes no input itself.
    QWidget *host = m_w.wave->parentWidget();
    m_in = new FadeGrip(FadeGrip::Side::In, host);
    m_out = new FadeGrip(FadeGrip::Side::Out, host);
    m_label = new QLabel(host);
    m_label->setObjectName(QStringLiteral("fadeLength"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: rgba(20, 20, 20, 200); color: white; "
                                          "padding: 1px 4px; border-radius: 3px; }"));
    m_label->hide();
    // A fade that is set stays marked with its length beside its grip: small white text on a dark box
    // of its own, legible over any waveform.
    for (QLabel **mark : {&m_inMark, &m_outMark}) {
        const QString name = mark == &m_inMark ? QStringLiteral("fadeInMark") : QStringLiteral("fadeOutMark");
        auto *box = new QWidget(host);
        box->setObjectName(name + QStringLiteral("Box"));
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setAutoFillBackground(true);
        QPalette dark = box->palette();
        dark.setColor(QPalette::Window, QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, Qt::white);
        box->setPalette(dark);
        *mark = new QLabel(box);
        (*mark)->setObjectName(name);
        QFont small = (*mark)->font();
        small.setPixelSize(9);
        (*mark)->setFont(small);
        (*mark)->move(MarkPadding, 0);
        box->hide();
    }
    m_labelTimer = new QTimer(this);
    m_labelTimer->setSingleShot(true);
    m_labelTimer->setInterval(KeyLabelMs);
    connect(m_labelTimer, &QTimer::timeout, this, [this] {
        // A grip pressed before the timeout keeps its label, and release() hides it later. The
        // label is hidden before the marks are placed, because placeMarks() reads its visibility.
        if (!m_held) {
            m_label->hide();
            placeMarks();
        }
    });
    for (FadeGrip *grip : {m_in, m_out}) {
        grip->hide();
        connect(grip, &FadeGrip::pressed, this, [this, grip](int x) { press(grip, x); });
        connect(grip, &FadeGrip::dragged, this, [this, grip](int x) { drag(grip, x); });
        connect(grip, &FadeGrip::released, this, &FadeGrips::release);
        connect(grip, &FadeGrip::doubleClicked, this, [this, grip] { reset(grip); });
    }
    setHintTexts();
    connect(&m_session, &Session::segmentChanged, this, &FadeGrips::segmentChanged);
}

QString FadeGrips::lengthText(bool fadeIn, std::int64_t samples) {
    const QString seconds = QString::number(static_cast<double>(samples) / Segment::Rate, 'f', 1);
    const QString format = fadeIn ? langTextOr(QStringLiteral("Main"), QStringLiteral("FadeInText"),
                                               QStringLiteral("Fade in %1 s"))
                                  : langTextOr(QStringLiteral("Main"), QStringLiteral("FadeOutText"),
                                               QStringLiteral("Fade out %1 s"));
    // A text without a place for the number still gets it, at the end: "Fade in" becomes "Fade in
    // 1.5".
    return format.contains(QStringLiteral("%1")) ? format.arg(seconds) : format + u' ' + seconds;
}

QString FadeGrips::markText(std::int64_t samples) {
    const QString seconds = QString::number(static_cast<double>(samples) / Segment::Rate, 'f', 1);
    const QString format =
        langTextOr(QStringLiteral("Main"), QStringLiteral("FadeMarkText"), QStringLiteral("%1 s"));
    // Here the number goes in front, so that a bare unit reads well: "s" becomes "1.5 s".
    return format.contains(QStringLiteral("%1")) ? format.arg(seconds) : seconds + u' ' + format;
}

QString FadeGrips::hintText(bool fadeIn) {
    return fadeIn
               ? langTextOr(QStringLiteral("Main"), QStringLiteral("FadeInHint"),
                            QStringLiteral("Drag inward to fade the ringtone in; double-click for no fade"))
               : langTextOr(QStringLiteral("Main"), QStringLiteral("FadeOutHint"),
                            QStringLiteral("Drag inward to fade the ringtone out; double-click for no fade"));
}

void FadeGrips::setHintTexts() {
    m_in->setToolTip(hintText(true));
    m_out->setToolTip(hintText(false));
}

// Guards whatever starts or changes a fade by hand; an unset m_otherWork counts as no other work.
// release() does not ask, so a drag already begun can still end when the grips become unusable.
bool FadeGrips::usable() const {
    return m_shown && m_w.wave->isVisible() && !(m_otherWork && m_otherWork());
}

void FadeGrips::waveSelectionChanged(int X1, int X2) {
    m_hasSelection = true;
    m_x1 = std::min(X1, X2);
    m_x2 = std::min(std::max(X1, X2), m_w.wave->width() - 1);
    place();
}

void FadeGrips::viewChanged() {
    place();
}

void FadeGrips::updateSpan() {
    const Segment &segment = m_session.segment();
    const auto column = [this](std::int64_t sample) {
        return m_w.waveColumnOf ? m_w.waveColumnOf(double(sample) / Segment::Rate) : std::nullopt;
    };
    const std::optional<double> left = column(segment.startSample);
    const std::optional<double> right = column(segment.endSample);
    // Both columns must come from the same scale, so one missing column sends both edges back to
    // the selection's own.
    if (left && right) {
        m_left = *left;
        m_right = *right;
    } else {
        m_left = m_x1;
        // m_x2 is the last selected column, while m_right is the edge after it: columns 100 to 199
        // span 100 to 200.
        m_right = m_x2 + 1;
    }
}

void FadeGrips::segmentChanged(Session::Change) {
    // The selection controls place the selection for a new segment before this (or right after, with
    // the new columns): the grips follow both.
    place();
}

// A fade's share of the segment becomes the same share of the span: a quarter of the segment over
// 200 columns is 50. An empty segment gives 0 instead of a division by zero.
int FadeGrips::columnsOf(std::int64_t samples) const {
    const std::int64_t length = m_session.segment().lengthSamples();
    if (length <= 0)
        return 0;
    return static_cast<int>(
        std::lround(static_cast<double>(samples) * spanColumns() / static_cast<double>(length)));
}

void FadeGrips::place() {
    const bool shown = m_session.source().loaded() && m_hasSelection && m_x2 >= m_x1;
    m_shown = shown;
    // The span must be fresh before columnsOf() and the edges below use it.
    updateSpan();
    const Segment &segment = m_session.segment();
    // The grip's outer side marks the fade's inner end. With a span from 100 to 300 and both fades
    // 50 columns long, the left grip starts at 150 and the right one at 300 - 50 - 11 = 239, so
    // that its right side is at 250.
    const int inX = static_cast<int>(std::lround(m_left)) + columnsOf(segment.fadeInSamples);
    const int outX =
        static_cast<int>(std::lround(m_right)) - columnsOf(segment.fadeOutSamples) - FadeGrip::Size;
    // A zoomed view may leave a grip's place outside it: that grip is not shown (nor held).
    const auto inView = [this](int x) { return x >= 0 && x + FadeGrip::Size <= m_w.wave->width(); };
    // A held grip stays visible even outside the view, since hiding it would cut off the mouse
    // events that its drag needs.
    m_in->setVisible(shown && (inView(inX) || m_held == m_in));
    m_out->setVisible(shown && (inView(outX) || m_held == m_out));
    if (!shown) {
        m_label->hide();
        placeMarks();
        return;
    }
    const QPoint origin = m_w.wave->pos() + QPoint(0, m_w.laneTop);
    m_in->move(origin + QPoint(inX, 0));
    m_out->move(origin + QPoint(outX, 0));
    m_in->raise();
    m_out->raise();
    if (m_label->isVisible())
        showLength(m_label->property("fadeIn").toBool());
    placeMarks();
}

void FadeGrips::placeMarks() {
    const Segment &segment = m_session.segment();
    for (const bool fadeIn : {true, false}) {
        QLabel *mark = fadeIn ? m_inMark : m_outMark;
        QWidget *box = mark->parentWidget();
        const FadeGrip *grip = fadeIn ? m_in : m_out;
        const std::int64_t samples = fadeIn ? segment.fadeInSamples : segment.fadeOutSamples;
        // The length shown beside the grip while it is dragged or stepped takes the mark's place.
        const bool labelled = m_label->isVisible() && m_label->property("fadeIn").toBool() == fadeIn;
        if (!m_shown || !grip->isVisible() || samples <= 0 || labelled) {
            box->hide();
            continue;
        }
        mark->setText(markText(samples));
        mark->adjustSize();
        box->resize(mark->width() + 2 * MarkPadding, mark->height());
        // Inside the selection beside the grip, never off the view.
        const int gap = 2;
        int x = fadeIn ? grip->x() + FadeGrip::Size + gap : grip->x() - gap - box->width();
        // The upper bound is never below the lower one, as std::clamp requires; a box wider than
        // the view starts at the view's left edge.
        x = std::clamp(x, m_w.wave->x(),
                       std::max(m_w.wave->geometry().right() + 1 - box->width(), m_w.wave->x()));
        box->move(x, grip->y());
        box->show();
        box->raise();
    }
}

void FadeGrips::press(FadeGrip *grip, int x) {
    if (!usable())
        return;
    m_held = grip;
    // The fade's edge: the grip's left side for the fade-in, its right side for the fade-out.
    const int edge = grip == m_in ? grip->x() : grip->x() + FadeGrip::Size;
    // Keeps the fade from jumping to the pointer: a press at 157 on a fade-in grip at 150 stores
    // 7, and a move to 160 then means an edge at 153.
    m_pressOffset = x - edge;
    showLength(grip == m_in);
}

void FadeGrips::drag(FadeGrip *grip, int x) {
    if (m_held != grip || !usable())
        return;
    const std::int64_t length = m_session.segment().lengthSamples();
    const int edge = x - m_pressOffset - m_w.wave->x();
    // Counted inward from the selection's edge on either side; a pointer dragged past that edge
    // gives a negative count, taken as no fade below.
    const double columns = grip == m_in ? edge - m_left : m_right - edge;
    const double samples = std::max(columns, 0.0) * static_cast<double>(length) / spanColumns();
    // In whole steps of a tenth of a second.
    setFade(grip == m_in, std::llround(samples / StepSamples) * StepSamples);
}

void FadeGrips::release() {
    if (!m_held)
        return;
    // Cleared first, so that later placements no longer treat the grip as held. The lengths are
    // saved once here, not at each move of the drag.
    m_held = nullptr;
    m_label->hide();
    placeMarks();
    remember();
}

// Converts stored milliseconds to samples, multiplying before the integer division so that parts
// of a second survive: 1500 / 1000 first would leave 1.
void FadeGrips::loadRemembered() {
    const FadeLengths lengths = loadFadeLengths(Session::MaxFadeSamples * 1000 / Segment::Rate);
    (void)m_session.setFades(lengths.inMs * Segment::Rate / 1000, lengths.outMs * Segment::Rate / 1000);
}

// Saves the session's wanted lengths rather than the segment's, which may have been fitted to a
// short segment.
void FadeGrips::remember() const {
    (void)saveFadeLengths(
        {m_session.wantedFadeIn() * 1000 / Segment::Rate, m_session.wantedFadeOut() * 1000 / Segment::Rate});
}

void FadeGrips::reset(FadeGrip *grip) {
    if (!usable())
        return;
    setFade(grip == m_in, 0);
    // No released signal follows a double-click, so the change is saved here.
    remember();
}

void FadeGrips::fadeInLonger() {
    step(true, 1);
}
void FadeGrips::fadeInShorter() {
    step(true, -1);
}
void FadeGrips::fadeOutLonger() {
    step(false, 1);
}
void FadeGrips::fadeOutShorter() {
    step(false, -1);
}

// From 2.4 steps, longer gives 2 + 1 = 3 and shorter gives 3 - 1 = 2; from exactly 2 they give 3
// and 1. Shorter from zero asks for -1, which setFade() raises to 0.
void FadeGrips::step(bool fadeIn, int steps) {
    const Segment &segment = m_session.segment();
    const std::int64_t now = fadeIn ? segment.fadeInSamples : segment.fadeOutSamples;
    // From a length between steps (one fitted to a short segment), the first step lands on a whole one.
    const std::int64_t whole = steps > 0 ? now / StepSamples : (now + StepSamples - 1) / StepSamples;
    (void)setFadeTenths(fadeIn, static_cast<int>(whole + steps));
}

bool FadeGrips::setFadeTenths(bool fadeIn, int tenths) {
    if (!usable() || m_held)
        return false;
    // The fade is set before the label is shown, because showLength() reads the length back from
    // the session.
    setFade(fadeIn, std::int64_t{tenths} * StepSamples);
    showLength(fadeIn);
    // Starting a running timer restarts it, so repeated steps keep the label up until the last one
    // has had its full time.
    m_labelTimer->start();
    remember();
    return true;
}

void FadeGrips::setFade(bool fadeIn, std::int64_t samples) {
    const Segment &segment = m_session.segment();
    samples = std::max<std::int64_t>(samples, 0);
    // The session takes both lengths together, so the other side's present one is handed back with
    // the new one.
    if (fadeIn)
        (void)m_session.setFades(samples, segment.fadeOutSamples);
    else
        (void)m_session.setFades(segment.fadeInSamples, samples);
}

void FadeGrips::showLength(bool fadeIn) {
    const Segment &segment = m_session.segment();
    // The property records which side the label speaks for; place() and placeMarks() read it
    // later.
    m_label->setProperty("fadeIn", fadeIn);
    m_label->setText(lengthText(fadeIn, fadeIn ? segment.fadeInSamples : segment.fadeOutSamples));
    // Sized before it is placed, since the fade-out label is set by its width: a grip at 200 and a
    // label 60 wide give 200 - 3 - 60 = 137.
    m_label->adjustSize();
    // Beside the grip, inside the selection where it fits, else outside it; never off the view.
    const FadeGrip *grip = fadeIn ? m_in : m_out;
    const int gap = 3;
    int x = fadeIn ? grip->x() + FadeGrip::Size + gap : grip->x() - gap - m_label->width();
    x = std::clamp(x, m_w.wave->x(),
                   std::max(m_w.wave->geometry().right() + 1 - m_label->width(), m_w.wave->x()));
    m_label->move(x, grip->y());
    m_label->show();
    m_label->raise();
    placeMarks();
}

} // namespace quavix
