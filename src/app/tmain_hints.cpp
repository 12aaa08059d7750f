// The hints of the window's buttons: texts from section "Main" of the language file, shown at once
// when the mouse enters an enabled button, without the usual hint delay. A disabled button shows
// its hint after the usual delay.
#include "app/tmain.h"

#include "common/lang_text.h"
#include "selection/fade_grips.h"
#include "skin/menu_arrow.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"

#include <QCursor>
#include <QToolTip>

namespace quavix {

QList<std::pair<TRdVclImageButton *, const char *>> Tmain::hintKeys() const {
    return {
        {Btn_FrmMin, "Btn_FrmMinHint"},
        {Btn_FrmClose, "Btn_FrmCloseHint"},
        {Btn_Help, "Btn_HelpHint"},
        {Btn_add, "Btn_addHint"},
        {Btn_Avplay, "Btn_AvplayHint"},
        {Btn_AvPause, "Btn_AvPauseHint"},
        {Btn_Avstop, "Btn_AvstopHint"},
        {Btn_beginslip, "Btn_beginslipHint"},
        {Btn_endslip, "Btn_endslipHint"},
        {Btn_starttime_up, "Btn_starttime_upHint"},
        {Btn_starttime_down, "Btn_starttime_downHint"},
        {Btn_endtime_up, "Btn_endtime_upHint"},
        {Btn_endtime_down, "Btn_endtime_downHint"},
        {Btn_setoutpath, "outHint"},
        {Btn_broweroutpath, "BrowerHint"},
        {Btn_start, "Btn_startHint"},
        {Btn_hook, "Btn_hookHint"},
    };
}

void Tmain::setHintTexts() {
    for (const auto &[button, key] : hintKeys())
        button->setToolTip(langText(QStringLiteral("Main"), QLatin1String(key)));
    Btn_add_menu->setToolTip(langText(QStringLiteral("Main"), QStringLiteral("Btn_add_menuHint")));
    m_fades->setHintTexts();
    // The suggestion button's hint follows what the suggestions are doing.
    refreshSuggestionControls();
}

void Tmain::wireHints() {
    for (const auto &[button, key] : hintKeys()) {
        TRdVclImageButton *b = button;
        connect(b, &TRdVclImageButton::mouseEnter, this, [b] {
            if (!b->toolTip().isEmpty())
                QToolTip::showText(QCursor::pos(), b->toolTip(), b);
        });
    }
}

} // namespace quavix
