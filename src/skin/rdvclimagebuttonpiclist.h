#pragma once

#include "rdvclimagebuttoncolor.h"

#include <QImage>
#include <QObject>

#include <array>

// Which of a scheme's four state pictures.
enum class TButtonPicture { Normal = 0, MouseOn = 1, MouseDown = 2, Disabled = 3 };

// The state pictures of every colour scheme, shared by colour image buttons: picture(fRed, Normal) is
// PicRedNormal, picture(fBlue, Disabled) PicBlueDisabled, and so on for the twenty pictures. Setting a
// picture copies it; buttons see the change only when they apply their scheme again.
class TRdVclImageButtonPicList : public QObject {
    Q_OBJECT

  public:
    explicit TRdVclImageButtonPicList(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QImage picture(TButtonColor scheme, TButtonPicture which) const;
    void setPicture(TButtonColor scheme, TButtonPicture which, const QImage &picture);

  private:
    std::array<std::array<QImage, 4>, 5> m_pictures;
};
