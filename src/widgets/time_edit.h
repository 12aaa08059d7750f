// A box that shows a time ("00:01:23", with the tenths for a time between two whole seconds:
// "0:02:35.5") and takes a typed one: "1:23:45", "83:45", "5025", "2:35.5" or the shown form. Enter, Tab or
// leaving the box hands a readable time on; Escape puts the shown time back. An unreadable entry is refused:
// the box shows the time it had and a hint says what it takes (after Enter or Tab the box keeps the keyboard,
// its time selected to be typed over). The box gets the keyboard only when clicked, so the window's keys keep
// working.
#pragma once

#include <QLineEdit>

namespace quavix {

class TimeEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TimeEdit(QWidget *parent = nullptr);

    // The time shown. While the user types, the typed text stays and this time comes back with
    // Escape or a refusal.
    void setMilliseconds(qint64 milliseconds);
    void setSeconds(int seconds) { setMilliseconds(qint64{seconds} * 1000); }
    [[nodiscard]] qint64 milliseconds() const { return m_milliseconds; }
    // What a refusal says.
    void setRefusalHint(const QString &hint) { m_hint = hint; }

  Q_SIGNALS:
    // A readable time was typed (Enter or leaving the box). The box shows milliseconds() afterwards,
    // so a listener that keeps the time within its bounds sets it with setMilliseconds.
    void timeTyped(qint64 milliseconds);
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

    qint64 m_milliseconds = 0;
    QString m_hint;
};

} // namespace quavix
