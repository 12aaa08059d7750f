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

// How far a caption keeps from the right end of its button's body (the opaque part of its picture).
inline constexpr int CaptionClearance = 6;

// Gives the button named `componentName` its designed caption fonts again, each a pixel size
// smaller at a time (at most three) until its caption ends CaptionClearance pixels before the end of
// the button's body: a caption in a font wider than the interface font, or a longer translation,
// stays on the button. Call it after the caption is set and the button has its size.
void fitCaption(TRdVclImageButton *button, const QString &componentName);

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
