/*
 * Dresses buttons, progress bars and popup menus with fixed pictures, fonts, colours and
 * positions. Buttons are looked up by component name in one table, which applyButtonSkin() uses to
 * set them up and fitCaption() reads again for the designed font sizes. fitCaption() measures the
 * normal picture, caption and caption position already on the button, so it belongs after
 * applyButtonSkin() and after a change of caption. The two list functions fill shared lists and do
 * nothing for a null list.
 */
#include "skinpresets.h"

#include "rdvclimagebutton.h"
#include "rdvclpopupmenupiclist.h"
#include "rdvclprocessbarpiclist.h"
#include "skinpictures.h"
#include "wincolor.h"

#include "widgets/fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>

namespace quavix::skin {
namespace {

// Each state has its own bit, so a row can combine them: Normal | MouseDown | Disabled is 1 + 4 +
// 8 = 13, a button without a MouseOn picture.
enum PictureSet : unsigned {
    Normal = 1,
    MouseOn = 2,
    MouseDown = 4,
    Disabled = 8,
    AllStates = Normal | MouseOn | MouseDown | Disabled,
};

// One row of the button table. A null icons means no small pictures; hint must not be null,
// because applyButtonSkin() reads its first character, so a button without a hint has an empty
// string.
struct ButtonSkin {
    const char *component;
    const char *pictures; // state pictures are "<pictures>_normal", "_mouseon", "_mousedown", "_disabled"
    unsigned states;
    const char *caption;
    int fontPixels; // enabled caption font, bold unless `regular`
    bool regular;
    int disabledPixels; // disabled caption font, bold
    QPoint captionPos;
    const char *icons; // small pictures "<icons>_normal" ... or one picture when `oneIcon`
    bool oneIcon;
    QPoint iconPos;
    bool handCursor;
    bool needStretch;
    bool stretched;
    const char *hint;
};

// Colour buttons keep the caption colour their class gives them; the others have black captions.
// clang-format off
const ButtonSkin Buttons[] = {
    {"Btn_FrmMin", "btn_frmmin", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_FrmMax", "btn_frmmax", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_FrmClose", "btn_frmclose", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_add", "btn_add", AllStates, "添加文件", 11, false, 11, {40, 5}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_Avplay", "btn_avplay", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_AvPause", "btn_avpause", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_Avstop", "btn_avstop", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_Avbackward", "btn_avbackward", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_AvForward", "btn_avforward", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_beginslip", "btn_slip", Normal | MouseOn | MouseDown, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, true, false, false, ""},
    {"Btn_endslip", "btn_slip", Normal | MouseOn | MouseDown, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, true, false, false, ""},
    {"Btn_starttime_up", "btn_timeup", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_endtime_up", "btn_timeup", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_starttime_down", "btn_timedown", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_endtime_down", "btn_timedown", AllStates, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, false, ""},
    {"Btn_setoutpath", "btn_setoutpath", Normal | MouseDown | Disabled, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, true, "选择输出路径"},
    {"Btn_broweroutpath", "btn_broweroutpath", Normal | MouseDown | Disabled, "", 11, false, 11, {40, 8}, nullptr, false, {10, 7}, false, false, true, "打开输出文件夹"},
    {"Btn_start", "btn_start", AllStates, "Make Ringtone", 14, false, 14, {40, 15}, "icon_start", false, {15, 14}, false, true, true, ""},
    {"Btn_Finish", "btn_finish", AllStates, "OK", 11, false, 11, {55, 6}, nullptr, false, {10, 7}, true, false, false, ""},
    {"Btn_WaitCancel", "btn_finish", AllStates, "取消", 11, false, 11, {0, 0}, nullptr, false, {10, 7}, true, false, false, ""},
    {"Btn_CutCancel", "btn_finish", AllStates, "取消", 11, false, 11, {0, 0}, nullptr, false, {10, 7}, true, false, false, ""},
    {"Btn_Help", "btn_help", Normal | MouseOn | MouseDown, "Home", 12, true, 11, {36, 4}, "icon_help", true, {10, 4}, false, true, true, ""},
    {"Btn_hook", "btn_help", AllStates, "Best part", 11, false, 11, {0, 0}, nullptr, false, {10, 4}, true, true, true, ""},
};
// clang-format on

QFont captionFont(int pixels, bool bold) {
    return interfaceFont(pixels, bold);
}

// A state the row does not list gives a null image without a resource lookup. Listed ones are
// loaded with no ratio given, so picture() chooses the size by the application's highest screen
// ratio at the time of the call.
QImage statePicture(const char *base, unsigned states, unsigned state, const char *suffix) {
    if (!(states & state))
        return {};
    return picture(QLatin1String(base) + QLatin1Char('_') + QLatin1String(suffix));
}

const ButtonSkin *findButton(const QString &componentName) {
    for (const ButtonSkin &b : Buttons) {
        if (componentName == QLatin1String(b.component))
            return &b;
    }
    return nullptr;
}

} // namespace

QStringList skinnedButtonNames() {
    QStringList names;
    for (const ButtonSkin &b : Buttons)
        names << QLatin1String(b.component);
    return names;
}

// Returns false and leaves the button untouched if it is null or the name has no row.
bool applyButtonSkin(TRdVclImageButton *button, const QString &componentName) {
    const ButtonSkin *b = findButton(componentName);
    if (!button || !b)
        return false;
    button->setEnableAnimation(false);
    button->setAnimationStart(0);
    button->setAnimationEnd(64);
    button->setAnimationParam(4);
    button->setCaptionAlign(TTextAlign::taCustom);
    button->setCursor(b->handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->setNeedStretch(b->needStretch);
    button->setStretch(b->stretched);
    if (*b->hint)
        button->setToolTip(QString::fromUtf8(b->hint));

    button->setButtonFont(captionFont(b->fontPixels, !b->regular));
    button->setFontDisable(captionFont(b->disabledPixels, true));
    button->setFontDisableColor(winColor(0x808080));
    // Colour buttons are left out because setButtonColor() takes a caption colour other than the
    // scheme's as the button's own: once black, the caption would no longer follow the scheme.
    if (!button->inherits("TRdVclImageButtonColor"))
        button->setFontColor(Qt::black);
    button->setCaptionLeft(b->captionPos.x());
    button->setCaptionTop(b->captionPos.y());
    button->setCaption(QString::fromUtf8(b->caption));

    button->setPicSmallPosLeft(b->iconPos.x());
    button->setPicSmallPosTop(b->iconPos.y());
    // A row with one icon sets just the normal small picture, and a row without icons leaves the
    // small pictures as they are.
    if (b->icons && b->oneIcon) {
        button->setPicSmallNormal(picture(QLatin1String(b->icons)));
    } else if (b->icons) {
        const QString icons = QLatin1String(b->icons);
        button->setPicSmallNormal(picture(icons + QLatin1String("_normal")));
        button->setPicSmallMouseOn(picture(icons + QLatin1String("_mouseon")));
        button->setPicSmallMouseDown(picture(icons + QLatin1String("_mousedown")));
        button->setPicSmallDisabled(picture(icons + QLatin1String("_disabled")));
    }

    button->setPicMouseOn(statePicture(b->pictures, b->states, MouseOn, "mouseon"));
    button->setPicMouseDown(statePicture(b->pictures, b->states, MouseDown, "mousedown"));
    button->setPicDisabled(statePicture(b->pictures, b->states, Disabled, "disabled"));
    button->setPicNormal(statePicture(b->pictures, b->states, Normal, "normal"));
    return true;
}

// Refits the caption fonts to the space between the caption's left edge and the right edge of the
// button's visible body. Nothing changes for an unknown name, a button without a normal picture or
// an empty caption.
void fitCaption(TRdVclImageButton *button, const QString &componentName) {
    const ButtonSkin *b = findButton(componentName);
    // A null button gives a null image, which ends the function before button is used.
    const QImage &body = button ? button->picNormal() : QImage();
    if (!b || body.isNull() || button->caption().isEmpty())
        return;
    // Starting from the designed sizes rather than the present fonts keeps an earlier fit from
    // carrying over into this one.
    const QFont designed = captionFont(b->fontPixels, !b->regular);
    const QFont designedDisabled = captionFont(b->disabledPixels, true);
    // The last opaque column of the picture in the caption's middle row.
    const qreal ratio = body.devicePixelRatio();
    // Caption position and font height are logical, image rows physical: top 15, height 18 and
    // ratio 2 give row (15 + 9) * 2 = 48. The clamp keeps a caption placed outside the picture on
    // a valid row.
    const int row = std::clamp(int((button->captionTop() + QFontMetrics(designed).height() / 2) * ratio), 0,
                               body.height() - 1);
    int last = -1;
    for (int x = 0; x < body.width(); ++x) {
        // Alpha from 200 up counts as body, so fainter edge pixels are left out. The scan runs the
        // full width, so a gap does not end it.
        if (qAlpha(body.pixel(x, row)) >= 200)
            last = x;
    }
    if (last < 0)
        return;
    // With last = 239, ratio 2 and a caption left of 40, the body is 120 wide and 120 - 40 - 1 =
    // 79 remain, less CaptionClearance.
    const int room = int((last + 1) / ratio) - CaptionClearance - button->captionLeft() - 1;
    const QStringList caption{button->caption()};
    button->setButtonFont(fitFontToWidth(designed, caption, room, b->fontPixels - 3));
    button->setFontDisable(fitFontToWidth(designedDisabled, caption, room, b->disabledPixels - 3));
}

void applyImgProcessBar(TRdVclProcessBarPicList *list) {
    if (!list)
        return;
    const std::array<std::pair<TButtonColor, const char *>, 5> schemes = {{
        {TButtonColor::fRed, "bar_red"},
        {TButtonColor::fGreen, "bar_green"},
        {TButtonColor::fBlue, "bar_blue"},
        {TButtonColor::fYellow, "bar_yellow"},
        {TButtonColor::fBlack, "bar_black"},
    }};
    for (const auto &[scheme, name] : schemes) {
        // The same for all five schemes, replacing the border colours set by the list's
        // constructor.
        list->setBorderColor(scheme, winColor(0x666666));
        list->setBarPicture(scheme, picture(QLatin1String(name)));
    }
    // Only black gets a background here; the others keep what they had, and with none the bar
    // shows its white fill.
    list->setBottomPicture(TButtonColor::fBlack, picture(QStringLiteral("bar_bottom_black")));
}

void applyVclPopupMenuPicList1(TRdVclPopupMenuPicList *list) {
    if (!list)
        return;
    for (int style = 1; style <= TRdVclPopupMenuPicList::StyleCount; ++style) {
        // Style 1 has white borders and bars and is given no picture here; styles 2 to 5 take
        // menu_pic2 to menu_pic5 and share all their colours.
        const bool first = style == 1;
        list->setBorderColor(style, first ? Qt::white : winColor(0x666666));
        list->setBarColor(style, first ? Qt::white : winColor(0x033333));
        list->setBarToColor(style, first ? Qt::white : winColor(0x033333));
        list->setColor(style, Qt::white);
        list->setSeparatorColor(style, winColor(0xCDCDCD));
        list->setSelectedBorderColor(style, winColor(0x666666));
        list->setSelectedColor(style, winColor(0x666666));
        list->setSelectedFontColor(style, first ? Qt::white : Qt::black);
        list->setFontColor(style, winColor(0x333333));
        if (!first)
            list->setPic(style, picture(QStringLiteral("menu_pic%1").arg(style)));
    }
}

} // namespace quavix::skin
