#include "UserPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "ProgramSettings.h"

namespace console {
namespace {

constexpr const char* kTextFilter = "Txt files (*.txt);;All Files (*.*)";
// A recording may be any log, compressed or not.
constexpr const char* kRecordingFilter =
    "Txt files (*.txt);;NMEA recordings (*.txt *.nmea *.log *.gz);;All Files (*.*)";
constexpr const char* kDefaultSuffix = "txt";
constexpr const char* kOverwriteQuestion = "\nFile exist! Overwrite?!";
constexpr const char* kOpenFailure = "\nFile open fial!";

constexpr char kLogFolderKey[] = "folders/log";
constexpr char kReplayFolderKey[] = "folders/replay";

QString chooseFile(QWidget* parent, QFileDialog::AcceptMode mode, views::ProgramSettings* settings,
                   const char* folderKey, const char* filter = kTextFilter) {
    QFileDialog dialog(parent);
    if (settings)
        if (const auto folder = settings->text(folderKey); folder && QFileInfo(*folder).isDir())
            dialog.setDirectory(*folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromLatin1(filter));
    dialog.setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
    // The window asks about an existing file itself, in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    if (settings) settings->setValue(folderKey, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString titleOf(QWidget* parent) {
    return parent ? parent->window()->windowTitle() : QString();
}

}  // namespace

QString DialogPrompts::logFileToSave(QWidget* parent) {
    return chooseFile(parent, QFileDialog::AcceptSave, settings_, kLogFolderKey);
}

QString DialogPrompts::replayFileToOpen(QWidget* parent) {
    return chooseFile(parent, QFileDialog::AcceptOpen, settings_, kReplayFolderKey, kRecordingFilter);
}

bool DialogPrompts::confirmOverwrite(QWidget* parent, const QString& path) {
    return QMessageBox::question(parent, titleOf(parent), path + QString::fromLatin1(kOverwriteQuestion),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void DialogPrompts::reportLogOpenFailure(QWidget* parent, const QString& path) {
    QMessageBox::warning(parent, titleOf(parent), path + QString::fromLatin1(kOpenFailure), QMessageBox::Ok);
}

void DialogPrompts::reportLogStopped(QWidget* parent, const QString& path, const QString& why) {
    QMessageBox::warning(parent, titleOf(parent), path + u'\n' + why, QMessageBox::Ok);
}

void DialogPrompts::reportReplayRefused(QWidget* parent, const QString& path, const QString& why) {
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(path),
                 qPrintable(why));
    QMessageBox::warning(parent, titleOf(parent), path + u'\n' + why, QMessageBox::Ok);
}

// Not modal to the program: the box waits for its OK while everything else
// goes on, and a later failure replaces it rather than piling up.
void DialogPrompts::reportPortOpenFailure(QWidget* parent, const QString& why) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(why));
    if (portFailureBox_) portFailureBox_->close();
    auto* box = new QMessageBox(QMessageBox::Warning, titleOf(parent), why, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("port open failure"));
    box->open();
    portFailureBox_ = box;
}

}  // namespace console
