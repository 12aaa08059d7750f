// The suggested parts in the window: the button under the preview clock and its key H, which move the
// selection to the next part; the button's menu, which holds the choice to take the first part of a
// newly added file; the numbered marks on the track and on the waveform; and what a screen reader
// hears of the part chosen.
#include "app/tmain.h"

#include "common/lang_text.h"
#include "common/suggestion_settings.h"
#include "export/export_job.h"
#include "session/session.h"
#include "skin/rdvclimagebutton.h"
#include "source/mmwaveeditx.h"
#include "source/source_loader.h"
#include "suggestion/suggestion_marks.h"
#include "suggestion/suggestions.h"

#include <QAccessible>
#include <QMenu>
#include <QShortcut>

namespace quavix {

namespace {

QString mainText(const char *key) {
    return langText(QStringLiteral("Main"), QLatin1String(key));
}

} // namespace

void Tmain::wireSuggestions() {
    Suggestions *suggestions = m_suggestions.get();
    connect(Btn_hook, &TRdVclImageButton::clicked, suggestions, &Suggestions::next);
    // H acts as the button does, and only while it could be clicked.
    auto *key = new QShortcut(QKeySequence(Qt::Key_H), this);
    key->setObjectName(QStringLiteral("shortcut H"));
    connect(key, &QShortcut::activated, this, [this, suggestions] {
        if (Btn_hook->isClickable() && !Btn_hook->isHidden())
            (void)suggestions->next();
    });
    // The choice to take the first part of a new file: a check item in the button's menu (a right-click,
    // or the menu key while the button has the focus), where it is found beside what it changes.
    Btn_hook->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Btn_hook, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showSuggestionMenu(Btn_hook->mapToGlobal(pos)); });

    connect(suggestions, &Suggestions::changed, this, &Tmain::refreshSuggestionControls);
    connect(m_export.get(), &ExportJob::stateChanged, this, [this, suggestions](ExportJob::State state) {
        // A ringtone made of the selection as it stands: it stays where it is.
        if (state != ExportJob::State::Idle)
            suggestions->selectionAccepted();
        refreshSuggestionControls();
    });
    connect(m_source.get(), &SourceLoader::loadingChanged, this, [this, suggestions](bool loading) {
        refreshSuggestionControls();
        // The analysis of a short file may end before its load has.
        if (!loading)
            suggestions->otherWorkEnded();
    });
    // The part chosen is told: its number, how many there are, and where it lies.
    connect(suggestions, &Suggestions::chosen, this, [this, suggestions](int index) {
        Btn_hook->setAccessibleDescription(suggestions->describe(index));
        QAccessibleEvent told(Btn_hook, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&told);
    });
    MMWaveEditX->setMarkColours(SuggestionMarks::markColour(), SuggestionMarks::currentColour());
    refreshSuggestionControls();
}

void Tmain::refreshSuggestionControls() {
    const Suggestions &suggestions = *m_suggestions;
    Btn_hook->setClickable(suggestions.canChoose());
    // The hint says what the button does, or why it cannot yet.
    const char *hint = "Btn_hookHint";
    switch (suggestions.state()) {
    case Suggestions::State::NoSource:
        hint = "Btn_hookNoFileHint";
        break;
    case Suggestions::State::Analysing:
        hint = "Btn_hookBusyHint";
        break;
    case Suggestions::State::Ready:
    case Suggestions::State::Failed:
        if (suggestions.parts().isEmpty())
            hint = "Btn_hookNoneHint";
        break;
    }
    Btn_hook->setToolTip(mainText(hint));
    Btn_hook->setAccessibleName(mainText("Acc_Btn_hook"));
    Btn_hook->setAccessibleDescription(mainText(hint));

    // The marks on the waveform, from the same parts as those on the track.
    QList<WaveMark> marks;
    for (int i = 0; i < suggestions.parts().size(); ++i) {
        const SuggestedPart &part = suggestions.parts().at(i);
        marks.append({double(part.startSample) / Segment::Rate, double(part.endSample) / Segment::Rate, i + 1,
                      i == suggestions.current()});
    }
    MMWaveEditX->setMarks(marks);
}

void Tmain::showSuggestionMenu(const QPoint &globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("suggestionMenu"));
    QAction *first = menu.addAction(mainText("SuggestionFirstOnAdd"));
    first->setObjectName(QStringLiteral("pickFirstSuggestion"));
    first->setCheckable(true);
    first->setChecked(m_session->pickFirstSuggestion());
    connect(first, &QAction::toggled, this, [this](bool on) {
        m_session->setPickFirstSuggestion(on);
        (void)savePickFirstSuggestion(on);
    });
    menu.exec(globalPos);
}

} // namespace quavix
