#include "export/export_job.h"

#include <QTimer>

namespace quavix {

ExportJob::ExportJob(const ExportWidgets &widgets, PreviewPort &preview, QObject *parent)
    : QObject(parent), m_w(widgets), m_preview(preview) {
    setObjectName(QStringLiteral("exportJob"));
    m_cutTimer = new QTimer(this);
    m_cutTimer->setObjectName(QStringLiteral("Cut_Timer"));
    m_cutTimer->setInterval(1000);
}

} // namespace quavix
