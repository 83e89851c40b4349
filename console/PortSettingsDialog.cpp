#include "PortSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>

#include "DialogUnits.h"
#include "NetworkSource.h"
#include "PortOpener.h"

namespace console {
namespace {

constexpr int kComPorts = 128;
constexpr unsigned kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200, 230400};
constexpr int kDialogWidth = 150;
constexpr int kDialogHeight = 80;

}  // namespace

PortSettingsDialog::PortSettingsDialog(const PortSettings& current, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup COM Port"));
    setFixedSize(dlu::x(kDialogWidth), dlu::y(kDialogHeight));

    auto* portCaption = new QLabel(QStringLiteral("COM PORT"), this);
    portCaption->setGeometry(dlu::rect(7, 9, 45, 10));
    portList_ = new QComboBox(this);
    portList_->setObjectName(QStringLiteral("portList"));
    portList_->setGeometry(dlu::rect(54, 7, 89, 13));
    auto* baudCaption = new QLabel(QStringLiteral("BAUD RATE"), this);
    baudCaption->setGeometry(dlu::rect(7, 27, 45, 10));
    baudList_ = new QComboBox(this);
    baudList_->setObjectName(QStringLiteral("baudList"));
    baudList_->setGeometry(dlu::rect(54, 25, 89, 13));

    reconnect_ = new QCheckBox(QStringLiteral("Reconnect a lost network source"), this);
    reconnect_->setObjectName(QStringLiteral("reconnect"));
    reconnect_->setGeometry(dlu::rect(7, 43, 136, 10));
    reconnect_->setChecked(current.reconnect);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setGeometry(dlu::rect(38, 60, 50, 14));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setGeometry(dlu::rect(93, 60, 50, 14));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    fillPorts(current.name);
    fillBauds(current.baud);
}

// "COM1".."COM128" first, then the devices the system reports, shown with
// their description, then the network sources opened before; the box is
// editable so any device path or source URL can be typed.
void PortSettingsDialog::fillPorts(const QString& current) {
    portList_->setEditable(true);
    portList_->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 1; n <= kComPorts; ++n) {
        QString name = QStringLiteral("COM%1").arg(n);
        portList_->addItem(name, name);
    }
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString path = info.systemLocation();
        QString shown = info.description().isEmpty() ? path : path + QStringLiteral(" (") + info.description() + u')';
        portList_->addItem(shown, path);
    }
    for (const QString& source : views::rememberedSources()) portList_->addItem(source, source);
    // The edit line always holds a name that can be opened, not the description.
    connect(portList_, &QComboBox::currentIndexChanged, this, &PortSettingsDialog::showNameOfChoice);
    connect(portList_->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { okButton_->setEnabled(!text.trimmed().isEmpty()); });

    int index = portList_->findData(current);
    if (index >= 0) {
        portList_->setCurrentIndex(index);
        showNameOfChoice(index);
    } else if (current.startsWith(u'/') || serial::isNetworkSourceName(current.toStdString())) {
        portList_->setCurrentIndex(-1);
        portList_->setEditText(current);
    } else {
        portList_->setCurrentIndex(0);
    }
}

void PortSettingsDialog::showNameOfChoice(int index) {
    if (index >= 0) portList_->setEditText(portList_->itemData(index).toString());
}

void PortSettingsDialog::fillBauds(unsigned current) {
    for (unsigned rate : kBaudRates) baudList_->addItem(QString::number(rate), rate);
    int index = baudList_->findData(current);
    baudList_->setCurrentIndex(index >= 0 ? index : 0);
}

PortSettings PortSettingsDialog::settings() const {
    PortSettings s;
    s.name = portList_->currentText().trimmed();
    s.baud = baudList_->currentData().toUInt();
    s.reconnect = reconnect_->isChecked();
    return s;
}

}  // namespace console
