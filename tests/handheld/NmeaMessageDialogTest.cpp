#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "NmeaMessageDialog.h"

using handheld::NmeaMessageDialog;

TEST(NmeaMessageDialog, OpensWithTheWindowsChoice) {
    NmeaMessageDialog d{MessageRates{}};
    EXPECT_EQ(d.windowTitle(), "");
    EXPECT_NEAR(d.width(), 245, 4);
    EXPECT_NEAR(d.height(), 306, 4);
    const char* buttons[] = {"GPGGA", "GPGSA", "GPGSV", "GPRMC", "GPGLL", "GPZDA", "GPVTG"};
    for (int row = 0; row < NmeaMessageDialog::kRows; ++row) {
        EXPECT_EQ(d.messageButton(row)->text(), buttons[row]);
        QComboBox* list = d.rateList(row);
        ASSERT_EQ(list->count(), 8) << buttons[row];
        EXPECT_EQ(list->itemText(0), "1");
        EXPECT_EQ(list->itemText(7), "8");
        EXPECT_EQ(list->currentText(), "1");
    }
    EXPECT_EQ(d.summary()->text(), "GGA1 GSA1 GSV1 RMC1 ");
    EXPECT_EQ(d.messageList(), "$PKTVL108,GGA,GSA,GSV,RMC*66");
    EXPECT_EQ(d.messageRates(), "$PKTVL103,GGA,1,GSA,1,GSV,1,RMC,1*6D");
    EXPECT_TRUE(d.okButton()->isEnabled());

    MessageRates stored;
    stored.selection = {3};
    stored.rates[1] = 6;  // GLL, not selected
    NmeaMessageDialog again{stored};
    EXPECT_EQ(again.rateList(4)->currentText(), "6");
    EXPECT_EQ(again.summary()->text(), "GSV1 ");
}

TEST(NmeaMessageDialog, SelectingTwiceChangesNothingAndClearDisablesOk) {
    NmeaMessageDialog d{MessageRates{}};
    QTest::mouseClick(d.messageButton(2), Qt::LeftButton);  // GPGSV, already selected
    EXPECT_EQ(d.summary()->text(), "GGA1 GSA1 GSV1 RMC1 ");
    EXPECT_EQ(d.rates().selection, (std::vector<int>{0, 2, 3, 4}));

    d.rateList(6)->setCurrentIndex(4);  // GPVTG
    QTest::mouseClick(d.clearButton(), Qt::LeftButton);
    EXPECT_EQ(d.summary()->text(), "");
    EXPECT_EQ(d.messageList(), "$PKTVL108*6C");
    EXPECT_EQ(d.messageRates(), "$PKTVL103*67");
    EXPECT_FALSE(d.okButton()->isEnabled());
    for (int row = 0; row < NmeaMessageDialog::kRows; ++row) EXPECT_EQ(d.rateList(row)->currentText(), "1") << row;
    for (int rate : d.rates().rates) EXPECT_EQ(rate, 1);

    QTest::mouseClick(d.messageButton(2), Qt::LeftButton);
    EXPECT_TRUE(d.okButton()->isEnabled());
    EXPECT_EQ(d.messageList(), "$PKTVL108,GSV*02");
    EXPECT_EQ(d.messageRates(), "$PKTVL103,GSV,1*14");
}

TEST(NmeaMessageDialog, SelectionHoldsAllSevenInClickOrder) {
    NmeaMessageDialog d{MessageRates{}};
    QTest::mouseClick(d.clearButton(), Qt::LeftButton);
    for (int row : {6, 5, 4, 3, 2, 1, 0}) QTest::mouseClick(d.messageButton(row), Qt::LeftButton);
    EXPECT_EQ(d.summary()->text(), "VTG1 ZDA1 GLL1 RMC1 GSV1 GSA1 GGA1 ");
    EXPECT_EQ(d.rates().selection, (std::vector<int>{5, 6, 1, 4, 3, 2, 0}));
}
