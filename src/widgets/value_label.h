// A label whose text shows a value (a time, a position). Its accessible interface is the program's
// own (widgets/accessible_control.h), so that a screen reader hears the value attached to it and its
// role, not a plain static text.
#pragma once

#include <QLabel>

namespace quavix {

class ValueLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
};

} // namespace quavix
