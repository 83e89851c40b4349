// The window's configuration buttons open their dialogs, which send through
// the window's port and change the window's own line speed.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "MainWindow.h"
#include "PtyPair.h"
#include "TrafficBoxView.h"

using console::MainWindow;
using console::Source;

namespace {

class CommandButtons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        w.selectPort(QString::fromStdString(pty.slavePath()), 9600);
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::port);
    }
    // Clicks `button` and runs `inDialog` on the modal dialog it opens; the
    // dialog is closed afterwards.
    template <typename F>
    QString openDialog(QPushButton* button, F inDialog) {
        QString caption;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            caption = dialog->windowTitle();
            inDialog(dialog);
            dialog->close();
        });
        button->click();
        return caption;
    }
    const console::MainWindowControls& c() { return w.controls(); }

    PtyPair pty;
    MainWindow w;
};

QPushButton* buttonOf(QWidget* dialog, const char* caption) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(caption)) return b;
    return nullptr;
}

}  // namespace

TEST_F(CommandButtons, EachButtonOpensItsDialog) {
    const std::pair<QPushButton*, const char*> table[] = {
        {c().setBaudButton, "Change UART baud rate"},
        {c().setNmeaButton, "NMEA message"},
        {c().datumButton, "Datum"},
        {c().lowPowerButton, "Low Power Mode"},
        {c().pktv101Button, "$PKTVL101"},
        {c().pktv104Button, "$PKTVL104"},
        {c().pktv107Button, "$PKTVL107"},
        {c().pktv110Button, "$PKTVL110"},
        {c().pktv111Button, "$PKTVL111"},
        {c().pktv113Button, "$PKTVL113"},
    };
    for (const auto& [button, caption] : table) EXPECT_EQ(openDialog(button, [](QWidget*) {}), caption) << caption;
    EXPECT_EQ(pty.drain(std::chrono::milliseconds(50)), "");
}

TEST_F(CommandButtons, DatumSendGoesOnTheLineAndIntoTheTrafficBox) {
    openDialog(c().datumButton, [](QWidget* dialog) { buttonOf(dialog, "Send")->click(); });
    const std::string wire = pty.drain(std::chrono::milliseconds(200));
    ASSERT_GT(wire.size(), 4u);
    ASSERT_EQ(wire.substr(0, 12), "\r\n$PKTVL106,");
    ASSERT_EQ(wire.substr(wire.size() - 2), "\r\n");
    // The traffic box shows the sentence as sent, on a line of its own.
    const QString sent = QString::fromStdString(wire.substr(2, wire.size() - 4));
    EXPECT_TRUE(c().trafficBox->text().split(u'\n').contains(sent)) << wire;
}

TEST_F(CommandButtons, SerialSettingsSendMovesTheWindowsPortToTheNewRate) {
    openDialog(c().setBaudButton, [](QWidget* dialog) {
        dialog->findChild<QComboBox*>("Baud")->setCurrentText("57600");
        buttonOf(dialog, "Send")->click();
    });
    EXPECT_EQ(c().portLabel->text(), QString::fromStdString(pty.slavePath() + " 57600"));
    EXPECT_EQ(w.portBaud(), 57600u);
    EXPECT_EQ(w.lineBaudRate(), 57600);
}

TEST_F(CommandButtons, TheWindowKeepsReceivingWhileADialogIsOpen) {
    bool shownMeanwhile = false;
    openDialog(c().setNmeaButton, [&](QWidget*) {
        pty.send("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n");
        shownMeanwhile = QTest::qWaitFor([&] { return c().trafficBox->text().contains("$GPGSA,A,1"); }, 5000);
    });
    EXPECT_TRUE(shownMeanwhile);
}
