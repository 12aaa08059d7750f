// The output file: the name proposed for a loaded source, the save dialog, the open-folder button
// and the folder remembered between runs. The path is the session's; the output box shows it.
#pragma once

#include "session/session.h"

#include <QObject>

class QWidget;

class TRdVclEdit;
class TRdVclImageButton;

namespace quavix {

// The widgets the output choice acts on.
struct OutputWidgets {
    QWidget *window = nullptr; // owner of the save dialog and the messages
    TRdVclEdit *edt_outpath = nullptr;
    TRdVclImageButton *Btn_setoutpath = nullptr;
    TRdVclImageButton *Btn_broweroutpath = nullptr;
};

class OutputChoice : public QObject {
    Q_OBJECT
  public:
    OutputChoice(const OutputWidgets &widgets, Session &session, QObject *parent = nullptr);

    // Makes the remembered output folder (or the default one) the session's output path.
    void LoadOutputFolder();
    // Remembers the folder of the session's output path.
    void SaveOutputFolder();
    // Proposes a ringtone path for the session's source.
    void ProposeOutputName();

    // The save dialog: the chosen file becomes the output path and its folder is remembered at once;
    // a cancelled dialog changes nothing. The chosen file's folder must exist.
    void Btn_setoutpathClick();
    // Shows the ringtone in the file manager, or its folder while there is no file yet; a folder that
    // is gone, and a folder nothing could be started to show, are reported.
    void Btn_broweroutpathClick();
    // Open folder is on exactly while the output path's folder exists.
    void updateOpenFolder();

  private:
    OutputWidgets m_w;
    Session &m_session;
};

} // namespace quavix
