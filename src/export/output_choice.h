// The output file: the name proposed for a loaded source, and the folder remembered between runs.
// The text of the output box is the one record of where the next ringtone goes.
#pragma once

#include <QObject>

class QLabel;
class QWidget;

class TRdVclEdit;
class TRdVclImageButton;

namespace quavix {

// The widgets the output choice acts on.
struct OutputWidgets {
    QWidget *window = nullptr; // owner of the save dialog
    TRdVclEdit *edt_outpath = nullptr;
    QLabel *lbl_path = nullptr; // path of the loaded source
    TRdVclImageButton *Btn_setoutpath = nullptr;
    TRdVclImageButton *Btn_broweroutpath = nullptr;
};

class OutputChoice : public QObject {
    Q_OBJECT
  public:
    explicit OutputChoice(const OutputWidgets &widgets, QObject *parent = nullptr);

    // Shows the remembered output folder (or the default one) in the output box.
    void LoadOutputFolder();
    // Remembers the folder of the path in the output box.
    void SaveOutputFolder();
    // Proposes a ringtone path for the loaded source in the output box.
    void ProposeOutputName();

  private:
    OutputWidgets m_w;
};

} // namespace quavix
