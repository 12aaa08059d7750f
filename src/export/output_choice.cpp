#include "export/output_choice.h"

#include "common/lang_text.h"
#include "common/output_folder.h"
#include "common/paths.h"
#include "export/file_manager.h"
#include "export/output_folder_gone.h"
#include "export/output_naming.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "widgets/dialogs.h"

#include <QFileInfo>
#include <QPointer>

namespace quavix {

OutputChoice::OutputChoice(const OutputWidgets &widgets, Session &session, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session) {
    setObjectName(QStringLiteral("outputChoice"));
    // The box only shows where the next ringtone goes.
    connect(&m_session, &Session::outputChanged, m_w.edt_outpath, &QLineEdit::setText);
    // The proposed or chosen name follows the target's file kind.
    connect(&m_session, &Session::targetChanged, this, [this](RingtoneTarget target) {
        m_session.setOutputPath(withTargetExtension(m_session.outputPath(), target));
    });
}

void OutputChoice::LoadOutputFolder() {
    m_session.setOutputPath(loadOutputFolder());
}

void OutputChoice::SaveOutputFolder() {
    // A settings file that cannot be written never keeps the user from closing the window.
    (void)saveOutputFolder(m_session.outputPath());
}

void OutputChoice::ProposeOutputName() {
    m_session.setOutputPath(proposeOutputNameFor(m_session.target(), GetMusicFolder(), m_session.outputPath(),
                                                 m_session.source().path));
}

void OutputChoice::Btn_setoutpathClick() {
    const QString section = QStringLiteral("information");
    // The dialog opens in the box's folder with the box's file name filled in: the name proposed
    // for the source, or the one chosen last. A box that shows only a folder opens in it.
    const QString start = m_session.outputPath();
    for (;;) {
        // The filter and the name's extension are the target's.
        const RingtoneTarget target = m_session.target();
        const QString filterKey =
            isOggTarget(target) ? QStringLiteral("strSaveFilterOgg") : QStringLiteral("strSaveFilter");
        QString chosen = dialogs::saveFile(m_w.window, langText(section, QStringLiteral("strSaveDlgTitle")),
                                           start, langText(section, filterKey), extensionOf(target));
        if (chosen.isEmpty())
            return;
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += u'.' + extensionOf(target);
        // The folder must exist: a typed folder that does not is refused and the dialog asked again.
        const QString folder = folderPart(chosen);
        if (folder.isEmpty() || QFileInfo(folder).isDir()) {
            m_session.setOutputPath(chosen);
            // Remembered now: a session that ends otherwise than by the close button keeps it too.
            (void)saveOutputFolder(chosen);
            return;
        }
        dialogs::message(m_w.window, QMessageBox::Warning, langText(section, QStringLiteral("strInfo")),
                         u'"' + folder + u'"' + langText(section, QStringLiteral("strSaveFolderMissing")));
    }
}

void OutputChoice::Btn_broweroutpathClick() {
    const QString output = m_session.outputPath();
    const QString folder = folderPart(output);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        dialogs::message(m_w.window, QMessageBox::Warning,
                         langText(QStringLiteral("information"), QStringLiteral("strInfo")),
                         u'"' + folder + u'"' + outputFolderGoneText());
        return;
    }
    // The window may be gone by the time the bus has answered.
    QPointer<QWidget> window = m_w.window;
    showInFileManager(output, [window](const QString &shown) {
        if (!window)
            return;
        dialogs::message(window, QMessageBox::Information,
                         langText(QStringLiteral("information"), QStringLiteral("strInfo")),
                         u'"' + shown + u'"' +
                             langText(QStringLiteral("information"), QStringLiteral("strNoFileManager")));
    });
}

void OutputChoice::updateOpenFolder() {
    const QString folder = folderPart(m_session.outputPath());
    m_w.Btn_broweroutpath->setClickable(!folder.isEmpty() && QFileInfo(folder).isDir());
}

} // namespace quavix
