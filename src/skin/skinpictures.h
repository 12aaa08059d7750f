#pragma once

#include <QIcon>
#include <QImage>
#include <QStringList>

// The pictures of the skin, compiled in as Qt resources.
//
// Every picture has a stable name and lives at ":/skin/<name>.png", with a twice-as-large twin at
// ":/skin/<name>@2x.png" for HiDPI screens (the application icon "quavix" has one size, 256 x 256).
// skin::picture() picks the right one; the twin carries a device pixel ratio of 2, so both have the
// same logical size. src/skin/README.md lists every name with its size and the control it belongs to;
// tools/skinpainter draws them.
namespace quavix::skin {

// The picture `name` for screens of `devicePixelRatio` (0: the highest ratio of the application's
// screens). A null image for an unknown name.
[[nodiscard]] QImage picture(const QString &name, qreal devicePixelRatio = 0);

// Resource path of the picture `name` at `scale` 1 or 2.
[[nodiscard]] QString picturePath(const QString &name, int scale = 1);

// Names of all pictures of the skin, sorted.
[[nodiscard]] QStringList pictureNames();

// The application icon (256 x 256), also installed as src/skin/pictures/quavix.png.
[[nodiscard]] QIcon appIcon();

} // namespace quavix::skin

// The skinned controls keep their own names outside the program's namespace and reach their helpers as
// skin::.
namespace skin = quavix::skin;
