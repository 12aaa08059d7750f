/*
 * Keeps the button pictures in a table indexed by scheme, then state; at() throws
 * std::out_of_range outside it.
 */
#include "rdvclimagebuttonpiclist.h"

QImage TRdVclImageButtonPicList::picture(TButtonColor scheme, TButtonPicture which) const {
    return m_pictures.at(size_t(scheme)).at(size_t(which));
}

void TRdVclImageButtonPicList::setPicture(TButtonColor scheme, TButtonPicture which, const QImage &picture) {
    m_pictures.at(size_t(scheme)).at(size_t(which)) = picture;
}
