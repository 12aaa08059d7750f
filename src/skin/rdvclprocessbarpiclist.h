#pragma once

#include "rdvclimagebuttoncolor.h"

#include <QColor>
#include <QImage>
#include <QObject>

#include <array>

// Frame colour, bar picture and background ("bottom") picture of each colour scheme, shared by the
// skinned progress bars: borderColor(fRed) is PicRedBorder, barPicture(fRed) PicRedBar,
// bottomPicture(fRed) PicRedBottom, and so on. Setting a picture copies it; bars see a change only
// when they apply their scheme again.
class TRdVclProcessBarPicList : public QObject {
    Q_OBJECT

  public:
    explicit TRdVclProcessBarPicList(QObject *parent = nullptr);

    [[nodiscard]] QColor borderColor(TButtonColor scheme) const;
    void setBorderColor(TButtonColor scheme, const QColor &colour);
    [[nodiscard]] QImage barPicture(TButtonColor scheme) const;
    void setBarPicture(TButtonColor scheme, const QImage &picture);
    [[nodiscard]] QImage bottomPicture(TButtonColor scheme) const;
    void setBottomPicture(TButtonColor scheme, const QImage &picture);

  private:
    struct Scheme {
        QColor border;
        QImage bar;
        QImage bottom;
    };
    std::array<Scheme, 5> m_schemes;
};
