#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "PortSettingsDialog.h"

using console::PortSettings;
using console::PortSettingsDialog;

TEST(PortSettingsDialog, ListsComPortsThenBaudRates) {
    PortSettingsDialog dialog(PortSettings{"COM1", 9600});
    EXPECT_EQ(dialog.windowTitle(), "Setup COM Port");
    ASSERT_GE(dialog.portList()->count(), 128);
    EXPECT_EQ(dialog.portList()->itemText(0), "COM1");
    EXPECT_EQ(dialog.portList()->itemText(127), "COM128");
    QStringList bauds;
    for (int i = 0; i < dialog.baudList()->count(); ++i) bauds << dialog.baudList()->itemText(i);
    EXPECT_EQ(bauds,
              QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "76800", "115200", "230400"}));
}

TEST(PortSettingsDialog, PreselectsCurrentValuesOrFirstEntries) {
    struct Case {
        PortSettings current;
        QString name;
        unsigned baud;
    };
    const Case cases[] = {
        {{"COM7", 115200}, "COM7", 115200},
        {{"COM200", 12345}, "COM1", 1200},               // not in the lists: first entries
        {{"/dev/ttyUSB3", 4800}, "/dev/ttyUSB3", 4800},  // a typed path stays as typed
    };
    for (const Case& c : cases) {
        PortSettingsDialog dialog(c.current);
        PortSettings s = dialog.settings();
        EXPECT_EQ(s.name, c.name) << c.current.name.toStdString();
        EXPECT_EQ(s.baud, c.baud) << c.current.name.toStdString();
    }
}

TEST(PortSettingsDialog, ReturnsATypedDevicePathAndRefusesAnEmptyName) {
    PortSettingsDialog dialog(PortSettings{"COM1", 9600});
    QLineEdit* edit = dialog.portList()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "/dev/serial/by-id/usb-gps");
    EXPECT_EQ(dialog.settings().name, "/dev/serial/by-id/usb-gps");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    edit->clear();
    EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST(PortSettingsDialog, ChoosingAListEntryShowsItsName) {
    PortSettingsDialog dialog(PortSettings{"COM1", 9600});
    dialog.portList()->setCurrentIndex(41);
    EXPECT_EQ(dialog.settings().name, "COM42");
}
