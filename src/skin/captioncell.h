#pragma once

#include <QFont>

namespace quavix::skin {

// The text cell of a caption, measured as the form toolkit measures a label: from the font's
// Windows ascent and descent (usWinAscent and usWinDescent of its OS/2 table) where it has them,
// otherwise from Qt's metrics. Fonts such as Tahoma ask for their smaller typographic ascent to be
// used, which would put every caption two or three pixels higher on its picture than designed.
struct CaptionCell {
    int ascent = 0; // from the top of the cell to the baseline
    int height = 0;
};

[[nodiscard]] CaptionCell captionCell(const QFont &font);

} // namespace quavix::skin

// The skinned controls keep their own names outside the program's namespace and reach their helpers as
// skin::.
namespace skin = quavix::skin;
