#pragma once

#include "rdvclimagebuttoncolor.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

class TRdVclProcessBarPicList;

namespace quavix {
class AccessibleValue;
}

// The skinned progress bar. It renders itself into a picture whenever its value, range, size or skin
// changes: a one-pixel frame, the background picture inside it, the bar picture stretched to the part
// reached, and the percentage in black over a white copy one pixel right and below. The text's left
// edge sits 11 pixels left of the middle of the bar, whatever its width.
class TRdVclProcessBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Position READ position WRITE setPosition)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(TButtonColor SkinColor READ skinColor WRITE setSkinColor)

  public:
    explicit TRdVclProcessBar(QWidget *parent = nullptr);

    // Kept within 0 .. Max when set.
    [[nodiscard]] int position() const { return m_position; }
    void setPosition(int position);
    // The value of a full bar. Lowering it leaves Position alone: the bar is then full and the text
    // shows more than 100 %. A Max of 0 or less shows an empty bar and "0%".
    [[nodiscard]] int max() const { return m_max; }
    void setMax(int max);
    // What the text shows: Position as a whole percentage of Max (0 for a Max of 0 or less).
    [[nodiscard]] int percent() const;

    // The list is shared, not owned; assigning one applies the current scheme from it.
    [[nodiscard]] TRdVclProcessBarPicList *picImageList() const;
    void setPicImageList(TRdVclProcessBarPicList *list);
    // Takes frame colour, bar and background picture of the scheme from the list (if there is one).
    [[nodiscard]] TButtonColor skinColor() const { return m_skinColor; }
    void setSkinColor(TButtonColor scheme);

    [[nodiscard]] QColor frameColor() const { return m_frameColor; }
    [[nodiscard]] QImage barPicture() const { return m_barPicture; }
    [[nodiscard]] QImage bottomPicture() const { return m_bottomPicture; }
    [[nodiscard]] QFont percentFont() const { return m_percentFont; }
    void setPercentFont(const QFont &font);

    // The rendered picture.
    [[nodiscard]] const QImage &picture() const { return m_picture; }

    // Geometry of one rendering of a bar of `size`.
    struct Layout {
        QRect bar;        // where the bar picture is stretched to (empty when nothing is reached)
        QString text;     // "50%"
        QPoint textPos;   // top-left corner of the black text
        QPoint shadowPos; // top-left corner of its white copy
    };
    [[nodiscard]] static Layout layout(QSize size, int position, int max);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void applySkin();
    void renderBar();

    int m_position = 0;
    int m_max = 100;
    QPointer<TRdVclProcessBarPicList> m_picImageList;
    QImage m_bottomPicture;
    QColor m_frameColor;
    QImage m_barPicture;
    QFont m_percentFont;
    TButtonColor m_skinColor = TButtonColor::fBlue;
    QImage m_picture;
    quavix::AccessibleValue *m_value = nullptr;
};
