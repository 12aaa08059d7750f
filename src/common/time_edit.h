// A box that shows a time in whole seconds ("00:01:23") and takes a typed one: "1:23:45", "83:45",
// "5025" or the shown form. Enter, Tab or leaving the box hands a readable time on; Escape puts the
// shown time back. An unreadable entry is refused: the box shows the time it had and a hint says
// what it takes (after Enter or Tab the box keeps the keyboard, its time selected to be typed over). The box
// gets the keyboard only when clicked, so the window's keys keep working.
#pragma once

#include <QLineEdit>

namespace quavix {

class TimeEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TimeEdit(QWidget *parent = nullptr);

    // The time shown. While the user types, the typed text stays and this time comes back with
    // Escape or a refusal.
    void setSeconds(int seconds);
    [[nodiscard]] int seconds() const { return m_seconds; }
    // What a refusal says.
    void setRefusalHint(const QString &hint) { m_hint = hint; }

  Q_SIGNALS:
    // A readable time was typed (Enter or leaving the box). The box shows seconds() afterwards, so
    // a listener that keeps the time within its bounds sets it with setSeconds.
    void secondsTyped(int seconds);
    // An unreadable entry was refused.
    void refused();

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    // Hands a typed time on; false when it was refused.
    bool commit();
    void restore();

    int m_seconds = 0;
    QString m_hint;
};

} // namespace quavix
