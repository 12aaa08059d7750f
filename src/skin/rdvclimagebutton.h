#pragma once

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <deque>

// Where the caption goes on an image button.
enum class TTextAlign {
    taCustom = 0, // at (CaptionLeft, CaptionTop), moved one pixel right and down while pressed
    taLeft = 1,   // at the left edge, centred vertically; CaptionLeft/CaptionTop are offsets
    taCenter = 2, // centred; CaptionLeft/CaptionTop are offsets
    taRight = 3,  // at the right edge, centred vertically; CaptionLeft/CaptionTop are offsets
};

// The picture push button of the skin.
//
// For every look (normal, mouse over, pressed, disabled) it takes the matching full-size state
// picture, draws the small picture (an icon) and the caption onto a copy of it and shows the result,
// optionally fading in from the plain normal picture. The button's size is that of PicNormal.
//
// Whether the button can be clicked is a flag of its own (isClickable/setClickable), apart from
// QWidget's enabled: the widget itself stays enabled, so a button that cannot be clicked still gets
// mouse moves and shows its tooltip, but shows its disabled look and delivers no clicked, mouseDown,
// mouseUp, mouseEnter or mouseLeave. A clickable button is a stop of the Tab key (a mouse click does
// not take the focus); with the focus, Space and Enter press it. One that cannot be clicked is no Tab
// stop (one that has the focus as it is turned off keeps it).
//
// Fades run on a zero-interval timer, one blend and one repaint per step, so the event loop is never
// blocked. Looks asked for while a fade runs are queued and shown in order once it has finished, as
// if every fade had run to its end at once; fadeStepped and fadeFinished report the steps.
class TRdVclImageButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QImage PicNormal READ picNormal WRITE setPicNormal)
    Q_PROPERTY(QImage PicMouseOn READ picMouseOn WRITE setPicMouseOn)
    Q_PROPERTY(QImage PicMouseDown READ picMouseDown WRITE setPicMouseDown)
    Q_PROPERTY(QImage PicDisabled READ picDisabled WRITE setPicDisabled)
    Q_PROPERTY(QImage PicSmallNormal READ picSmallNormal WRITE setPicSmallNormal)
    Q_PROPERTY(QImage PicSmallMouseOn READ picSmallMouseOn WRITE setPicSmallMouseOn)
    Q_PROPERTY(QImage PicSmallMouseDown READ picSmallMouseDown WRITE setPicSmallMouseDown)
    Q_PROPERTY(QImage PicSmallDisabled READ picSmallDisabled WRITE setPicSmallDisabled)
    Q_PROPERTY(int PicSmallPosLeft READ picSmallPosLeft WRITE setPicSmallPosLeft)
    Q_PROPERTY(int PicSmallPosTop READ picSmallPosTop WRITE setPicSmallPosTop)
    Q_PROPERTY(bool Clickable READ isClickable WRITE setClickable)
    Q_PROPERTY(bool NeedStretch READ needStretch WRITE setNeedStretch)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QFont Font READ buttonFont WRITE setButtonFont)
    Q_PROPERTY(QColor FontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QFont FontDisable READ fontDisable WRITE setFontDisable)
    Q_PROPERTY(QColor FontDisableColor READ fontDisableColor WRITE setFontDisableColor)
    Q_PROPERTY(int CaptionLeft READ captionLeft WRITE setCaptionLeft)
    Q_PROPERTY(int CaptionTop READ captionTop WRITE setCaptionTop)
    Q_PROPERTY(TTextAlign CaptionAlign READ captionAlign WRITE setCaptionAlign)
    Q_PROPERTY(int AnimationStart READ animationStart WRITE setAnimationStart)
    Q_PROPERTY(int AnimationEnd READ animationEnd WRITE setAnimationEnd)
    Q_PROPERTY(int AnimationParam READ animationParam WRITE setAnimationParam)
    Q_PROPERTY(bool EnableAnimation READ enableAnimation WRITE setEnableAnimation)

  public:
    enum class ButtonState { Normal = 0, MouseOn = 1, MouseDown = 2 };

    explicit TRdVclImageButton(QWidget *parent = nullptr);
    ~TRdVclImageButton() override;

    // State pictures. Setting one copies it (converted to ARGB32). PicNormal also resizes the button
    // to the picture's (logical) size; PicNormal, PicDisabled, PicSmallNormal and PicSmallDisabled
    // redraw at once. PicSmallMouseOn and PicSmallMouseDown are kept but never drawn.
    [[nodiscard]] const QImage &picNormal() const { return m_picNormal; }
    void setPicNormal(const QImage &picture);
    [[nodiscard]] const QImage &picMouseOn() const { return m_picMouseOn; }
    void setPicMouseOn(const QImage &picture);
    [[nodiscard]] const QImage &picMouseDown() const { return m_picMouseDown; }
    void setPicMouseDown(const QImage &picture);
    [[nodiscard]] const QImage &picDisabled() const { return m_picDisabled; }
    void setPicDisabled(const QImage &picture);
    [[nodiscard]] const QImage &picSmallNormal() const { return m_picSmallNormal; }
    void setPicSmallNormal(const QImage &picture);
    [[nodiscard]] const QImage &picSmallMouseOn() const { return m_picSmallMouseOn; }
    void setPicSmallMouseOn(const QImage &picture);
    [[nodiscard]] const QImage &picSmallMouseDown() const { return m_picSmallMouseDown; }
    void setPicSmallMouseDown(const QImage &picture);
    [[nodiscard]] const QImage &picSmallDisabled() const { return m_picSmallDisabled; }
    void setPicSmallDisabled(const QImage &picture);
    [[nodiscard]] int picSmallPosLeft() const { return m_picSmallPosLeft; }
    void setPicSmallPosLeft(int left);
    [[nodiscard]] int picSmallPosTop() const { return m_picSmallPosTop; }
    void setPicSmallPosTop(int top);

    // Whether the button takes clicks and shows its enabled looks (see the class comment).
    [[nodiscard]] bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);

    // Presses the button as a click of the mouse would: emits clicked() when it is clickable and
    // shown. The keyboard (Space, Enter) and a screen reader's press action come here. Returns
    // whether the button was pressed.
    bool click();

    // Stretch the state pictures horizontally to the button's width after every move or resize,
    // keeping a quarter of PicNormal's width unchanged at each edge. Takes effect at the next move
    // or resize.
    [[nodiscard]] bool needStretch() const { return m_needStretch; }
    void setNeedStretch(bool on) { m_needStretch = on; }
    // Scale the shown picture to the widget's rectangle when painting.
    [[nodiscard]] bool stretch() const { return m_stretch; }
    void setStretch(bool on);

    [[nodiscard]] QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Caption font and colour of the enabled look, and of the disabled look.
    [[nodiscard]] QFont buttonFont() const { return m_font; }
    void setButtonFont(const QFont &font);
    [[nodiscard]] QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &colour);
    [[nodiscard]] QFont fontDisable() const { return m_fontDisable; }
    void setFontDisable(const QFont &font);
    [[nodiscard]] QColor fontDisableColor() const { return m_fontDisableColor; }
    void setFontDisableColor(const QColor &colour);
    [[nodiscard]] int captionLeft() const { return m_captionLeft; }
    void setCaptionLeft(int left);
    [[nodiscard]] int captionTop() const { return m_captionTop; }
    void setCaptionTop(int top);
    [[nodiscard]] TTextAlign captionAlign() const { return m_captionAlign; }
    void setCaptionAlign(TTextAlign align);

    // Fade: weights step i * AnimationParam (capped at 255) for i = AnimationStart .. AnimationEnd.
    [[nodiscard]] int animationStart() const { return m_animationStart; }
    void setAnimationStart(int step) { m_animationStart = step; }
    [[nodiscard]] int animationEnd() const { return m_animationEnd; }
    void setAnimationEnd(int step) { m_animationEnd = step; }
    [[nodiscard]] int animationParam() const { return m_animationParam; }
    void setAnimationParam(int weight) { m_animationParam = weight; }
    // When on, the first mouse entry arms the fade for every later enabled look. Switching it off
    // disarms it; a fade that is running jumps to its end.
    [[nodiscard]] bool enableAnimation() const { return m_enableAnimation; }
    void setEnableAnimation(bool on);
    [[nodiscard]] bool isAnimateArmed() const { return m_animateArmed; }
    [[nodiscard]] bool isFading() const { return m_fading; }

    // The picture the button shows now.
    [[nodiscard]] const QImage &picture() const { return m_shown; }

    // Where the caption's top-left corner goes for a button of `buttonSize` and a caption measuring
    // `captionSize`; `offset` is (CaptionLeft, CaptionTop), `pressed` adds (1, 1) to a taCustom caption.
    [[nodiscard]] static QPoint captionPosition(TTextAlign align, QSize buttonSize, QSize captionSize,
                                                QPoint offset, bool pressed);
    // Last step number of a fade, and the blend weight of step `step`.
    [[nodiscard]] static int fadeLastStep(int animationEnd, bool halfSpeed);
    [[nodiscard]] static int fadeWeight(int step, int animationParam, bool halfSpeed);

  Q_SIGNALS:
    void clicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // Delivered whether the button is enabled or not; the mouse is tracked without a button held.
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseEnter();
    void mouseLeave();
    // One fade step has been blended and painted.
    void fadeStepped(int weight);
    void fadeFinished();

  protected:
    // Composes and shows one look. While a fade runs the request waits its turn.
    void drawState(ButtonState state, bool pressed = false, bool halfSpeed = false);
    void redraw() { drawState(ButtonState::Normal); }
    // While set, drawState does nothing (pictures can be swapped without intermediate looks).
    void setUpdateLock(bool locked) { m_updateLock = locked; }
    [[nodiscard]] bool updateLock() const { return m_updateLock; }

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

  private:
    struct DrawRequest {
        ButtonState state;
        bool pressed;
        bool halfSpeed;
        bool operator==(const DrawRequest &) const = default;
    };

    void compose(const DrawRequest &request);
    [[nodiscard]] QImage composeLook(const QImage &statePicture, const QImage &small, const QFont &font,
                                     const QColor &colour, bool pressed) const;
    void startFade(const QImage &to, bool halfSpeed);
    void fadeStep();
    void finishFade();
    void runPending();
    void picNormalChanged();
    void stretchPictures();
    void repaintNow();

    QImage m_picNormal, m_picMouseOn, m_picMouseDown, m_picDisabled;
    QImage m_picSmallNormal, m_picSmallMouseOn, m_picSmallMouseDown, m_picSmallDisabled;
    int m_picSmallPosLeft = 10;
    int m_picSmallPosTop = 7;
    bool m_clickable = true;
    bool m_needStretch = false;
    bool m_stretch = false;
    QString m_caption;
    QFont m_font;
    QColor m_fontColor;
    QFont m_fontDisable;
    QColor m_fontDisableColor;
    int m_captionLeft = 40;
    int m_captionTop = 8;
    TTextAlign m_captionAlign = TTextAlign::taCustom;
    int m_animationStart = 0;
    int m_animationEnd = 64;
    int m_animationParam = 4;
    bool m_enableAnimation = true;
    bool m_animateArmed = false;
    bool m_justClicked = false;
    bool m_leftPressed = false;
    bool m_updateLock = false;

    QImage m_shown;         // what paintEvent shows
    QImage m_fadeFromImage; // the plain normal picture a fade starts from
    QImage m_fadeTo;        // the look a running fade heads for
    bool m_fading = false;
    bool m_fadeHalfSpeed = false;
    int m_fadeStep = 0;
    int m_fadeLast = 0;
    QTimer m_fadeTimer;
    std::deque<DrawRequest> m_pending;
};
