/*
 * Puts a button into one of five colour schemes by copying that scheme's four state pictures out
 * of a shared list. Scheme changes run through setButtonColor(), which setPicImageList() also
 * calls; without a list it only records the scheme.
 */
#include "rdvclimagebuttoncolor.h"

#include "rdvclimagebuttonpiclist.h"
#include "wincolor.h"

QColor schemeCaptionColor(TButtonColor scheme) {
    switch (scheme) {
    case TButtonColor::fBlue:
        return skin::winColor(0x9D4700);
    case TButtonColor::fGreen:
        return skin::winColor(0x116D0D);
    case TButtonColor::fBlack:
        return skin::winColor(0xFEFEFE);
    case TButtonColor::fYellow:
        return skin::winColor(0x002D7F);
    case TButtonColor::fRed:
        return skin::winColor(0x0000B4);
    }
    return Qt::black;
}

TRdVclImageButtonColor::TRdVclImageButtonColor(QWidget *parent) : TRdVclImageButton(parent) {
    // m_buttonColor starts as blue, so this colour lets the first scheme change see the caption as
    // following the scheme.
    setFontColor(schemeCaptionColor(TButtonColor::fBlue));
}

void TRdVclImageButtonColor::setPicImageList(TRdVclImageButtonPicList *list) {
    m_picImageList = list;
    setButtonColor(TButtonColor::fBlue);
}

void TRdVclImageButtonColor::setButtonColor(TButtonColor scheme) {
    if (!m_picImageList) {
        m_buttonColor = scheme;
        return;
    }
    // Saved before the pictures are swapped and put back afterwards, so the button ends with the
    // size it had.
    const QSize keep = size();
    setUpdateLock(true);
    // The caption follows the scheme only while it still has the colour of the scheme being left.
    const bool followScheme = fontColor() == schemeCaptionColor(m_buttonColor);
    // Stored only after the comparison above, which needs the old scheme.
    m_buttonColor = scheme;
    setPicNormal(m_picImageList->picture(scheme, TButtonPicture::Normal));
    setPicMouseOn(m_picImageList->picture(scheme, TButtonPicture::MouseOn));
    setPicMouseDown(m_picImageList->picture(scheme, TButtonPicture::MouseDown));
    setPicDisabled(m_picImageList->picture(scheme, TButtonPicture::Disabled));
    if (followScheme)
        setFontColor(schemeCaptionColor(scheme));
    resize(keep);
    setUpdateLock(false);
    redraw();
}

TRdVclImageButtonPicList *TRdVclImageButtonColor::picImageList() const {
    return m_picImageList;
}
