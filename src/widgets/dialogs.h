// The program's modal dialogs, behind one seam: each has a "next answer" queue that tests fill,
// so a test drives the real window end to end without blocking on a modal dialog.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace quavix::dialogs {

struct MessageRecord {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// A file dialog as it was asked for: its title, where it opens (a folder, or the file it proposes)
// and its filter.
struct FileDialogRecord {
    QString title;
    QString path;
    QString filter;
};

// A file-open dialog for one existing file. Returns the chosen path, or an empty text when cancelled.
[[nodiscard]] QString openFile(QWidget *owner, const QString &title, const QString &folder,
                               const QString &filter);

// A save dialog without an overwrite prompt, opening at path (a folder, or a file to preselect).
// A name typed without an extension gets defaultSuffix (given without its dot). Returns the chosen
// path, or an empty text when cancelled.
[[nodiscard]] QString saveFile(QWidget *owner, const QString &title, const QString &path,
                               const QString &filter, const QString &defaultSuffix = QString());

// A message box owned by owner. Returns the button pressed; closing the box counts as Cancel.
QMessageBox::StandardButton message(QWidget *owner, QMessageBox::Icon icon, const QString &caption,
                                    const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Test hooks. A queued answer is used instead of showing the next dialog of its kind; an empty
// text stands for a cancelled file dialog.
void queueFileAnswer(const QString &path);
void queueMessageAnswer(QMessageBox::StandardButton button);
// Every message and file dialog shown (or answered from the queue) is recorded while recording is on.
void setRecording(bool on);
[[nodiscard]] QList<MessageRecord> takeMessages();
[[nodiscard]] QList<FileDialogRecord> takeFileDialogs();
void clearHooks();

} // namespace quavix::dialogs
