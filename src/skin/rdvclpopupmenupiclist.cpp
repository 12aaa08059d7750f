/*
 * Reads and writes the picture of a numbered style, mapping styles 1 to 5 onto array slots 0 to 4.
 */
#include "rdvclpopupmenupiclist.h"

TRdVclPopupMenuPicList::TRdVclPopupMenuPicList(QObject *parent) : QObject(parent) {
}

QImage TRdVclPopupMenuPicList::pic(int style) const {
    return isStyle(style) ? m_styles[size_t(style - 1)].pic : QImage();
}

void TRdVclPopupMenuPicList::setPic(int style, const QImage &picture) {
    if (isStyle(style))
        m_styles[size_t(style - 1)].pic = picture;
}
