#pragma once

#include "rdvclimagebutton.h"

#include <QPointer>

class TRdVclImageButtonPicList;

// The five colour schemes of the skinned controls.
enum class TButtonColor { fBlue = 0, fGreen = 1, fBlack = 2, fYellow = 3, fRed = 4 };

// Caption colour of a scheme.
[[nodiscard]] QColor schemeCaptionColor(TButtonColor scheme);

// An image button that takes its four state pictures from a shared picture list, one set for each
// colour scheme. Choosing a scheme copies its pictures into the button and, unless the caption colour
// was set to something of its own, gives the caption the scheme's colour. The button keeps its size.
// Without a list the button keeps the pictures it was given, like a plain image button.
class TRdVclImageButtonColor : public TRdVclImageButton {
    Q_OBJECT
    Q_PROPERTY(TButtonColor ButtonColor READ buttonColor WRITE setButtonColor)

  public:
    explicit TRdVclImageButtonColor(QWidget *parent = nullptr);

    // Assigning a list (or none) always selects the blue scheme.
    [[nodiscard]] TRdVclImageButtonPicList *picImageList() const;
    void setPicImageList(TRdVclImageButtonPicList *list);

    [[nodiscard]] TButtonColor buttonColor() const { return m_buttonColor; }
    void setButtonColor(TButtonColor scheme);

  private:
    QPointer<TRdVclImageButtonPicList> m_picImageList;
    TButtonColor m_buttonColor = TButtonColor::fBlue;
};
