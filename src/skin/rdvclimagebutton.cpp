/*
 * Composes the looks of a picture button and turns mouse and key input into signals. Pointer
 * events and most setters ask for a look through drawState(), which either queues it behind a
 * running fade or hands it to compose(). That builds the finished picture and shows it at once or
 * blends towards it step by step from a timer. The result lands in m_shown, the one picture
 * paintEvent() draws. When a fade ends, finishFade() lets runPending() take up the queued looks in
 * order.
 */
#include "rdvclimagebutton.h"

#include "captioncell.h"
#include "imageops.h"

#include "widgets/fonts.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

QFont defaultCaptionFont() {
    return quavix::interfaceFont(11, true);
}

} // namespace

TRdVclImageButton::TRdVclImageButton(QWidget *parent)
    : QWidget(parent), m_font(defaultCaptionFont()), m_fontColor(Qt::black),
      m_fontDisable(defaultCaptionFont()), m_fontDisableColor(QColor(0x80, 0x80, 0x80)) {
    setCursor(Qt::PointingHandCursor);
    // Mouse moves are reported without a button held, as pointer tracking needs them.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    // A zero interval fires whenever the event loop has no other events waiting, so input is still
    // handled between fade steps.
    m_fadeTimer.setInterval(0);
    connect(&m_fadeTimer, &QTimer::timeout, this, &TRdVclImageButton::fadeStep);
}

TRdVclImageButton::~TRdVclImageButton() = default;

// ---- properties ----

void TRdVclImageButton::setPicNormal(const QImage &picture) {
    m_picNormal = skin::toArgb32(picture);
    picNormalChanged();
}

void TRdVclImageButton::picNormalChanged() {
    // The logical size divides by the device pixel ratio: a 200 by 60 picture with ratio 2 makes a
    // 100 by 30 button.
    if (!m_picNormal.isNull())
        resize(m_picNormal.deviceIndependentSize().toSize());
    redraw();
}

void TRdVclImageButton::setPicMouseOn(const QImage &picture) {
    // No redraw here: the new picture shows the next time a mouse-over look is composed.
    m_picMouseOn = skin::toArgb32(picture);
}

void TRdVclImageButton::setPicMouseDown(const QImage &picture) {
    m_picMouseDown = skin::toArgb32(picture);
}

void TRdVclImageButton::setPicDisabled(const QImage &picture) {
    m_picDisabled = skin::toArgb32(picture);
    redraw();
}

void TRdVclImageButton::setPicSmallNormal(const QImage &picture) {
    m_picSmallNormal = skin::toArgb32(picture);
    redraw();
}

void TRdVclImageButton::setPicSmallMouseOn(const QImage &picture) {
    m_picSmallMouseOn = skin::toArgb32(picture);
}

void TRdVclImageButton::setPicSmallMouseDown(const QImage &picture) {
    m_picSmallMouseDown = skin::toArgb32(picture);
}

void TRdVclImageButton::setPicSmallDisabled(const QImage &picture) {
    m_picSmallDisabled = skin::toArgb32(picture);
    redraw();
}

void TRdVclImageButton::setPicSmallPosLeft(int left) {
    m_picSmallPosLeft = left;
    redraw();
}

void TRdVclImageButton::setPicSmallPosTop(int top) {
    m_picSmallPosTop = top;
    redraw();
}

void TRdVclImageButton::setClickable(bool clickable) {
    const bool changed = m_clickable != clickable;
    m_clickable = clickable;
    // A button turned off while it has the focus keeps it, so that the focus does not jump away
    // while the button's work runs; Tab moves on as usual.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    redraw();
    if (changed) {
        // The bits set here name the states that changed, not their new values, so they are the
        // same for turning on and off.
        QAccessible::State states;
        states.disabled = true;
        states.focusable = true;
        QAccessibleStateChangeEvent event(this, states);
        QAccessible::updateAccessibility(&event);
    }
}

bool TRdVclImageButton::click() {
    if (!m_clickable || !isVisible())
        return false;
    Q_EMIT clicked();
    return true;
}

void TRdVclImageButton::setStretch(bool on) {
    m_stretch = on;
    // Scaling happens in paintEvent(), so the composed picture stays valid and a plain repaint is
    // enough.
    update();
}

void TRdVclImageButton::setCaption(const QString &caption) {
    m_caption = caption;
    redraw();
}

void TRdVclImageButton::setButtonFont(const QFont &font) {
    m_font = font;
    redraw();
}

void TRdVclImageButton::setFontColor(const QColor &colour) {
    m_fontColor = colour;
    redraw();
}

void TRdVclImageButton::setFontDisable(const QFont &font) {
    m_fontDisable = font;
    redraw();
}

void TRdVclImageButton::setFontDisableColor(const QColor &colour) {
    m_fontDisableColor = colour;
    redraw();
}

void TRdVclImageButton::setCaptionLeft(int left) {
    m_captionLeft = left;
    redraw();
}

void TRdVclImageButton::setCaptionTop(int top) {
    m_captionTop = top;
    redraw();
}

void TRdVclImageButton::setCaptionAlign(TTextAlign align) {
    m_captionAlign = align;
    redraw();
}

void TRdVclImageButton::setEnableAnimation(bool on) {
    m_enableAnimation = on;
    if (on)
        return;
    // Disarmed before fadeStep() below, because that call can go through finishFade() into
    // runPending(), which composes the queued looks.
    m_animateArmed = false;
    if (m_fading) {
        // Show the end of the running fade at once; queued looks follow without fading.
        m_fadeStep = m_fadeLast;
        fadeStep();
    }
}

// ---- geometry of caption and fade ----

QPoint TRdVclImageButton::captionPosition(TTextAlign align, QSize buttonSize, QSize captionSize,
                                          QPoint offset, bool pressed) {
    const int w = buttonSize.width(), h = buttonSize.height();
    const int tw = captionSize.width(), th = captionSize.height();
    // For a 100 by 30 button, a 40 by 12 caption and an offset of (5, 0), the results are (6, 9)
    // for left, (35, 9) for centre and (64, 9) for right. Pressing does not move these three.
    switch (align) {
    case TTextAlign::taLeft:
        return {1 + offset.x(), (h - th) / 2 + offset.y()};
    case TTextAlign::taCenter:
        return {(w - tw) / 2 + offset.x(), (h - th) / 2 + offset.y()};
    case TTextAlign::taRight:
        return {w - 1 - tw + offset.x(), (h - th) / 2 + offset.y()};
    case TTextAlign::taCustom:
        break;
    }
    return pressed ? offset + QPoint(1, 1) : offset;
}

int TRdVclImageButton::fadeLastStep(int animationEnd, bool halfSpeed) {
    // Half speed halves the step count while fadeWeight() doubles each weight, so the end weight
    // stays about the same: an end of 64 becomes 32, and with a parameter of 4 both reach 256,
    // capped at 255.
    return halfSpeed ? animationEnd / 2 : animationEnd;
}

int TRdVclImageButton::fadeWeight(int step, int animationParam, bool halfSpeed) {
    // Widening before the multiplication keeps a large step or parameter from overflowing int
    // ahead of the clamp.
    const qint64 weight = qint64(halfSpeed ? 2 : 1) * step * animationParam;
    return int(std::clamp<qint64>(weight, 0, 255));
}

// ---- composing a look ----

void TRdVclImageButton::drawState(ButtonState state, bool pressed, bool halfSpeed) {
    // A request made under the lock is dropped, not queued, so a redraw is needed after unlocking.
    if (m_updateLock)
        return;
    const DrawRequest request{state, pressed, halfSpeed};
    if (m_fading) {
        // The running fade ends first. Asking twice in a row for the same look shows it once.
        if (m_pending.empty() || !(m_pending.back() == request))
            m_pending.push_back(request);
        return;
    }
    compose(request);
}

void TRdVclImageButton::compose(const DrawRequest &request) {
    if (m_picNormal.isNull()) {
        m_shown = QImage();
        update();
        return;
    }
    // The plain normal picture is both the fallback for the disabled look and the starting point
    // of a fade.
    m_shown = m_picNormal;

    if (!m_clickable) {
        // Without a disabled picture the plain normal picture shows, with neither caption nor icon.
        if (!m_picDisabled.isNull())
            m_shown = composeLook(m_picDisabled, m_picSmallDisabled, m_fontDisable, m_fontDisableColor,
                                  request.pressed);
        update();
        return;
    }

    // A missing state picture falls back to the normal one; a missing pressed picture does not
    // borrow the mouse-over one.
    QImage statePicture = m_picNormal;
    if (request.state == ButtonState::MouseOn && !m_picMouseOn.isNull())
        statePicture = m_picMouseOn;
    else if (request.state == ButtonState::MouseDown && !m_picMouseDown.isNull())
        statePicture = m_picMouseDown;
    const QImage work = composeLook(statePicture, m_picSmallNormal, m_font, m_fontColor, request.pressed);

    m_fadeFromImage = m_shown;
    // Without an armed fade the look goes through the same blend once, at the top weight.
    if (!m_animateArmed) {
        skin::blendImages(m_fadeFromImage, work, m_shown, 255);
        repaintNow();
        return;
    }
    startFade(work, request.halfSpeed);
}

QImage TRdVclImageButton::composeLook(const QImage &statePicture, const QImage &small, const QFont &font,
                                      const QColor &colour, bool pressed) const {
    // QImage shares its data until written to, so drawing on this copy leaves the stored state
    // picture as it was.
    QImage work = statePicture;
    const QFontMetrics metrics(font);
    const skin::CaptionCell cell = skin::captionCell(font);
    // An empty caption measures as one blank, as a label sized to its text would.
    const QSize captionSize(metrics.horizontalAdvance(m_caption.isEmpty() ? QStringLiteral(" ") : m_caption),
                            cell.height);
    // The icon shifts by a pixel when pressed under every alignment, from its default (10, 7) to
    // (11, 8), while the caption follows only with taCustom.
    const QPoint smallPos = QPoint(m_picSmallPosLeft, m_picSmallPosTop) + (pressed ? QPoint(1, 1) : QPoint());
    const QPoint textPos =
        captionPosition(m_captionAlign, size(), captionSize, QPoint(m_captionLeft, m_captionTop), pressed);

    skin::paintOverColour(work, [&](QPainter &p) {
        if (!small.isNull())
            p.drawImage(smallPos, small);
        if (!m_caption.isEmpty()) {
            p.setFont(font);
            p.setPen(colour);
            // drawText() takes the baseline, so the ascent is added to the top corner: a top of 8
            // and an ascent of 12 put the baseline at 20.
            p.drawText(textPos + QPoint(0, cell.ascent), m_caption);
        }
    });
    return work;
}

// ---- fade ----

void TRdVclImageButton::startFade(const QImage &to, bool halfSpeed) {
    m_fadeTo = to;
    m_fadeHalfSpeed = halfSpeed;
    m_fadeStep = m_animationStart;
    m_fadeLast = fadeLastStep(m_animationEnd, halfSpeed);
    // A start of 10 with an end of 16 at half speed gives a last step of 8, so no step is left.
    // m_fading stays false, which lets the loop in runPending() go on to the next look.
    if (m_fadeLast < m_animationStart) {
        // No step at all: the plain normal picture stays.
        m_fadeTo = QImage();
        update();
        Q_EMIT fadeFinished();
        return;
    }
    m_fading = true;
    fadeStep(); // the first step shows at once
    // A one-step fade has already ended inside fadeStep() and needs no timer.
    if (m_fading)
        m_fadeTimer.start();
}

void TRdVclImageButton::fadeStep() {
    if (!m_fading)
        return;
    // With the defaults, steps 0 to 64 give the weights 0, 4, 8 up to 252 and then 255; at half
    // speed, steps 0 to 32 give 0, 8, 16 up to 248 and then 255.
    const int weight = fadeWeight(m_fadeStep, m_animationParam, m_fadeHalfSpeed);
    skin::blendImages(m_fadeFromImage, m_fadeTo, m_shown, weight);
    repaintNow();
    // A slot on the signal may delete the button, so its members are read again only while the
    // pointer is still set.
    const QPointer<TRdVclImageButton> self(this);
    Q_EMIT fadeStepped(weight);
    if (!self)
        return;
    if (m_fadeStep >= m_fadeLast) {
        finishFade();
        return;
    }
    ++m_fadeStep;
}

void TRdVclImageButton::finishFade() {
    // Cleared before runPending(), whose loop runs only while no fade is active.
    m_fading = false;
    m_fadeTimer.stop();
    m_fadeTo = QImage();
    const QPointer<TRdVclImageButton> self(this);
    Q_EMIT fadeFinished();
    if (self)
        runPending();
}

void TRdVclImageButton::runPending() {
    while (!m_fading && !m_pending.empty()) {
        // Copied and removed before composing, since a one-step fade re-enters this method through
        // finishFade() and must find the next request at the front.
        const DrawRequest request = m_pending.front();
        m_pending.pop_front();
        compose(request);
    }
}

void TRdVclImageButton::repaintNow() {
    // repaint() paints before returning, so each blended step reaches the screen instead of being
    // merged with later ones.
    if (isVisible())
        repaint();
    else
        update();
}

// ---- stretch ----

void TRdVclImageButton::stretchPictures() {
    // Worked out before the loop, which replaces m_picNormal first; all four pictures thus share
    // one margin, for example 25 for a normal picture 100 wide.
    const int keep = m_picNormal.isNull() ? 1 : int(m_picNormal.deviceIndependentSize().width()) / 4;
    for (QImage *picture : {&m_picNormal, &m_picMouseOn, &m_picMouseDown, &m_picDisabled}) {
        if (!picture->isNull())
            *picture = skin::stretchPngWidth(*picture, width(), keep, keep);
    }
    redraw();
}

void TRdVclImageButton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_needStretch)
        stretchPictures();
}

void TRdVclImageButton::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (m_needStretch)
        stretchPictures();
}

// ---- painting and pointer ----

void TRdVclImageButton::paintEvent(QPaintEvent *) {
    if (m_shown.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch)
        p.drawImage(rect(), m_shown);
    else
        p.drawImage(QPoint(0, 0), m_shown);
}

void TRdVclImageButton::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    if (!m_clickable) {
        // A button that cannot be clicked shows the plain arrow from now on, also after it can again.
        setCursor(Qt::ArrowCursor);
        return;
    }
    // Armed before the look is requested, so the first mouse-over already fades in.
    if (m_enableAnimation)
        m_animateArmed = true;
    // A click whose handler made the button unclickable leaves this flag set, so a new entry
    // starts by clearing it.
    m_justClicked = false;
    drawState(ButtonState::MouseOn);
    Q_EMIT mouseEnter();
}

void TRdVclImageButton::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (!m_clickable)
        return;
    drawState(ButtonState::Normal);
    Q_EMIT mouseLeave();
}

void TRdVclImageButton::mousePressEvent(QMouseEvent *event) {
    // Noted even while the button is unclickable, so the flag follows the left mouse button
    // itself.
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    if (!m_clickable)
        return;
    // Any mouse button brings up the pressed look, though only the left one can click.
    drawState(ButtonState::MouseDown, true);
    Q_EMIT mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TRdVclImageButton::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    // A click needs the left button pressed on this widget and released inside it; dragging out
    // before the release cancels it.
    const bool click = event->button() == Qt::LeftButton && m_leftPressed && rect().contains(pos);
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    const QPointer<TRdVclImageButton> self(this);
    // A click is reported before the button-up that caused it.
    if (click && m_clickable) {
        m_justClicked = true;
        drawState(ButtonState::Normal, false, true);
        Q_EMIT clicked();
        if (!self)
            return;
    }
    // The click handler may have made the button unclickable: then the button-up is not delivered
    // either.
    if (!m_clickable)
        return;
    // After a click the button goes to its normal look although the pointer is still on it. If the
    // half-speed fade from above is running, this request waits behind it.
    if (m_justClicked) {
        drawState(ButtonState::Normal);
        m_justClicked = false;
    } else {
        drawState(ButtonState::MouseOn);
    }
    Q_EMIT mouseUp(event->button(), event->modifiers(), pos);
}

namespace {

bool isPressKey(const QKeyEvent *event) {
    const int key = event->key();
    // Enter on the numeric pad carries the keypad modifier, so that one is masked out; Shift, Ctrl
    // or Alt with the key makes it no press.
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

} // namespace

bool TRdVclImageButton::event(QEvent *event) {
    // With the focus, the button's own keys come before the window's shortcuts (Space plays).
    if (event->type() == QEvent::ShortcutOverride && m_clickable &&
        isPressKey(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key to keyPressEvent() instead of triggering
        // a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TRdVclImageButton::keyPressEvent(QKeyEvent *event) {
    // Auto-repeats go to the base class, so holding the key down presses the button once.
    if (!isPressKey(event) || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    click();
}

void TRdVclImageButton::mouseMoveEvent(QMouseEvent *event) {
    Q_EMIT mouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}
