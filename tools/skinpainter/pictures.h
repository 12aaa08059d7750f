#pragma once

#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

// One picture of the skin: its name (file "<name>.png" and "<name>@2x.png"), logical size, whether
// it keeps an alpha channel, and how to draw it in logical coordinates.
struct PictureRecipe {
    QString name;
    QSize size;
    bool alpha = true;
    std::function<void(QPainter &)> draw;
    bool twin = true; // also written at 2x
};

std::vector<PictureRecipe> buttonPictures();
std::vector<PictureRecipe> panelPictures();

// Shared by the button and panel pictures.
enum class Look { Normal, MouseOn, MouseDown, Disabled };
inline const char *lookSuffix(Look look) {
    switch (look) {
    case Look::Normal:
        return "normal";
    case Look::MouseOn:
        return "mouseon";
    case Look::MouseDown:
        return "mousedown";
    case Look::Disabled:
        return "disabled";
    }
    return "";
}
void drawAppIcon(QPainter &p, const QRectF &r);
void drawStartIcon(QPainter &p, Look look);
