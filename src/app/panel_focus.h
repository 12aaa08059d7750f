// A panel that takes the keyboard focus while it is shown and gives it back when it goes: when the
// watched widget is shown, the control that had the focus is remembered and the panel's own control
// takes it; when the watched widget hides while the focus is inside the panel (or nowhere), the
// remembered control gets it back, or the window when that control is gone from view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quavix {

class PanelFocus : public QObject {
    Q_OBJECT
  public:
    // watched: the widget whose showing and hiding opens and closes the panel; panel: what counts as
    // inside it (watched itself, or the panel around it); target: the control that takes the focus.
    PanelFocus(QWidget *watched, QList<QWidget *> panel, std::function<QWidget *()> target,
               QObject *parent = nullptr);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void opened();
    void closed();
    [[nodiscard]] bool inside(const QWidget *widget) const;

    QWidget *m_watched;
    QList<QPointer<QWidget>> m_panel;
    std::function<QWidget *()> m_target;
    QPointer<QWidget> m_before;
};

} // namespace quavix
