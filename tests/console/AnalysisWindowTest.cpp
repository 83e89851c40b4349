// The Analysis window fed by the main window's receive object during a
// replay of the shipped sample: it opens only with a source, collects every
// epoch, draws the three views, exports, and remembers a typed reference.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "AnalysisWindow.h"
#include "MainWindow.h"

namespace {

const QString kSample = QStringLiteral(VANTEL_SOURCE_DIR "/samples/cold-start.txt");
constexpr int kSampleEpochs = 120;

class AnalysisWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // QSettings of this test land in a private folder.
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
    }
    // The sample replayed to its end, with the window open from the start.
    console::AnalysisWindow* replayedSample(console::MainWindow& w) {
        w.selectReplayFile(kSample);
        w.openClose();
        w.showAnalysisWindow();
        console::AnalysisWindow* a = w.analysisWindow();
        for (int i = 0; i < kSampleEpochs + 5 && w.openSource() == console::Source::replay; ++i) w.onReplayTick();
        return a;
    }
    QTemporaryDir config_;
};

TEST_F(AnalysisWindowTest, OpensOnlyWhileASourceIsOpen) {
    console::MainWindow w;
    EXPECT_FALSE(w.analysisAction()->isEnabled());
    w.showAnalysisWindow();
    EXPECT_EQ(w.analysisWindow(), nullptr);
    w.selectReplayFile(kSample);
    w.openClose();
    EXPECT_TRUE(w.analysisAction()->isEnabled());
    EXPECT_EQ(w.analysisAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    w.analysisAction()->trigger();
    ASSERT_NE(w.analysisWindow(), nullptr);
    EXPECT_TRUE(w.analysisWindow()->isVisible());
}

TEST_F(AnalysisWindowTest, AReplayFillsEveryView) {
    console::MainWindow w;
    console::AnalysisWindow* a = replayedSample(w);
    ASSERT_NE(a, nullptr);
    // All but the epoch still open when the file ended.
    EXPECT_EQ(a->history().epochs().size(), static_cast<std::size_t>(kSampleEpochs - 1));
    a->refresh();
    EXPECT_EQ(a->signalChart().lineCount(), static_cast<int>(a->history().satellites().size()));
    EXPECT_EQ(a->satelliteTable().rowCount(), a->signalChart().lineCount());
    EXPECT_EQ(a->satelliteTable().item(0, 0)->text(), QStringLiteral("G01"));
    a->pickSatelliteRow(2);
    a->refresh();
    EXPECT_EQ(a->satelliteTable().selectionModel()->selectedRows().size(), 1);
    a->showTab(console::AnalysisWindow::Tab::accuracy);
    EXPECT_EQ(a->accuracyChart().pointsDrawn(), 85);
    EXPECT_TRUE(a->figuresText().contains(QStringLiteral("Fixes: 85"))) << a->figuresText().toStdString();
    a->showTab(console::AnalysisWindow::Tab::timeline);
    // The sample starts cold: its first line, the receiver's version reply,
    // opens the measurement; the fix came 35 s later.
    EXPECT_EQ(a->timelineChart().restartsText().toStdString(), "Restarts: 2.0 min ago: TTFF 35 s");
    a->reset();
    EXPECT_TRUE(a->history().epochs().empty());
}

// A seek replays the epochs before its target silently to rebuild the
// read-outs; the history takes the target on, not those.
TEST_F(AnalysisWindowTest, ASeekAddsNoneOfItsWarmUpEpochs) {
    console::MainWindow w;
    w.selectReplayFile(kSample);
    w.openClose();
    w.pauseReplay(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.replayIndex().finished(); }, 10000));
    w.onIndexTick();
    w.showAnalysisWindow();
    while (w.replayEpoch() < 40 && w.openSource() == console::Source::replay) w.onReplayTick();
    const std::size_t before = w.analysisWindow()->history().epochs().size();
    w.seekReplay(100);
    ASSERT_EQ(w.replayEpoch(), 100u);
    // The one completed when the target began, at most.
    EXPECT_LE(w.analysisWindow()->history().epochs().size(), before + 1);
}

TEST_F(AnalysisWindowTest, ExportsWriteTheFilesAndReportFailure) {
    console::MainWindow w;
    console::AnalysisWindow* a = replayedSample(w);
    QTemporaryDir dir;
    QString error;
    using E = console::AnalysisWindow::Export;
    for (const auto& [kind, name, opening] :
         {std::tuple{E::gpx, "t.gpx", "<?xml"}, std::tuple{E::kml, "t.kml", "<?xml"},
          std::tuple{E::csv, "t.csv", "statistic,value"}, std::tuple{E::json, "t.json", "{\"reference\""}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(a->exportTo(kind, path, error)) << name << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith(opening)) << name;
    }
    EXPECT_FALSE(a->exportTo(E::gpx, QStringLiteral("/nonexistent/folder/t.gpx"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AnalysisWindowTest, ATypedReferenceIsUsedAndRemembered) {
    {
        console::AnalysisWindow a;
        a.setReference(QStringLiteral("48.1374"), QStringLiteral("north"), QStringLiteral("519"), true);
        EXPECT_FALSE(a.reference());
        a.setReference(QStringLiteral("48.1374"), QStringLiteral("11.5755"), QStringLiteral("519"), true);
        ASSERT_TRUE(a.reference());
        EXPECT_DOUBLE_EQ(a.reference()->longitude, 11.5755);
    }
    console::AnalysisWindow again;
    ASSERT_TRUE(again.reference());
    EXPECT_DOUBLE_EQ(again.reference()->height, 519.0);
    again.setReference(QStringLiteral("48.1374"), QStringLiteral("11.5755"), QStringLiteral("519"), false);
    EXPECT_FALSE(again.reference());
}

}  // namespace
