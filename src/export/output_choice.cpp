#include "export/output_choice.h"

#include "common/dialogs.h"
#include "common/lang_text.h"
#include "common/output_folder.h"
#include "common/paths.h"
#include "export/file_manager.h"
#include "export/output_naming.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"

#include <QFileInfo>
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

void OutputChoice::Btn_setoutpathClick() {
    const QString section = QStringLiteral("information");
    const QString box = m_w.edt_outpath->text();
    QString start = box.isEmpty() ? QString() : folderPart(box);
    for (;;) {
        QString chosen =
            dialogs::saveFile(m_w.window, langText(section, QStringLiteral("strSaveDlgTitle")), start,
                              langText(section, QStringLiteral("strSaveFilter")), QStringLiteral("m4r"));
        if (chosen.isEmpty())
            return;
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".m4r");
        // The folder must exist: a typed folder that does not is refused and the dialog asked again.
        const QString folder = folderPart(chosen);
        if (folder.isEmpty() || QFileInfo(folder).isDir()) {
            m_w.edt_outpath->setText(chosen);
            return;
        }
        dialogs::message(m_w.window, QMessageBox::Warning, langText(section, QStringLiteral("strInfo")),
                         u'"' + folder + u'"' + langText(section, QStringLiteral("strSaveFolderMissing")));
        start = box.isEmpty() ? QString() : folderPart(box);
    }
}

void OutputChoice::Btn_broweroutpathClick() {
    showInFileManager(m_w.edt_outpath->text());
}

} // namespace quavix
