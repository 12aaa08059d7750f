// A one-line label for a path: a text too long for the label is shown cut in the middle, so the
// start of the path and the file name both stay readable. text() keeps the whole text, and the
// whole text is the label's hint.
#pragma once

#include <QLabel>

namespace quavix {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The text as the label paints it.
    [[nodiscard]] QString shownText() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace quavix
