#pragma once

#include <QImage>

#include <functional>

class QPainter;

// Pixel operations of the skinned controls. They work on QImage::Format_ARGB32 (straight, not
// premultiplied alpha), the format in which the controls keep every picture.
namespace quavix::skin {

// Returns the picture in Format_ARGB32, keeping its device pixel ratio; a null picture stays null.
[[nodiscard]] QImage toArgb32(const QImage &picture);

// Cross-fades two pictures into a third: every 8-bit sample (colour and alpha alike) becomes
//   ((255 - weight) * from) / 255 + (weight * to) / 255
// with integer division. Weight 0 copies `from`, 255 copies `to`; other weights are clamped to 0..255.
// The three pictures should be Format_ARGB32 of one size; only the area common to all three is written.
// A null target is left alone.
void blendImages(const QImage &from, const QImage &to, QImage &target, int weight);

// Widens or narrows a picture to `newWidth` logical pixels: the left `keepLeft` and right `keepRight`
// columns are copied unchanged, column `keepLeft` of the source fills the band between them.
// Colour and alpha are copied alike. Widths are logical: a picture with a device pixel ratio of 2
// keeps 2 * keepLeft physical columns. When the new width is too narrow for both kept edges, the
// right edge gives way first.
[[nodiscard]] QImage stretchPngWidth(const QImage &source, int newWidth, int keepLeft, int keepRight);

// Lets `paint` draw onto the colour of `picture` while its alpha samples stay as they were: text and
// small pictures drawn onto a state picture never make transparent parts of it visible.
void paintOverColour(QImage &picture, const std::function<void(QPainter &)> &paint);

} // namespace quavix::skin

// The skinned controls keep their own names outside the program's namespace and reach their helpers as
// skin::.
namespace skin = quavix::skin;
