/*
 * A drop-down choice drawn by hand, with the items held as strings and the choice as an index, -1
 * meaning none. Mouse and keyboard end in pick(), which sets the index and then emits activated();
 * setCurrentIndex() called from code changes the index without that signal. Each real change of
 * index through it repaints the box and is announced to screen readers through the value object
 * attached in the constructor. The popup list is built afresh each time it opens, so it needs no
 * updating when the items change.
 */
#include "skin/rdvclchoicebox.h"

#include "skin/rdvcledit.h"
#include "skin/rdvclpopupmenupiclist.h"
#include "widgets/accessible_control.h"
#include "widgets/accessible_value.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TRdVclChoiceBox::TRdVclChoiceBox(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Qt then no longer clears the background, so paintEvent() must cover the whole widget, as its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    quavix::setAccessibleRole(this, QAccessible::ComboBox);
    // A screen reader reads the chosen item as the box's value. The box steps through its items with the
    // keys itself (Down to the next, as a list goes), so the value is read-only.
    quavix::AccessibleValue::Source value;
    // With nothing chosen, the value reads as 0 to stay inside the range, which is 0 to 0 for an
    // empty box.
    value.value = [this] { return std::max(m_current, 0); };
    value.maximum = [this] { return std::max(int(m_items.size()) - 1, 0); };
    value.text = [this](int index) { return m_items.value(index); };
    m_value = quavix::AccessibleValue::attach(this, value);
}

void TRdVclChoiceBox::setItems(const QStringList &items) {
    m_items = items;
    // The index is kept rather than the text: index 3 stays when there are five new items, but
    // falls back to 0 when there are two and to -1 when there are none.
    if (m_current >= m_items.size())
        m_current = m_items.isEmpty() ? -1 : 0;
    update();
}

QString TRdVclChoiceBox::currentText() const {
    return m_current >= 0 && m_current < m_items.size() ? m_items[m_current] : QString();
}

void TRdVclChoiceBox::setCurrentIndex(int index) {
    // An index out of range is ignored, while -1 is accepted and clears the choice. The same index
    // returns early, so nothing is announced twice.
    if (index < -1 || index >= m_items.size() || index == m_current)
        return;
    m_current = index;
    update();
    m_value->announce();
}

void TRdVclChoiceBox::setPicList(TRdVclPopupMenuPicList *list, int style) {
    m_picList = list;
    m_style = style;
    update();
}

void TRdVclChoiceBox::showItems() {
    if (m_items.isEmpty() || !isEnabled())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("choiceItems"));
    menu.setFont(font());
    // The list in the skin's popup colours: a flat frame, the chosen row in the selection colours.
    if (m_picList) {
        menu.setStyleSheet(
            QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 1px; }"
                           "QMenu::item { padding: 3px 16px 3px 20px; }"
                           "QMenu::item:selected { background: %4; color: %5; }")
                .arg(m_picList->color(m_style).name(), m_picList->fontColor(m_style).name(),
                     m_picList->selectedBorderColor(m_style).name(), m_picList->selectedColor(m_style).name(),
                     m_picList->selectedFontColor(1).name()));
    }
    for (int i = 0; i < m_items.size(); ++i) {
        QAction *item = menu.addAction(m_items[i]);
        item->setCheckable(true);
        item->setChecked(i == m_current);
        // The row carries its index, because two items may have the same text.
        item->setData(i);
    }
    // With no choice, value(-1) gives a null action and no row starts out highlighted.
    menu.setActiveAction(menu.actions().value(m_current));
    menu.setMinimumWidth(width());
    // exec() waits in its own event loop and returns null when the list is dismissed, which leaves
    // the choice alone. Given an action, it opens with that row, rather than the top of the list,
    // at the box's lower edge.
    if (const QAction *chosen = menu.exec(mapToGlobal(QPoint(0, height())), menu.actions().value(m_current)))
        pick(chosen->data().toInt());
}

void TRdVclChoiceBox::pick(int index) {
    // Callers rely on this check: Home and End on an empty box pass 0 and -1, and the items may
    // have changed while the list was open.
    if (index < 0 || index >= m_items.size())
        return;
    setCurrentIndex(index);
    // Emitted even when the user picks the item already chosen, since only setCurrentIndex() stops
    // at an equal index.
    Q_EMIT activated(index);
}

void TRdVclChoiceBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const bool enabled = isEnabled();
    const QColor background = m_picList ? m_picList->color(m_style) : QColor(Qt::white);
    const QColor frame = m_picList ? m_picList->selectedBorderColor(m_style) : QColor(0x66, 0x66, 0x66);
    const QColor text = enabled ? (m_picList ? m_picList->fontColor(m_style) : QColor(0x33, 0x33, 0x33))
                                : QColor(0x80, 0x80, 0x80);
    p.fillRect(rect(), background);
    skin::DrawEditFrame(p, rect(), enabled ? frame : QColor(0xC0, 0xC0, 0xC0), background, false);
    // The arrow: a small triangle at the right.
    const int arrowWidth = 7;
    // In a box 100 x 24 the tip is at (91.5, 14) and the upper edge runs from 88 to 95 at height
    // 10.
    const QPointF tip(width() - 8.5, height() / 2.0 + 2);
    QPainterPath arrow;
    arrow.moveTo(tip.x() - arrowWidth / 2.0, tip.y() - 4);
    arrow.lineTo(tip.x() + arrowWidth / 2.0, tip.y() - 4);
    arrow.lineTo(tip);
    arrow.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arrow, text);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Keeps the text clear of the arrow: in a box 100 wide it gets 80 pixels from 5 on, ending
    // before the arrow's left corner at 88.
    const QRect line = rect().adjusted(5, 0, -(arrowWidth + 8), 0);
    p.setFont(font());
    p.setPen(text);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, line.width()));
}

void TRdVclChoiceBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // Returns only when the list has closed, so the press is fully dealt with here.
        showItems();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TRdVclChoiceBox::keyPressEvent(QKeyEvent *event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        showItems();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        // With Alt the list opens instead of stepping. Without a choice, -1 + 1 picks the first
        // item; at the last item the key is taken but does nothing.
        if (alt)
            showItems();
        else if (m_current + 1 < m_items.size())
            pick(m_current + 1);
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        // Stops at the first item, and does nothing when there is no choice.
        if (m_current > 0)
            pick(m_current - 1);
        return;
    case Qt::Key_Home:
        pick(0);
        return;
    case Qt::Key_End:
        pick(int(m_items.size()) - 1);
        return;
    default:
        // Other keys go to the base class, which leaves them unhandled so that the parent can use
        // them.
        QWidget::keyPressEvent(event);
    }
}

void TRdVclChoiceBox::wheelEvent(QWheelEvent *event) {
    // The wheel does not change a choice by accident: it scrolls nothing here.
    event->ignore();
}
