// The skinned controls of the main window: buttons, the wait panel's progress bar, the output
// path box, the waveform view, and the pictures of the skin.
#include "app/tmain.h"

#include "skin/menu_arrow.h"
#include "skin/popup_menu.h"
#include "skin/rdvclchoicebox.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclpopupmenupiclist.h"
#include "skin/rdvclprocessbar.h"
#include "skin/rdvclprocessbarpiclist.h"
#include "skin/skinpictures.h"
#include "skin/skinpresets.h"
#include "source/mmwaveeditx.h"
#include "widgets/picture_widget.h"
#include "widgets/time_edit.h"

#include <QLabel>

namespace quavix {

namespace {

template <typename Button>
Button *makeButton(QWidget *parent, const char *name, QPoint at, bool visible, bool enabled) {
    auto *button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    skin::applyButtonSkin(button, QLatin1String(name));
    button->move(at);
    button->setVisible(visible);
    button->setClickable(enabled);
    return button;
}

// font, a pixel size smaller at a time (at most three), until the ink of a line centred in a box
// `height` pixels high, as a line edit centres it, keeps `frame` pixels from its top and bottom:
// the fallback fonts have taller lines than the interface font, and the edit's frame would cover
// their descenders.
QFont fitFontInFrame(QFont font, int height, int frame) {
    const int designed = font.pixelSize();
    auto fits = [&](const QFont &f) {
        const QFontMetrics metrics(f);
        const int baseline = (height - metrics.height() + 1) / 2 + metrics.ascent();
        const QRect ink = metrics.tightBoundingRect(QStringLiteral("ÅHdgjpqy|_/"));
        return baseline + ink.top() >= frame && baseline + ink.bottom() <= height - 1 - frame;
    };
    while (font.pixelSize() > designed - 3 && !fits(font))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace

void Tmain::buildButtons() {
    using Plain = TRdVclImageButton;
    using Colour = TRdVclImageButtonColor;
    Btn_FrmMin = makeButton<Colour>(Panel1, "Btn_FrmMin", {653, 7}, true, true);
    Btn_FrmMax = makeButton<Colour>(Panel1, "Btn_FrmMax", {654, 7}, false, false);
    Btn_FrmClose = makeButton<Colour>(Panel1, "Btn_FrmClose", {674, 7}, true, true);
    Btn_Help = makeButton<Plain>(Panel1, "Btn_Help", {575, 33}, true, true);
    Btn_add = makeButton<Plain>(Panel1, "Btn_add", {39, 57}, true, true);
    Btn_Avplay = makeButton<Colour>(Panel1, "Btn_Avplay", {80, 324}, true, false);
    Btn_AvPause = makeButton<Colour>(Panel1, "Btn_AvPause", {80, 324}, false, true);
    Btn_Avstop = makeButton<Colour>(Panel1, "Btn_Avstop", {127, 329}, true, false);
    Btn_Avbackward = makeButton<Colour>(Panel1, "Btn_Avbackward", {39, 366}, false, false);
    Btn_AvForward = makeButton<Colour>(Panel1, "Btn_AvForward", {57, 366}, false, false);
    Btn_beginslip = makeButton<Plain>(Panel1, "Btn_beginslip", {198, 323}, true, false);
    Btn_endslip = makeButton<Plain>(Panel1, "Btn_endslip", {620, 323}, true, false);
    Btn_starttime_up = makeButton<Plain>(Panel1, "Btn_starttime_up", {367, 344}, true, false);
    Btn_starttime_down = makeButton<Plain>(Panel1, "Btn_starttime_down", {367, 354}, true, false);
    Btn_endtime_up = makeButton<Plain>(Panel1, "Btn_endtime_up", {487, 344}, true, false);
    Btn_endtime_down = makeButton<Plain>(Panel1, "Btn_endtime_down", {487, 354}, true, false);
    Btn_setoutpath = makeButton<Plain>(Panel1, "Btn_setoutpath", {441, 418}, true, false);
    Btn_broweroutpath = makeButton<Plain>(Panel1, "Btn_broweroutpath", {473, 422}, true, false);
    Btn_start = makeButton<Plain>(Panel1, "Btn_start", {501, 404}, true, false);
    Btn_Finish = makeButton<Plain>(Panel1, "Btn_Finish", {304, 259}, false, true);
    // The progress panel's Cancel, under its bar.
    Btn_CutCancel = makeButton<Plain>(Panel1, "Btn_CutCancel", {295, 301}, false, false);
    Btn_CutCancel->setCaptionAlign(TTextAlign::taCenter);
    // Under the preview clock: the next suggested part. Its pictures stretch to its width.
    Btn_hook = makeButton<Plain>(Panel1, "Btn_hook", {62, 286}, true, false);
    Btn_hook->resize(116, Btn_hook->height());
    Btn_hook->setCaptionAlign(TTextAlign::taCenter);
}

void Tmain::applyPictures() {
    Image_main->setPicture(skin::picture(QStringLiteral("img_main")));
    Image_cover->setPicture(skin::picture(QStringLiteral("img_cover")));
    Image2->setPicture(skin::picture(QStringLiteral("img_timeframe")));
    Image3->setPicture(skin::picture(QStringLiteral("img_timeframe")));
    playbar->setPicture(skin::picture(QStringLiteral("img_playbar")));
    Image_slip->setPicture(skin::picture(QStringLiteral("img_slip")));
    Cutimage->setPicture(skin::picture(QStringLiteral("img_cut")));
    Cut_processbar1->setPicture(skin::picture(QStringLiteral("img_cut_track")));
    Cut_processbar2->setPicture(skin::picture(QStringLiteral("img_cut_fill")));
    Finish_main->setPicture(skin::picture(QStringLiteral("img_finish")));
    success_icon->setPicture(skin::picture(QStringLiteral("img_success")));
    fail_icon->setPicture(skin::picture(QStringLiteral("img_fail")));
}

void Tmain::restack() {
    // Pictures, labels and buttons stack in the order of the layout: each overlay picture lies
    // above what came before it and beneath the controls drawn on it. The waveform view lies under
    // the progress and result panels, which open over it; the other panels and the output box lie
    // above them all.
    const QList<QWidget *> order = {Image_main,
                                    Lbl_version,
                                    Btn_FrmMin,
                                    Btn_FrmMax,
                                    Btn_FrmClose,
                                    Btn_Help,
                                    Btn_add,
                                    lbl_path,
                                    Image_cover,
                                    lbl_playtime,
                                    Label1,
                                    Label2,
                                    Btn_Avplay,
                                    Btn_AvPause,
                                    Btn_Avstop,
                                    Btn_Avbackward,
                                    Btn_AvForward,
                                    Btn_hook,
                                    Btn_beginslip,
                                    Btn_endslip,
                                    playbar,
                                    Image_slip,
                                    lbl_time,
                                    lbl_totaltime,
                                    Image2,
                                    Image3,
                                    lbl_starttime,
                                    lbl_endtime,
                                    lbl_length,
                                    lbl_loudness,
                                    Btn_starttime_up,
                                    Btn_starttime_down,
                                    Btn_endtime_up,
                                    Btn_endtime_down,
                                    Btn_setoutpath,
                                    Btn_broweroutpath,
                                    Btn_start,
                                    lbl_levelcaption,
                                    cb_level,
                                    lbl_targetcaption,
                                    cmb_target,
                                    Panel2,
                                    Cutimage,
                                    Cut_lbltitle1,
                                    Cut_lbltitle2,
                                    Cut_lblInpath,
                                    cut_lbltitle3,
                                    Cut_lbloutpath,
                                    Cut_processbar1,
                                    Cut_processbar2,
                                    Btn_CutCancel,
                                    Finish_main,
                                    success_icon,
                                    fail_icon,
                                    lbl_success_information,
                                    lbl_fail_information,
                                    lbl_Fail_reason,
                                    Btn_Finish,
                                    Panel_Wait,
                                    Pn_view,
                                    Pn_length,
                                    Pn_zoomview,
                                    edt_outpath};
    for (QWidget *w : order)
        w->raise();
}

void Tmain::buildSkinnedWidgets() {
    ImgProcessBar = new TRdVclProcessBarPicList(this);
    ImgProcessBar->setObjectName(QStringLiteral("ImgProcessBar"));
    skin::applyImgProcessBar(ImgProcessBar);
    VclPopupMenuPicList1 = new TRdVclPopupMenuPicList(this);
    VclPopupMenuPicList1->setObjectName(QStringLiteral("VclPopupMenuPicList1"));
    skin::applyVclPopupMenuPicList1(VclPopupMenuPicList1);
    // The Add File button's menu, drawn in the list's style 2: a grey frame, a dark bar at its left.
    Btn_add_menu = new skin::MenuArrow(Btn_add);
    recentMenu = new skin::PopupMenu(VclPopupMenuPicList1, 2, this);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));

    MMWaveEditX = new TKORVELMMWaveEditX(Panel2);
    MMWaveEditX->setObjectName(QStringLiteral("MMWaveEditX"));
    MMWaveEditX->setGeometry(2, -1, 422, 197);
    pn_slip->raise();

    Waveprocessbar = new TRdVclProcessBar(Panel_Wait);
    Waveprocessbar->setObjectName(QStringLiteral("Waveprocessbar"));
    Waveprocessbar->setGeometry(18, 31, 195, 13);
    Waveprocessbar->setPicImageList(ImgProcessBar);
    Waveprocessbar->setMax(100);
    Waveprocessbar->setPosition(0);

    Btn_WaitCancel = makeButton<TRdVclImageButton>(Panel_Wait, "Btn_WaitCancel", {52, 52}, true, false);
    Btn_WaitCancel->setCaptionAlign(TTextAlign::taCenter);

    edt_outpath = new TRdVclEdit(Panel1);
    edt_outpath->setObjectName(QStringLiteral("edt_outpath"));
    edt_outpath->setGeometry(57, 421, 384, 17);
    edt_outpath->setReadOnly(true);
    // A file dropped onto the box goes to the window, which adds it as a source.
    edt_outpath->setAcceptDrops(false);
    edt_outpath->setFocusPolicy(Qt::NoFocus);
    edt_outpath->setPicList(VclPopupMenuPicList1);
    edt_outpath->setColor(Qt::white);
    edt_outpath->setFontColor(QColor(0x33, 0x33, 0x33));
    edt_outpath->setElideMode(Qt::ElideMiddle);
    edt_outpath->setText(QString::fromUtf8("选择输出路径"));
    edt_outpath->setFont(fitFontInFrame(edt_outpath->font(), edt_outpath->height(), 2));

    // The level: a caption and a compact choice box in the output box's colours; setStartupTexts()
    // shares the area between them by the caption's width.
    lbl_levelcaption = new QLabel(Panel1);
    lbl_levelcaption->setObjectName(QStringLiteral("lbl_levelcaption"));
    lbl_levelcaption->setGeometry(LevelChoiceArea.x(), LevelChoiceArea.y(), 40, LevelChoiceArea.height());
    lbl_levelcaption->setAttribute(Qt::WA_TranslucentBackground);
    lbl_levelcaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_levelcaption->setTextFormat(Qt::PlainText);
    cb_level = new TRdVclChoiceBox(Panel1);
    cb_level->setObjectName(QStringLiteral("cb_level"));
    cb_level->setGeometry(LevelChoiceArea.adjusted(44, 0, 0, 0));
    cb_level->setPicList(VclPopupMenuPicList1, 2);
    cb_level->setFont(fitFontInFrame(edt_outpath->font(), cb_level->height(), 2));
    lbl_levelcaption->setFont(cb_level->font());
    lbl_levelcaption->setBuddy(cb_level);
    // What the ringtone is for, beside the level and in its style.
    lbl_targetcaption = new QLabel(Panel1);
    lbl_targetcaption->setObjectName(QStringLiteral("lbl_targetcaption"));
    lbl_targetcaption->setGeometry(TargetChoiceArea.x(), TargetChoiceArea.y(), 40, TargetChoiceArea.height());
    lbl_targetcaption->setAttribute(Qt::WA_TranslucentBackground);
    lbl_targetcaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_targetcaption->setTextFormat(Qt::PlainText);
    cmb_target = new TRdVclChoiceBox(Panel1);
    cmb_target->setObjectName(QStringLiteral("cmb_target"));
    cmb_target->setGeometry(TargetChoiceArea.adjusted(44, 0, 0, 0));
    cmb_target->setPicList(VclPopupMenuPicList1, 2);
    cmb_target->setFont(cb_level->font());
    lbl_targetcaption->setFont(cb_level->font());
    lbl_targetcaption->setBuddy(cmb_target);
}

} // namespace quavix
