// A compact skinned choice: a flat box in a popup list's style that shows the chosen item and a small
// arrow. A click, Space, Enter or Alt+Down opens the list of items below it; Up and Down (Left and
// Right) step through them. Only the user's pick emits activated(); setCurrentIndex() does not.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class TRdVclPopupMenuPicList;

namespace quavix {
class AccessibleValue;
}

class TRdVclChoiceBox : public QWidget {
    Q_OBJECT

  public:
    explicit TRdVclChoiceBox(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    [[nodiscard]] const QStringList &items() const { return m_items; }
    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] QString currentText() const;
    void setCurrentIndex(int index);
    // The colours: the list's frame, background and text of `style`.
    void setPicList(TRdVclPopupMenuPicList *list, int style = 1);
    // Opens the list of items under the box (a pick emits activated()).
    void showItems();

  Q_SIGNALS:
    void activated(int index);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

  private:
    void pick(int index);

    QStringList m_items;
    int m_current = -1;
    QPointer<TRdVclPopupMenuPicList> m_picList;
    int m_style = 1;
    quavix::AccessibleValue *m_value = nullptr;
};
