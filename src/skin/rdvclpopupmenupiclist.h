#pragma once

#include <QColor>
#include <QImage>
#include <QObject>

#include <array>

// Five numbered colour styles (1 .. 5), shared by skinned edits. A skinned edit of style N uses
// borderColor(N) for its outer frame ring, color(N) for its background and inner ring, fontColor(N) for
// its text. A skin::PopupMenu of style N draws with all of style N's colours and shows the pictures.
// Style numbers outside 1 .. 5 read as the defaults and are not stored.
class TRdVclPopupMenuPicList : public QObject {
    Q_OBJECT

  public:
    static constexpr int StyleCount = 5;

    explicit TRdVclPopupMenuPicList(QObject *parent = nullptr);

    [[nodiscard]] static bool isStyle(int style) { return style >= 1 && style <= StyleCount; }

    [[nodiscard]] QImage pic(int style) const;
    void setPic(int style, const QImage &picture);
    [[nodiscard]] QColor borderColor(int style) const { return get(&Style::border, style); }
    void setBorderColor(int style, const QColor &c) { set(&Style::border, style, c); }
    [[nodiscard]] QColor barColor(int style) const { return get(&Style::bar, style); }
    void setBarColor(int style, const QColor &c) { set(&Style::bar, style, c); }
    [[nodiscard]] QColor barToColor(int style) const { return get(&Style::barTo, style); }
    void setBarToColor(int style, const QColor &c) { set(&Style::barTo, style, c); }
    [[nodiscard]] QColor color(int style) const { return get(&Style::color, style); }
    void setColor(int style, const QColor &c) { set(&Style::color, style, c); }
    [[nodiscard]] QColor separatorColor(int style) const { return get(&Style::separator, style); }
    void setSeparatorColor(int style, const QColor &c) { set(&Style::separator, style, c); }
    [[nodiscard]] QColor selectedBorderColor(int style) const { return get(&Style::selectedBorder, style); }
    void setSelectedBorderColor(int style, const QColor &c) { set(&Style::selectedBorder, style, c); }
    [[nodiscard]] QColor selectedColor(int style) const { return get(&Style::selected, style); }
    void setSelectedColor(int style, const QColor &c) { set(&Style::selected, style, c); }
    [[nodiscard]] QColor selectedFontColor(int style) const { return get(&Style::selectedFont, style); }
    void setSelectedFontColor(int style, const QColor &c) { set(&Style::selectedFont, style, c); }
    [[nodiscard]] QColor fontColor(int style) const { return get(&Style::font, style); }
    void setFontColor(int style, const QColor &c) { set(&Style::font, style, c); }

  private:
    struct Style {
        QImage pic;
        QColor border{Qt::black};
        QColor bar{Qt::black};
        QColor barTo{Qt::black};
        QColor color{Qt::white};
        QColor separator{Qt::black};
        QColor selectedBorder{Qt::black};
        QColor selected{Qt::black};
        QColor selectedFont{Qt::black};
        QColor font{Qt::black};
    };

    [[nodiscard]] QColor get(QColor Style::*field, int style) const {
        return isStyle(style) ? m_styles[size_t(style - 1)].*field : Style{}.*field;
    }
    void set(QColor Style::*field, int style, const QColor &colour) {
        if (isStyle(style))
            m_styles[size_t(style - 1)].*field = colour;
    }

    std::array<Style, StyleCount> m_styles;
};
