// The interface font.
#pragma once

namespace quavix {

// Makes "Tahoma" available to the program where the system has a font of that name outside
// fontconfig's folders (Debian's fonts-wine ships one with Tahoma's metrics), so that texts fit
// the layout's label widths. Elsewhere fontconfig's fallback is used. Safe to call more than once.
void registerInterfaceFonts();

} // namespace quavix
