#pragma once

#include <QString>
#include <QStringList>

class TRdVclImageButton;
class TRdVclProcessBarPicList;
class TRdVclPopupMenuPicList;

// The main window's skin settings, one call per component, keyed by the component's name.
namespace quavix::skin {

// Gives the button named `componentName` ("Btn_add", "Btn_start", "Btn_FrmClose", "Btn_WaitCancel", ...) its
// pictures, designed caption, fonts, caption and icon offsets, cursor, stretch flags, tooltip and fade
// settings. Its size follows from its normal picture. Place, visibility and enabled state stay the caller's.
// Returns false, changing nothing, for a name that is not one of the main window's buttons.
bool applyButtonSkin(TRdVclImageButton *button, const QString &componentName);

// Names accepted by applyButtonSkin.
[[nodiscard]] QStringList skinnedButtonNames();

// Fills the progress-bar picture list of the main window ("ImgProcessBar"): grey frames, a bar picture
// for every scheme and the black scheme's background picture.
void applyImgProcessBar(TRdVclProcessBarPicList *list);

// Fills the edit colour list of the main window ("VclPopupMenuPicList1").
void applyVclPopupMenuPicList1(TRdVclPopupMenuPicList *list);

} // namespace quavix::skin

// The skinned controls keep their own names outside the program's namespace and reach their helpers as
// skin::.
namespace skin = quavix::skin;
