// The export job: checks the output path, converts the segment into a ringtone on a worker thread
// with its progress shown on an overlay, and reports the result.
#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWidget;

namespace quavix {

class PreviewPort;

// The widgets the export acts on.
struct ExportWidgets {
    QWidget *window = nullptr; // owner of the export's message boxes
};

class ExportJob : public QObject {
    Q_OBJECT
  public:
    ExportJob(const ExportWidgets &widgets, PreviewPort &preview, QObject *parent = nullptr);

    // The folder of the export's intermediate file, ending in "/"; empty when there is no private
    // temporary folder.
    void setTempDir(const QString &dir) { m_tempDir = dir; }
    [[nodiscard]] const QString &TempDir() const { return m_tempDir; }

    [[nodiscard]] int ExportHandle() const { return m_exportHandle; }
    [[nodiscard]] QTimer *cutTimer() const { return m_cutTimer; }

  private:
    ExportWidgets m_w;
    PreviewPort &m_preview;
    QString m_tempDir;
    int m_exportHandle = 0;
    QTimer *m_cutTimer = nullptr;
};

} // namespace quavix
