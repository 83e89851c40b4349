#include "UserPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

namespace console {
namespace {

constexpr const char* kTextFilter = "Txt files (*.txt);;All Files (*.*)";
constexpr const char* kDefaultSuffix = "txt";
constexpr const char* kOverwriteQuestion = "\nFile exist! Overwrite?!";
constexpr const char* kOpenFailure = "\nFile open fial!";

QString chooseFile(QWidget* parent, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromLatin1(kTextFilter));
    dialog.setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
    // The window asks about an existing file itself, in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString titleOf(QWidget* parent) {
    return parent ? parent->window()->windowTitle() : QString();
}

}  // namespace

QString DialogPrompts::logFileToSave(QWidget* parent) {
    return chooseFile(parent, QFileDialog::AcceptSave);
}

QString DialogPrompts::replayFileToOpen(QWidget* parent) {
    return chooseFile(parent, QFileDialog::AcceptOpen);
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

}  // namespace console
