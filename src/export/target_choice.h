// The choice of what the ringtone is for, under the output box: a small list that shows the session's
// target and sets it, remembered between runs. The result panel's words follow the target.
#pragma once

#include "common/ringtone_target.h"

#include <QObject>

class QLabel;
class TRdVclChoiceBox;

namespace quavix {

class Session;

struct TargetWidgets {
    TRdVclChoiceBox *box = nullptr;
    QLabel *caption = nullptr;
    QLabel *successText = nullptr; // the result panel's headline when a ringtone was made
};

class TargetChoice : public QObject {
    Q_OBJECT
  public:
    TargetChoice(const TargetWidgets &widgets, Session &session, QObject *parent = nullptr);

    // The remembered target becomes the session's.
    void loadRemembered();
    // The list's items, its name and hint for a screen reader and the mouse, and the result panel's
    // words, from section "Main" of the language file.
    void setTexts();

  private:
    void show(RingtoneTarget target);

    TargetWidgets m_w;
    Session &m_session;
};

} // namespace quavix
