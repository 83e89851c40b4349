#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace console {

struct PortSettings {
    QString name;
    unsigned baud = 9600;
    bool reconnect = false;  // a lost network source is connected again, with growing pauses
};

// "Setup COM Port": the dialog never touches a port; it returns the chosen
// name and rate for the window to apply.
class PortSettingsDialog : public QDialog {
    Q_OBJECT
public:
    PortSettingsDialog(const PortSettings& current, QWidget* parent = nullptr);

    PortSettings settings() const;

    QComboBox* portList() const { return portList_; }
    QComboBox* baudList() const { return baudList_; }
    QPushButton* okButton() const { return okButton_; }
    QCheckBox* reconnectBox() const { return reconnect_; }

private:
    void fillPorts(const QString& current);
    void fillBauds(unsigned current);
    void showNameOfChoice(int index);

    QComboBox* portList_;
    QComboBox* baudList_;
    QCheckBox* reconnect_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace console
