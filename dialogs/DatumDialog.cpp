#include "DatumDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "Compose.h"
#include "DatumTable.h"
#include "DialogUnits.h"
#include "EllipsoidTable.h"

namespace {

const char* const kCaption = "Datum";
constexpr int kVisibleRows = 20;

// Sets the text without composing once per box; the caller composes once.
void setQuietly(QLineEdit* edit, int value) {
    const QSignalBlocker quiet(edit);
    edit->setText(QString::number(value));
}

}  // namespace

DatumDialog::DatumDialog(CommandHost& host, QWidget* parent)
    : CommandDialog(host, QString::fromLatin1(kCaption), 290, 128, parent) {
    QStringList items;
    for (const auto& row : commands::datumTable()) items << QString::fromLatin1(commands::datumListText(row));
    addLabel(QStringLiteral("Datum"), dlu::rect(7, 7, 30, 12));
    datum_ = addList(QStringLiteral("Datum"), items, dlu::rect(40, 7, 243, 12), false);
    datum_->setMaxVisibleItems(kVisibleRows);

    const auto edit = [this](const char* name, int x, int y) {
        addLabel(QString::fromLatin1(name), dlu::rect(x, y, 32, 12));
        return addEdit(QString::fromLatin1(name), std::string(), dlu::rect(x + 34, y, 50, 12));
    };
    dx_ = edit("Dx", 7, 26);
    dy_ = edit("Dy", 101, 26);
    dz_ = edit("Dz", 195, 26);
    iflat_ = edit("Iflat", 7, 43);
    majora_ = edit("Majora", 101, 43);
    addLabel(QStringLiteral("Correction Mode"), dlu::rect(7, 60, 66, 12));
    correctionMode_ = addList(QStringLiteral("Correction Mode"), itemsOf({"0", "1"}), dlu::rect(75, 60, 40, 12));

    addSendButton(dlu::rect(179, 107, 50, 14));
    addCloseButton(QStringLiteral("Cancel"), dlu::rect(233, 107, 50, 14));
    addPreview(dlu::rect(7, 78, 276, 24));

    datum_->setCurrentIndex(host.commandSettings().datum.row);
    correctionMode_->setCurrentIndex(0);
    connect(datum_, &QComboBox::currentIndexChanged, this, [this] {
        applyRow();
        changed();
    });
    applyRow();
    ready();
}

int DatumDialog::currentCode() const {
    const auto table = commands::datumTable();
    const int row = datum_->currentIndex();
    return row >= 0 && static_cast<size_t>(row) < table.size() ? table[static_cast<size_t>(row)].code : -1;
}

void DatumDialog::applyRow() {
    const bool user = currentCode() == commands::kUserDatumCode;
    for (QWidget* w :
         {static_cast<QWidget*>(dx_), static_cast<QWidget*>(dy_), static_cast<QWidget*>(dz_),
          static_cast<QWidget*>(iflat_), static_cast<QWidget*>(majora_), static_cast<QWidget*>(correctionMode_)})
        w->setEnabled(user);
    // The user datum starts from whatever the boxes show.
    if (user || datum_->currentIndex() < 0) return;
    const auto& row = commands::datumTable()[static_cast<size_t>(datum_->currentIndex())];
    const auto& ellipsoid = commands::ellipsoidTable()[static_cast<size_t>(row.ellipsoid)];
    setQuietly(dx_, row.dx);
    setQuietly(dy_, row.dy);
    setQuietly(dz_, row.dz);
    setQuietly(iflat_, ellipsoid.iflat);
    setQuietly(majora_, ellipsoid.majora);
}

void DatumDialog::compose() {
    commands::DatumCommand command;
    command.code = currentCode();
    const int mode = commands::datumCorrectionMode(command.code, correctionMode_->currentIndex());
    {
        const QSignalBlocker quiet(correctionMode_);
        correctionMode_->setCurrentIndex(mode);
    }
    command.correctionMode = mode;
    command.dx = textOf(dx_);
    command.dy = textOf(dy_);
    command.dz = textOf(dz_);
    command.iflat = textOf(iflat_);
    command.majora = textOf(majora_);
    sentence_ = commands::composeDatum(command);
    showPreview(sentence_);
}

void DatumDialog::send() {
    host_.sendSentence(sentence_);
    host_.appendToTrafficBox(sentence_ + "\r\n");
    host_.commandSettings().datum.row = datum_->currentIndex();
}
