#include "ProgramSettings.h"

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <cstdio>

namespace views {
namespace {

constexpr char kPositionKey[] = "window/position";

void note(const QString& program, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text));
}

}  // namespace

ProgramSettings::ProgramSettings(const QString& program) : ProgramSettings(program, program) {}

ProgramSettings::ProgramSettings(const QString& program, const QString& file)
    : program_(program),
      settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, program, file)) {
    usable_ = settings_->status() == QSettings::NoError;
    if (!usable_)
        note(program_, QStringLiteral("ignoring the settings in %1 (cannot be read); using the start values")
                           .arg(settings_->fileName()));
}

ProgramSettings::~ProgramSettings() = default;

QString ProgramSettings::fileName() const {
    return settings_->fileName();
}

QVariant ProgramSettings::value(const char* key) const {
    return usable_ ? settings_->value(QString::fromLatin1(key)) : QVariant();
}

std::optional<QString> ProgramSettings::text(const char* key) const {
    const QVariant v = value(key);
    if (!v.isValid()) return std::nullopt;
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) {
        noteDamaged(key);
        return std::nullopt;
    }
    return v.toString();
}

std::optional<int> ProgramSettings::number(const char* key, int lo, int hi) const {
    const QVariant v = value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < lo || n > hi) {
        noteDamaged(key);
        return std::nullopt;
    }
    return n;
}

void ProgramSettings::setValue(const char* key, const QVariant& value) {
    if (usable_) settings_->setValue(QString::fromLatin1(key), value);
}

void ProgramSettings::noteDamaged(const char* key) const {
    note(program_, QStringLiteral("ignoring the setting %1 in %2 (not a usable value)")
                       .arg(QString::fromLatin1(key), settings_->fileName()));
}

void restoreWindowPosition(QWidget& window, const ProgramSettings& settings) {
    const QVariant stored = settings.value(kPositionKey);
    if (!stored.isValid()) return;
    if (stored.typeId() != QMetaType::QPoint) return;
    const QPoint at = stored.toPoint();
    if (QGuiApplication::screenAt(at)) window.move(at);
}

void storeWindowPosition(const QWidget& window, ProgramSettings& settings) {
    settings.setValue(kPositionKey, window.pos());
}

}  // namespace views
