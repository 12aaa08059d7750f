#include "export/target_choice.h"

#include "common/lang_text.h"
#include "session/session.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace quavix {

namespace {

QString text(const char *key) {
    return langText(QStringLiteral("Main"), QLatin1String(key));
}

const char *itemKey(RingtoneTarget target) {
    switch (target) {
    case RingtoneTarget::IphoneAlert:
        return "Target_iphone_alert";
    case RingtoneTarget::Android:
        return "Target_android";
    case RingtoneTarget::IphoneRingtone:
        break;
    }
    return "Target_iphone_ringtone";
}

const char *successKey(RingtoneTarget target) {
    switch (target) {
    case RingtoneTarget::IphoneAlert:
        return "lbl_success_information_alert";
    case RingtoneTarget::Android:
        return "lbl_success_information_android";
    case RingtoneTarget::IphoneRingtone:
        break;
    }
    return "lbl_success_information";
}

} // namespace

TargetChoice::TargetChoice(const TargetWidgets &widgets, Session &session, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session) {
    setObjectName(QStringLiteral("targetChoice"));
    for (const RingtoneTarget target : AllRingtoneTargets)
        m_w.box->addItem(QString(), QVariant::fromValue(int(target)));
    // The user's pick goes to the session, which shortens a segment the new target does not allow, and
    // to the settings; the list only shows the session's target.
    connect(m_w.box, &QComboBox::activated, this, [this](int index) {
        const auto target = static_cast<RingtoneTarget>(m_w.box->itemData(index).toInt());
        (void)m_session.setTarget(target);
        // A settings file that cannot be written never keeps the user from making the ringtone.
        (void)saveRingtoneTarget(target);
    });
    connect(&m_session, &Session::targetChanged, this, &TargetChoice::show);
    show(m_session.target());
}

void TargetChoice::loadRemembered() {
    (void)m_session.setTarget(loadRingtoneTarget());
}

void TargetChoice::setTexts() {
    for (int i = 0; i < m_w.box->count(); ++i)
        m_w.box->setItemText(i, text(itemKey(static_cast<RingtoneTarget>(m_w.box->itemData(i).toInt()))));
    m_w.box->setAccessibleName(text("Acc_TargetChoice"));
    m_w.box->setAccessibleDescription(text("TargetChoiceHint"));
    m_w.box->setToolTip(text("TargetChoiceHint"));
    show(m_session.target());
}

void TargetChoice::show(RingtoneTarget target) {
    m_w.box->setCurrentIndex(m_w.box->findData(int(target)));
    if (QLabel *label = m_w.successText) {
        label->setText(text(successKey(target)));
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
}

} // namespace quavix
