#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "CampaignFixture.h"
#include "CampaignWindow.h"
#include "Export.h"
#include "HistoryDatabase.h"
#include "PortHost.h"
#include "SimProcess.h"
#include "TtffProgram.h"

namespace {

using Column = console::CampaignWindow::Column;

const QColor kBar(40, 110, 200);

class FakeHost : public console::CampaignHost {
public:
    bool sendCampaignRestart(const campaign::RestartCommand& command) override {
        sent.push_back(command.sentence);
        return true;
    }
    void setRestartButtonsEnabled(bool enabled) override { restartButtons.push_back(enabled); }
    std::string campaignPortName() const override { return "/dev/ttyUSB0"; }
    std::vector<std::string> sent;
    std::vector<bool> restartButtons;
};

int pixelsOf(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

class CampaignWindowFixture : public ::testing::Test {
protected:
    template <typename T>
    T* child(const char* name) {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void configure(int mode, int runs, int timeoutS, int pauseS) {
        child<QComboBox>("mode")->setCurrentIndex(mode);
        child<QSpinBox>("runs")->setValue(runs);
        child<QSpinBox>("timeout")->setValue(timeoutS);
        child<QSpinBox>("pause")->setValue(pauseS);
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    void at(std::int64_t t, const std::string& sentence) {
        now = t;
        window.receive(nmea::withChecksum(sentence) + "\r\n");
    }
    void tickAt(std::int64_t t) {
        now = t;
        window.onTick();
    }
    QString cell(int row, Column column) {
        const QTableWidgetItem* item = child<QTableWidget>("runs table")->item(row, static_cast<int>(column));
        return item ? item->text() : QStringLiteral("<none>");
    }

    std::int64_t now = 0;
    FakeHost host;
    console::CampaignWindow window{host, nullptr, [this] { return now; }};
};

constexpr int kHot = 0;

// vantel-ttff's settings from a command line with the required options.
campaign::TtffParse parseProgram(const char* option, const std::string& value, campaign::TtffOptions& o) {
    std::vector<const char*> args = {"vantel-ttff", "--port", "P", "--mode", "cold", "--runs", "5"};
    if (option) args.insert(args.end(), {option, value.c_str()});
    return campaign::parseTtffOptions(static_cast<int>(args.size()), args.data(), o);
}

bool programAccepts(const char* option, int value) {
    campaign::TtffOptions o;
    return parseProgram(option, std::to_string(value), o).kind == campaign::TtffParse::run;
}

}  // namespace

TEST_F(CampaignWindowFixture, ControlsOfferWhatTheProgramAcceptsFromItsDefaults) {
    const std::pair<const char*, const char*> controls[] = {
        {"runs", "--runs"}, {"timeout", "--timeout"}, {"pause", "--pause"}, {"hold", "--hold"}, {"flags", "--mode"}};
    for (const auto& [name, option] : controls) {
        SCOPED_TRACE(name);
        const QSpinBox* box = child<QSpinBox>(name);
        EXPECT_TRUE(programAccepts(option, box->minimum()));
        EXPECT_FALSE(programAccepts(option, box->minimum() - 1));
        EXPECT_TRUE(programAccepts(option, box->maximum()));
        EXPECT_FALSE(programAccepts(option, box->maximum() + 1));
    }
    campaign::TtffOptions program;
    ASSERT_EQ(parseProgram(nullptr, {}, program).kind, campaign::TtffParse::run);
    const campaign::CampaignSettings shown = window.settingsFromControls();
    EXPECT_EQ(shown.timeoutSeconds, program.settings.timeoutSeconds);
    EXPECT_EQ(shown.pauseSeconds, program.settings.pauseSeconds);
    EXPECT_EQ(shown.criterion, program.settings.criterion);
    EXPECT_EQ(shown.hold, program.settings.hold);
}

TEST_F(CampaignWindowFixture, FinishedCampaignFillsTableStatisticsHistogramAndExports) {
    configure(kHot, 2, 120, 0);
    click("start");
    EXPECT_EQ(host.sent, std::vector<std::string>{"$PKTVL111,HOT"});
    EXPECT_EQ(host.restartButtons, std::vector<bool>{false});
    EXPECT_FALSE(child<QPushButton>("start")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("stop")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>("runs")->isEnabled());

    at(1000, kVersionReply);
    at(2000, gsa(3));
    at(2100, kGsv);
    tickAt(2100);
    EXPECT_EQ(host.sent.size(), 2u);
    at(3100, kVersionReply);
    at(4600, gsa(2));
    at(4700, kGsv);

    EXPECT_EQ(child<QTableWidget>("runs table")->rowCount(), 2);
    EXPECT_EQ(cell(0, Column::outcome), "fix");
    EXPECT_EQ(cell(0, Column::ttff), "2.000");
    EXPECT_EQ(cell(0, Column::ttffFromVersion), "1.000");
    EXPECT_EQ(cell(0, Column::fix), "3D");
    EXPECT_EQ(cell(0, Column::satellitesUsed), "3");
    EXPECT_EQ(cell(0, Column::bestSnr), "46");
    EXPECT_EQ(cell(1, Column::ttff), "2.500");
    EXPECT_EQ(cell(1, Column::fix), "2D");
    EXPECT_EQ(child<QProgressBar>("progress")->value(), 2);
    EXPECT_EQ(child<QLabel>("status")->text(), "Finished: 2 runs");
    EXPECT_EQ(child<QLabel>("counts")->text(), "Runs 2   Fixes 2   Time-outs 0   Device lost 0");
    EXPECT_TRUE(child<QLabel>("statistics")->text().contains("2.250")) << "the mean";
    EXPECT_EQ(host.restartButtons, (std::vector<bool>{false, true}));
    EXPECT_TRUE(child<QPushButton>("start")->isEnabled());
    EXPECT_GT(pixelsOf(window.histogramPicture(), kBar), 0);

    const std::string dir = makeTempDir();
    ASSERT_TRUE(window.exportRuns(campaign::ExportFormat::csv, QString::fromStdString(dir + "/runs.csv")));
    ASSERT_TRUE(window.exportRuns(campaign::ExportFormat::json, QString::fromStdString(dir + "/runs.json")));
    EXPECT_EQ(readFile(dir + "/runs.csv"),
              "run,mode,outcome,ttff_s,ttff_from_version_s,fix,satellites_used,best_snr\r\n"
              "1,hot,fix,2.000,1.000,3D,3,46\r\n"
              "2,hot,fix,2.500,1.500,2D,3,46\r\n");
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(dir + "/runs.json")));
    EXPECT_EQ(doc.object()["runs"].toArray().size(), 2);
}

// Five hot runs of firmware 1.2 at 2.0 s against an older 1.1 at 1.0 s on the
// same port, and another receiver's runs that are not this one's history.
TEST_F(CampaignWindowFixture, SavedCampaignJoinsTheHistoryTabsComparisonForItsReceiver) {
    const std::string path = makeTempDir() + "/history.db";
    {
        std::string error;
        auto db = campaign::HistoryDatabase::open(path, error);
        ASSERT_TRUE(db) << error;
        std::vector<campaign::RunRecord> older(5), other(5);
        for (int i = 0; i < 5; ++i) {
            older[i] = {i + 1, {}, campaign::Outcome::fixed, 1000 + i, 500, campaign::FixKind::fix3d, 3, 46};
            other[i] = {i + 1, {}, campaign::Outcome::fixed, 9000, 500, campaign::FixKind::fix3d, 3, 46};
            older[i].mode.kind = other[i].mode.kind = campaign::StartMode::Kind::hot;
        }
        ASSERT_TRUE(db->saveCampaign({"2026-01-01T00:00:00Z", "bench", "mode=hot"},
                                     {"/dev/ttyUSB0", "/dev/ttyUSB0", "1.1"}, older));
        ASSERT_TRUE(db->saveCampaign({"2026-01-01T00:00:00Z", "bench", "mode=hot"},
                                     {"/dev/ttyUSB7", "/dev/ttyUSB7", "9.9"}, other));
    }
    EXPECT_FALSE(child<QPushButton>("saveHistory")->isEnabled()) << "no campaign yet";
    configure(kHot, 5, 120, 0);
    click("start");
    for (int run = 0; run < 5; ++run) {
        const std::int64_t t0 = now;
        at(t0 + 500, kVersionReply);
        at(t0 + 2000 + run, gsa(3));
        at(t0 + 2050 + run, kGsv);
        tickAt(now);
    }
    ASSERT_FALSE(window.running());
    ASSERT_EQ(child<QLabel>("status")->text(), "Finished: 5 runs");
    EXPECT_TRUE(child<QPushButton>("saveHistory")->isEnabled());
    ASSERT_TRUE(window.saveToHistory(QString::fromStdString(path)));
    EXPECT_FALSE(child<QPushButton>("saveHistory")->isEnabled()) << "saved once";

    const QString text = window.historyText();
    EXPECT_TRUE(text.startsWith("10 runs\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("1.1                  hot            5      5   100.0 %    1.002")) << text.toStdString();
    EXPECT_TRUE(text.contains("1.2                  hot            5      5   100.0 %    2.002")) << text.toStdString();
    EXPECT_TRUE(text.contains("hot: 1.2 against 1.1: median +1.000 s")) << text.toStdString();
    EXPECT_TRUE(text.contains("significantly slower")) << text.toStdString();
    EXPECT_FALSE(text.contains("9.9")) << "another receiver's runs";
    EXPECT_TRUE(child<QLabel>("historySource")->text().endsWith("receiver on /dev/ttyUSB0"));
}

TEST_F(CampaignWindowFixture, TimeOutComesFromTheTimerHandler) {
    configure(kHot, 1, 1, 0);
    click("start");
    tickAt(999);
    EXPECT_TRUE(window.running());
    tickAt(1000);
    EXPECT_FALSE(window.running());
    EXPECT_EQ(cell(0, Column::outcome), "time-out");
    EXPECT_EQ(cell(0, Column::ttff), "");
    EXPECT_EQ(pixelsOf(window.histogramPicture(), kBar), 0);
}

TEST_F(CampaignWindowFixture, PortClosingMidRunIsADeviceLoss) {
    configure(kHot, 5, 120, 0);
    click("start");
    at(1000, kVersionReply);
    window.setPortOpen(false);
    EXPECT_FALSE(window.running());
    EXPECT_EQ(cell(0, Column::outcome), "device lost");
    EXPECT_EQ(child<QLabel>("status")->text(), "The device went away after 1 runs");
    EXPECT_EQ(host.restartButtons, (std::vector<bool>{false, true}));
    EXPECT_FALSE(child<QPushButton>("start")->isEnabled()) << "no port to run on";
    window.setPortOpen(true);
    EXPECT_TRUE(child<QPushButton>("start")->isEnabled());
}

TEST_F(CampaignWindowFixture, StopEndsTheCampaignAndFreesTheRestartButtons) {
    configure(kHot, 5, 120, 0);
    click("start");
    at(1000, kVersionReply);
    click("stop");
    EXPECT_FALSE(window.running());
    EXPECT_EQ(child<QTableWidget>("runs table")->rowCount(), 0);
    EXPECT_EQ(host.restartButtons, (std::vector<bool>{false, true}));
    tickAt(500000);
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_FALSE(child<QPushButton>("exportCsv")->isEnabled()) << "nothing to export";
}

TEST(CampaignWindowOnSim, TwoHotRunsFromTheWindow) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-hot", "1", "--restart-pause", "0.5"}));
    PortHost host;
    ASSERT_TRUE(host.open(sim.slavePath()));
    console::CampaignWindow window(host);
    host.attach(&window);
    window.findChild<QComboBox*>("mode")->setCurrentIndex(kHot);
    window.findChild<QSpinBox*>("runs")->setValue(2);
    window.findChild<QSpinBox*>("pause")->setValue(0);
    window.startCampaign();
    EXPECT_FALSE(host.restartButtonsEnabled);
    QElapsedTimer waited;
    waited.start();
    while (window.running() && waited.elapsed() < 20000) QTest::qWait(20);

    ASSERT_FALSE(window.running());
    ASSERT_EQ(window.campaign()->runs().size(), 2u);
    for (const auto& run : window.campaign()->runs()) EXPECT_EQ(run.outcome, campaign::Outcome::fixed);
    EXPECT_TRUE(host.restartButtonsEnabled);
}
