// The interface font.
#pragma once

#include <QFont>
#include <QString>

namespace quavix {

// The family the window is laid out with: "Tahoma". Debian's fonts-wine (a dependency of the
// package) ships a font of that name with Tahoma's metrics outside fontconfig's folders;
// registerInterfaceFonts() makes it available. Where it is missing, fontconfig's fallback for the
// family is used (DejaVu Sans, Noto Sans, WenQuanYi Micro Hei ...), and the texts that would not
// fit in it shrink (fitFontToWidth).
[[nodiscard]] QString interfaceFontFamily();

// Lays the interface out with another family, as on a system whose fallback font it is: for the
// tests that check every text fits with each. An empty family restores the interface font.
void setInterfaceFontFamily(const QString &family);

// Makes "Tahoma" available to the program where the system has a font of that name outside
// fontconfig's folders. Safe to call more than once.
void registerInterfaceFonts();

// The interface font at a pixel size.
[[nodiscard]] QFont interfaceFont(int pixels, bool bold = false);

// font, a pixel size smaller at a time (down to minPixels), until each of texts is at most width
// pixels wide. A text that is still too wide at minPixels is left for the widget to cut.
[[nodiscard]] QFont fitFontToWidth(const QFont &font, const QStringList &texts, int width, int minPixels);

} // namespace quavix
