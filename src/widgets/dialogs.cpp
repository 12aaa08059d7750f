/*
 * Shows the file dialogs and message boxes, or answers for them from a shared set of hooks. Each
 * call first records itself if recording is on, then takes the next queued answer, and shows a
 * real dialog when the queue gives none. The hooks live as long as the program, so answers and
 * records carry over between tests until they are taken or clearHooks is called.
 */
#include "widgets/dialogs.h"

#include <QFileDialog>
#include <QQueue>

namespace quavix::dialogs {

namespace {

struct Hooks {
    QQueue<QString> files;
    QQueue<QMessageBox::StandardButton> messages;
    bool recording = false;
    QList<MessageRecord> shown;
    QList<FileDialogRecord> fileDialogs;
};

Hooks &hooks() {
    static Hooks h;
    return h;
}

} // namespace

QString openFile(QWidget *owner, const QString &title, const QString &folder, const QString &filter) {
    if (hooks().recording)
        hooks().fileDialogs.append({title, folder, filter});
    // The test is on the queue, not on the answer: a queued empty path is handed out like any
    // other.
    if (!hooks().files.isEmpty())
        return hooks().files.dequeue();
    QFileDialog dialog(owner, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString saveFile(QWidget *owner, const QString &title, const QString &path, const QString &filter,
                 const QString &defaultSuffix) {
    if (hooks().recording)
        hooks().fileDialogs.append({title, path, filter});
    if (!hooks().files.isEmpty())
        return hooks().files.dequeue();
    QFileDialog dialog(owner, title, path, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The path of an existing file comes back without a question, so overwriting is for the caller
    // to settle.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
    // A path ending in a slash just says where to open; any other is also proposed as the file.
    if (!path.endsWith(u'/'))
        dialog.selectFile(path);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QMessageBox::StandardButton message(QWidget *owner, QMessageBox::Icon icon, const QString &caption,
                                    const QString &text, QMessageBox::StandardButtons buttons) {
    if (hooks().recording)
        hooks().shown.append({icon, caption, text});
    if (!hooks().messages.isEmpty())
        return hooks().messages.dequeue();
    // While recording, a message without a queued answer does not block either. It gets OK where
    // that is offered, else Cancel, so a Yes/No question counts as cancelled.
    if (hooks().recording)
        return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
    QMessageBox box(icon, caption, text, buttons, owner);
    const auto pressed = QMessageBox::StandardButton(box.exec());
    // Closing the box by its frame or Escape counts as Cancel.
    return (buttons & pressed) ? pressed : QMessageBox::Cancel;
}

void queueFileAnswer(const QString &path) {
    hooks().files.enqueue(path);
}
void queueMessageAnswer(QMessageBox::StandardButton button) {
    hooks().messages.enqueue(button);
}
void setRecording(bool on) {
    hooks().recording = on;
}

QList<MessageRecord> takeMessages() {
    QList<MessageRecord> out;
    // The swap leaves the stored list empty, so each record is handed out once.
    out.swap(hooks().shown);
    return out;
}

QList<FileDialogRecord> takeFileDialogs() {
    QList<FileDialogRecord> out;
    out.swap(hooks().fileDialogs);
    return out;
}

void clearHooks() {
    // This also turns recording off.
    hooks() = Hooks();
}

} // namespace quavix::dialogs
