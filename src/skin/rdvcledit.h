#pragma once

#include <QLineEdit>
#include <QPointer>

class TRdVclPopupMenuPicList;

namespace quavix::skin {

// Draws the flat frame of a skinned control on `rect`: a one-pixel ring in `outer` and, if `drawInner`,
// a second ring in `inner` one pixel further in.
void DrawEditFrame(QPainter &painter, const QRect &rect, const QColor &outer, const QColor &inner,
                   bool drawInner);

// Repaints the whole widget, frame included, at once.
void ForceFramePaint(QWidget *widget);

} // namespace quavix::skin

namespace skin = quavix::skin;

// A single-line edit with a flat two-pixel frame in skin colours. While enabled and linked to a colour
// list, every paint applies style Picstyle of the list: background and inner ring color(N), outer ring
// borderColor(N), text fontColor(N); colours set by other code last only until the next paint. A
// disabled edit keeps its last colours and gets a silver outer ring. Without a list the edit keeps its
// own colours.
//
// With an elide mode other than Qt::ElideNone, a text too long for the edit is painted cut at that
// place (Qt::ElideMiddle keeps both ends of a path) while the edit has no focus, and the whole text
// is the edit's hint; text() always keeps the whole text.
class TRdVclEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Picstyle READ picstyle WRITE setPicstyle)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor FontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(Qt::TextElideMode ElideMode READ elideMode WRITE setElideMode)

  public:
    static constexpr int FrameWidth = 2;

    explicit TRdVclEdit(QWidget *parent = nullptr);

    // The list is shared, not owned; none is allowed.
    [[nodiscard]] TRdVclPopupMenuPicList *picList() const;
    void setPicList(TRdVclPopupMenuPicList *list);
    // 1 .. 5; other values are ignored.
    [[nodiscard]] int picstyle() const { return m_picstyle; }
    void setPicstyle(int style);

    // Background and text colour.
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &colour);
    [[nodiscard]] QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &colour);

    // Where a text too long for the edit is cut when painted; Qt::ElideNone (the default) scrolls
    // it as a line edit does.
    [[nodiscard]] Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);
    // The text as the edit paints it.
    [[nodiscard]] QString shownText() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

  private:
    void applyStyleColours();
    void updatePalette();
    [[nodiscard]] QRect textRect() const;
    [[nodiscard]] bool paintsElided() const;

    QPointer<TRdVclPopupMenuPicList> m_picList;
    int m_picstyle = 1;
    QColor m_color{Qt::white};
    QColor m_fontColor{Qt::black};
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
};
