#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CorrectionDialog.h"
#include "DataMessageDialog.h"
#include "DatumDialog.h"
#include "EcefAidingDialog.h"
#include "FakeHost.h"
#include "LowPowerDialog.h"
#include "MessageRateDialog.h"
#include "NavigationParametersDialog.h"
#include "PositionAidingDialog.h"
#include "ResetOptionsDialog.h"
#include "SerialSettingsDialog.h"

namespace {

template <typename T>
T* child(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget) throw std::runtime_error(std::string("no control ") + name);
    return widget;
}

void click(QWidget& dialog, const char* button) {
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

std::string preview(const CommandDialog& dialog) {
    return dialog.previewText().toStdString();
}

using Factory = std::function<std::unique_ptr<CommandDialog>(CommandHost&)>;

template <typename D>
Factory make() {
    return [](CommandHost& host) { return std::make_unique<D>(host); };
}

struct OpeningCase {
    const char* name;
    std::function<void(CommandSettings&)> stored;
    Factory open;
    const char* preview;
};

TEST(CommandDialogs, OpeningShowsTheStoredValues) {
    const OpeningCase cases[] = {
        {"serial", [](auto& s) { s.serial.baud = 6; }, make<SerialSettingsDialog>(), "$PKTVL100,0,57600,0*7C<CR><LF>"},
        {"message rates",
         [](auto& s) {
             s.messageRates = {{4, 0}, {10, 1, 1, 1, 1, 1, 1}};
         },
         make<MessageRateDialog>(), "$PKTVL108,RMC,GGA*71<CR><LF>\n$PKTVL103,RMC,1,GGA,10*4A<CR><LF>"},
        {"datum", [](auto& s) { s.datum.row = 0; }, make<DatumDialog>(), "$PKTVL106,0,0*62<CR><LF>"},
        {"user datum opens with empty boxes", [](auto& s) { s.datum.row = 219; }, make<DatumDialog>(),
         "$PKTVL106,0,500,,,,,*4B<CR><LF>"},
        {"navigation", [](auto& s) { s.navigation.maxDop = ""; }, make<NavigationParametersDialog>(),
         "$PKTVL110,0,0,1,20,2,,3,0,4,10000,5,0,6,0,7,0*66<CR><LF>"},
        {"reset options",
         [](auto& s) {
             s.resetOptions = {6, 3, true};
         },
         make<ResetOptionsDialog>(), "$PKTVL111,6*7E<CR><LF>"},
        {"ECEF aiding", [](auto& s) { s.ecefAiding.reset = 4; }, make<EcefAidingDialog>(),
         "$PKTVL101,0,0,0,0,0,0,12,8,*72<CR><LF>"},
        {"position aiding", [](auto& s) { s.positionAiding.channel = 8; }, make<PositionAidingDialog>(),
         "$PKTVL104,25,00.0000,N,121,00.0000,E,0,0,0,0,16,*59<CR><LF>"},
        {"low power",
         [](auto& s) {
             s.lowPower = {1, 3};
         },
         make<LowPowerDialog>(), "$PKTVL112,1,3*65<CR><LF>"},
        {"correction", [](auto& s) { s.correction.fix = 1; }, make<CorrectionDialog>(), "$PKTVL113,1,0*67<CR><LF>"},
        {"data message",
         [](auto& s) {
             s.dataMessage = {5, 3};
         },
         make<DataMessageDialog>(), "$PKTVL107,ALL,3*11<CR><LF>"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        c.stored(host.settings);
        auto dialog = c.open(host);
        EXPECT_EQ(preview(*dialog), c.preview) << c.name;
        EXPECT_TRUE(host.sent.empty()) << c.name;
    }
}

struct ChangeCase {
    const char* name;
    Factory open;
    std::function<void(QWidget&)> change;
    std::function<void(CommandSettings&)> expectStored;
};

TEST(CommandDialogs, CloseStoresNothingAndSendStoresWhatWasSent) {
    const ChangeCase cases[] = {
        {"navigation", make<NavigationParametersDialog>(),
         [](QWidget& d) {
             child<QLineEdit>(d, "Max DOP")->setText("12");
             child<QComboBox>(d, "Altitude Mode")->setCurrentIndex(2);
         },
         [](auto& s) { s.navigation.maxDop = "12", s.navigation.altitudeMode = 2; }},
        {"reset options", make<ResetOptionsDialog>(),
         [](QWidget& d) {
             child<QComboBox>(d, "Start Mode")->setCurrentIndex(3);
             child<QCheckBox>(d, "Binary Format")->click();
             child<QCheckBox>(d, "Invalidate time")->click();
         },
         [](auto& s) {
             s.resetOptions = {0x20, 3, true};
         }},
        {"low power", make<LowPowerDialog>(),
         [](QWidget& d) {
             child<QComboBox>(d, "Operating Mode")->setCurrentIndex(1);
             child<QComboBox>(d, "OFF Period")->setCurrentIndex(7);
         },
         [](auto& s) {
             s.lowPower = {1, 7};
         }},
        {"message rates, unselected rate kept", make<MessageRateDialog>(),
         [](QWidget& d) {
             click(d, "Reset Msg");
             click(d, "GSV");
             child<QComboBox>(d, "Rate ZDA")->setCurrentIndex(4);
         },
         [](auto& s) {
             s.messageRates = {{3}, {1, 1, 1, 1, 1, 1, 5}};
         }},
        {"datum", make<DatumDialog>(), [](QWidget& d) { child<QComboBox>(d, "Datum")->setCurrentIndex(7); },
         [](auto& s) { s.datum.row = 7; }},
    };
    for (const auto& c : cases) {
        FakeHost host;
        {
            auto dialog = c.open(host);
            dialog->show();
            c.change(*dialog);
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible()) << c.name;
        }
        EXPECT_EQ(host.settings, CommandSettings{}) << c.name;
        EXPECT_TRUE(host.sent.empty()) << c.name;

        auto dialog = c.open(host);
        dialog->show();
        c.change(*dialog);
        click(*dialog, "Send");
        CommandSettings expected;
        c.expectStored(expected);
        EXPECT_EQ(host.settings, expected) << c.name;
        EXPECT_FALSE(host.sent.empty()) << c.name;
        dialog->reject();
        EXPECT_EQ(host.settings, expected) << c.name;
    }
}

TEST(CommandDialogs, SendTwiceSendsTwiceFramedOnTheLine) {
    FakeHost host;
    CorrectionDialog dialog(host);
    dialog.show();
    click(dialog, "Send");
    click(dialog, "Send");
    EXPECT_EQ(host.pty.receive(34), "\r\n$PKTVL113,0,0*66\r\n\r\n$PKTVL113,0,0*66\r\n");
    EXPECT_TRUE(dialog.isVisible());
}

TEST(CommandDialogs, PastedLineBreakNeverReachesTheLine) {
    FakeHost host;
    NavigationParametersDialog dialog(host);
    dialog.show();
    auto* maxDop = child<QLineEdit>(dialog, "Max DOP");
    maxDop->clear();
    QApplication::clipboard()->setText("4\r\n0");
    maxDop->paste();
    maxDop->setText(maxDop->text() + "\n");  // in case the platform clipboard dropped it
    EXPECT_EQ(preview(dialog), "$PKTVL110,0,0,1,20,2,40,3,0,4,10000,5,0,6,0,7,0*62<CR><LF>");
    click(dialog, "Send");
    EXPECT_EQ(host.pty.drain(), "\r\n$PKTVL110,0,0,1,20,2,40,3,0,4,10000,5,0,6,0,7,0*62\r\n");
}

TEST(MessageRateDialogTest, SelectionFollowsClicksIgnoresRepeatsAndHoldsSeven) {
    FakeHost host;
    MessageRateDialog dialog(host);
    dialog.show();
    EXPECT_EQ(child<QLabel>(dialog, "summary")->text(), "GGA-1 GSA-1 GSV-1 RMC-1 ");
    click(dialog, "Reset Msg");
    EXPECT_EQ(preview(dialog), "$PKTVL108*6C<CR><LF>\n$PKTVL103*67<CR><LF>");
    for (const char* m : {"RMC", "GGA", "RMC", "ZDA", "GLL", "VTG", "GSV", "GSA", "GGA"}) click(dialog, m);
    EXPECT_EQ(preview(dialog),
              "$PKTVL108,RMC,GGA,ZDA,GLL,VTG,GSV,GSA*17<CR><LF>\n"
              "$PKTVL103,RMC,1,GGA,1,ZDA,1,GLL,1,VTG,1,GSV,1,GSA,1*01<CR><LF>");
    child<QComboBox>(dialog, "Rate GGA")->setCurrentIndex(9);
    EXPECT_EQ(child<QLabel>(dialog, "summary")->text(), "RMC-1 GGA-10 ZDA-1 GLL-1 VTG-1 GSV-1 GSA-1 ");
    click(dialog, "Reset Rate");
    EXPECT_EQ(child<QComboBox>(dialog, "Rate GGA")->currentText(), "1");
    click(dialog, "Send");
    EXPECT_EQ(host.sent, (std::vector<std::string>{"$PKTVL108,RMC,GGA,ZDA,GLL,VTG,GSV,GSA*17",
                                                   "$PKTVL103,RMC,1,GGA,1,ZDA,1,GLL,1,VTG,1,GSV,1,GSA,1*01"}));
}

TEST(DatumDialogTest, SendWritesTheLineAndExactlyOneTrafficBoxLine) {
    FakeHost host;
    host.settings.datum.row = 0;
    DatumDialog dialog(host);
    dialog.show();
    click(dialog, "Send");
    EXPECT_EQ(host.traffic, (std::vector<std::string>{"$PKTVL106,0,0*62\r\n"}));
    EXPECT_EQ(host.pty.drain(), "\r\n$PKTVL106,0,0*62\r\n");
}

TEST(DatumDialogTest, UserDatumStartsFromTheDatumShownBefore) {
    FakeHost host;
    host.settings.datum.row = 0;
    DatumDialog dialog(host);
    dialog.show();
    auto* list = child<QComboBox>(dialog, "Datum");
    auto* mode = child<QComboBox>(dialog, "Correction Mode");
    auto* dz = child<QLineEdit>(dialog, "Dz");
    EXPECT_FALSE(dz->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "Majora")->text(), "8249145");

    list->setCurrentIndex(219);
    EXPECT_TRUE(dz->isEnabled());
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_EQ(preview(dialog), "$PKTVL106,0,500,-118,-14,218,3465000,8249145*4E<CR><LF>");
    mode->setCurrentIndex(1);
    EXPECT_EQ(preview(dialog), "$PKTVL106,1,500,-118,-14,218,3465000,8249145*4F<CR><LF>");
    QTest::keyClicks(child<QLineEdit>(dialog, "Majora"), "x");
    EXPECT_EQ(preview(dialog), "$PKTVL106,1,500,-118,-14,218,3465000,8249145x*37<CR><LF>");

    list->setCurrentIndex(7);  // a predefined datum forgets the user's mode 1
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_FALSE(mode->isEnabled());
    list->setCurrentIndex(216);
    EXPECT_EQ(mode->currentText(), "1");
    EXPECT_EQ(preview(dialog), "$PKTVL106,1,216*66<CR><LF>");
}

TEST(ResetOptionsDialogTest, OptionBoxesKeepTheirStatesWhileDisabled) {
    FakeHost host;
    ResetOptionsDialog dialog(host);
    dialog.show();
    auto* binary = child<QCheckBox>(dialog, "Binary Format");
    auto* almanac = child<QCheckBox>(dialog, "Clear almanac data");
    EXPECT_FALSE(almanac->isEnabled());
    binary->click();
    almanac->click();
    child<QCheckBox>(dialog, "Clear Ephemeris data")->click();
    EXPECT_EQ(preview(dialog), "$PKTVL111,6*7E<CR><LF>");
    EXPECT_FALSE(child<QComboBox>(dialog, "Start Mode")->isEnabled());
    binary->click();
    EXPECT_EQ(preview(dialog), "$PKTVL111,FACTORY*1C<CR><LF>");
    EXPECT_FALSE(almanac->isEnabled());
    binary->click();
    EXPECT_EQ(preview(dialog), "$PKTVL111,6*7E<CR><LF>");
}

TEST(LowPowerDialogTest, OffPeriodCountsOnlyInLdcm1) {
    FakeHost host;
    LowPowerDialog dialog(host);
    auto* off = child<QComboBox>(dialog, "OFF Period");
    EXPECT_FALSE(off->isEnabled());
    EXPECT_EQ(off->currentText(), "1");
    EXPECT_EQ(preview(dialog), "$PKTVL112,0,0*67<CR><LF>");
    child<QComboBox>(dialog, "Operating Mode")->setCurrentIndex(1);
    EXPECT_TRUE(off->isEnabled());
    EXPECT_EQ(preview(dialog), "$PKTVL112,1,1*67<CR><LF>");
}

// Send hands the sentence and the new rate to the window and leaves the
// sending, the pause and the port to it.
TEST(SerialSettingsDialogTest, SendStoresAndHandsTheSentenceAndRateToTheWindow) {
    FakeHost host;
    SerialSettingsDialog dialog(host);
    dialog.show();
    child<QComboBox>(dialog, "Protocal")->setCurrentIndex(1);
    child<QComboBox>(dialog, "Baud")->setCurrentIndex(6);

    std::vector<std::pair<std::string, unsigned>> requests;
    bool sendEnabledMeanwhile = true;
    QObject::connect(&dialog, &SerialSettingsDialog::sendRequested, [&](const std::string& sentence, unsigned baud) {
        requests.emplace_back(sentence, baud);
        sendEnabledMeanwhile = child<QPushButton>(dialog, "Send")->isEnabled();
    });
    click(dialog, "Send");

    EXPECT_EQ(requests, (std::vector<std::pair<std::string, unsigned>>{{"$PKTVL100,1,57600,0*7D", 57600}}));
    EXPECT_EQ(host.settings.serial, (SerialSettings{1, 6, 0}));
    EXPECT_FALSE(sendEnabledMeanwhile);
    EXPECT_TRUE(child<QPushButton>(dialog, "Send")->isEnabled());
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.switches.empty());
    EXPECT_EQ(host.pty.drain(std::chrono::milliseconds(50)), "");
    EXPECT_TRUE(dialog.isVisible());
}

// The host plays the window's part of the Send, as console's MainWindow does.
void playTheWindow(SerialSettingsDialog& dialog, FakeHost& host) {
    QObject::connect(&dialog, &SerialSettingsDialog::sendRequested,
                     [&host](const std::string& sentence, unsigned baud) { host.changeReceiverBaud(sentence, baud); });
}

// The pause lets the receiver switch; meanwhile the window keeps reading.
TEST(SerialSettingsDialogTest, SwitchesThePortAboutASecondAfterSendWhileDataKeepsFlowing) {
    FakeHost host;
    SerialSettingsDialog dialog(host);
    playTheWindow(dialog, host);
    dialog.show();
    child<QComboBox>(dialog, "Baud")->setCurrentIndex(6);

    std::string arrived;
    QSocketNotifier reader(host.fd, QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(host.fd, buf, sizeof buf);
        if (n > 0) arrived.append(buf, static_cast<size_t>(n));
    });
    size_t switchesDuringPause = 99;
    bool sendEnabledDuringPause = true;
    QTimer::singleShot(300, [&] {
        switchesDuringPause = host.switches.size();
        sendEnabledDuringPause = child<QPushButton>(dialog, "Send")->isEnabled();
        host.pty.send("$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n");
    });

    QElapsedTimer clock;
    clock.start();
    click(dialog, "Send");
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(host.pty.drain(), "\r\n$PKTVL100,0,57600,0*7C\r\n");
    EXPECT_EQ(switchesDuringPause, 0u);
    EXPECT_FALSE(sendEnabledDuringPause);
    EXPECT_EQ(arrived, "$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n");
    EXPECT_GE(elapsed, 800);
    EXPECT_LT(elapsed, 10000);
    EXPECT_EQ(host.switches, (std::vector<unsigned>{57600}));
    EXPECT_EQ(host.portSpeed(), B57600);
    EXPECT_EQ(host.settings.serial.baud, 6);
    EXPECT_TRUE(child<QPushButton>(dialog, "Send")->isEnabled());
}

TEST(SerialSettingsDialogTest, ClosingDuringThePauseStillFinishesTheSwitch) {
    FakeHost host;
    SerialSettingsDialog dialog(host);
    playTheWindow(dialog, host);
    QTimer::singleShot(0, [&] { child<QPushButton>(dialog, "Send")->click(); });
    QTimer::singleShot(300, [&] { dialog.reject(); });
    dialog.exec();
    EXPECT_EQ(host.switches, (std::vector<unsigned>{9600}));
}

TEST(SerialSettingsDialogTest, DestroyingTheDialogDuringThePauseIsSafe) {
    FakeHost host;
    QPointer<SerialSettingsDialog> dialog = new SerialSettingsDialog(host);
    playTheWindow(*dialog, host);
    dialog->show();
    QTimer::singleShot(300, [&] { delete dialog.data(); });
    child<QPushButton>(*dialog, "Send")->click();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(host.switches, (std::vector<unsigned>{9600}));
}

}  // namespace
