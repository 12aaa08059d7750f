#include "export/output_choice.h"

#include "common/output_folder.h"
#include "common/paths.h"
#include "export/output_naming.h"
#include "skin/rdvcledit.h"

#include <QLabel>

namespace quavix {

OutputChoice::OutputChoice(const OutputWidgets &widgets, QObject *parent) : QObject(parent), m_w(widgets) {
    setObjectName(QStringLiteral("outputChoice"));
}

void OutputChoice::LoadOutputFolder() {
    m_w.edt_outpath->setText(loadOutputFolder());
}

void OutputChoice::SaveOutputFolder() {
    // A settings file that cannot be written never keeps the user from closing the window.
    (void)saveOutputFolder(m_w.edt_outpath->text());
}

void OutputChoice::ProposeOutputName() {
    m_w.edt_outpath->setText(
        proposeOutputName(GetMusicFolder(), m_w.edt_outpath->text(), m_w.lbl_path->text()));
}

} // namespace quavix
