// A number a control shows that a screen reader reads as the control's accessible value, with the
// text the control shows for it ("0:28", "45%"), and, where the control lets the user change it,
// sets. Attached to a widget once; the widget's accessible interface finds it through of().
//
// An adjustable value also takes the keyboard while its widget has the focus: Left and Down step
// it down, Right and Up step it up (Left and Right the other way for inverted arrows), Page Down and Page Up
// by a page, Home and End to its ends.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quavix {

class AccessibleValue : public QObject {
    Q_OBJECT
  public:
    struct Source {
        std::function<int()> value;
        std::function<int()> minimum; // none: 0
        std::function<int()> maximum;
        std::function<QString(int)> text; // none: the number
        // Sets the value (already within minimum .. maximum); returns false when the control is off
        // and refuses. None: the value is read-only.
        std::function<bool(int)> setValue;
        int step = 1;
        int pageStep = 10;
        // Left steps the value up and Right down: for a control that moves left as its value grows,
        // so that the arrow says where it goes.
        bool invertedArrows = false;
    };

    // Attaches source to widget (replacing an earlier one) and returns it; it lives as long as the
    // widget. Attach before the widget's accessible interface is first asked for.
    static AccessibleValue *attach(QWidget *widget, Source source);
    [[nodiscard]] static AccessibleValue *of(const QObject *widget);

    [[nodiscard]] int value() const;
    [[nodiscard]] int minimum() const;
    [[nodiscard]] int maximum() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString text(int value) const;
    [[nodiscard]] bool adjustable() const { return bool(m_source.setValue); }
    [[nodiscard]] int step() const { return m_source.step; }

    // Sets the value, kept within minimum .. maximum; returns whether the control took it.
    bool setValue(int value);
    // Tells assistive technology that the value changed, when it differs from the one last told.
    void announce();

  Q_SIGNALS:
    // A change of the value has been told.
    void announced(int value);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    AccessibleValue(QWidget *widget, Source source);
    // The value a key asks for, or none for a key the value does not take.
    [[nodiscard]] std::optional<int> valueForKey(int key, Qt::KeyboardModifiers modifiers) const;

    QWidget *m_widget;
    Source m_source;
    std::optional<int> m_told;
};

// Seconds as a screen reader should say them: "0:28", "1:05", "1:02:03".
[[nodiscard]] QString accessibleTimeText(int seconds);

} // namespace quavix
