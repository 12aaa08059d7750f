/*
 * Keeps a border colour, a bar picture and a background picture in one slot per scheme, indexed by
 * the scheme's number. Only the border colours are filled in at construction; the pictures stay
 * null until set, and TRdVclProcessBar::renderBar() leaves out null pictures. The accessors use
 * at(), which throws std::out_of_range for a value outside the five slots.
 */
#include "rdvclprocessbarpiclist.h"

#include "wincolor.h"

TRdVclProcessBarPicList::TRdVclProcessBarPicList(QObject *parent) : QObject(parent) {
    m_schemes[size_t(TButtonColor::fRed)].border = skin::winColor(0xA8A8F4);
    m_schemes[size_t(TButtonColor::fGreen)].border = skin::winColor(0xABDAA8);
    // The colour TRdVclProcessBar starts with, so assigning an untouched list under the blue
    // scheme keeps its frame.
    m_schemes[size_t(TButtonColor::fBlue)].border = skin::winColor(0xF3C38F);
    m_schemes[size_t(TButtonColor::fYellow)].border = skin::winColor(0xA8CBF4);
    m_schemes[size_t(TButtonColor::fBlack)].border = skin::winColor(0xC1C1C1);
}

QColor TRdVclProcessBarPicList::borderColor(TButtonColor scheme) const {
    return m_schemes.at(size_t(scheme)).border;
}

void TRdVclProcessBarPicList::setBorderColor(TButtonColor scheme, const QColor &colour) {
    m_schemes.at(size_t(scheme)).border = colour;
}

QImage TRdVclProcessBarPicList::barPicture(TButtonColor scheme) const {
    return m_schemes.at(size_t(scheme)).bar;
}

void TRdVclProcessBarPicList::setBarPicture(TButtonColor scheme, const QImage &picture) {
    m_schemes.at(size_t(scheme)).bar = picture;
}

QImage TRdVclProcessBarPicList::bottomPicture(TButtonColor scheme) const {
    return m_schemes.at(size_t(scheme)).bottom;
}

void TRdVclProcessBarPicList::setBottomPicture(TButtonColor scheme, const QImage &picture) {
    m_schemes.at(size_t(scheme)).bottom = picture;
}
