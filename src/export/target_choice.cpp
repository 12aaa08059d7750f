#include "export/target_choice.h"

#include "common/lang_text.h"
#include "session/session.h"
#include "skin/rdvclchoicebox.h"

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
    // The user's pick goes to the session, which shortens a segment the new target does not allow, and
    // to the settings; the list only shows the session's target.
    // The box lists the targets in their order.
    connect(m_w.box, &TRdVclChoiceBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(std::size(AllRingtoneTargets)))
            return;
        const RingtoneTarget target = AllRingtoneTargets[std::size_t(index)];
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
    QStringList items;
    for (const RingtoneTarget target : AllRingtoneTargets)
        items << text(itemKey(target));
    m_w.box->setItems(items);
    if (m_w.caption)
        m_w.caption->setText(text("TargetCaption"));
    m_w.box->setToolTip(text("TargetChoiceHint"));
    show(m_session.target());
}

void TargetChoice::show(RingtoneTarget target) {
    const auto *at = std::find(std::begin(AllRingtoneTargets), std::end(AllRingtoneTargets), target);
    m_w.box->setCurrentIndex(int(at - std::begin(AllRingtoneTargets)));
    if (QLabel *label = m_w.successText) {
        label->setText(text(successKey(target)));
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
}

} // namespace quavix
