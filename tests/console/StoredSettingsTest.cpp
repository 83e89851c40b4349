// What the desktop tool keeps between runs, and how it treats a settings
// file it cannot trust. Each test starts with no settings (test main).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <cstdio>

#include "MainWindow.h"
#include "PortOpener.h"
#include "ProgramSettings.h"
#include "PtyPair.h"

using console::MainWindow;
using console::Source;

namespace {

QString settingsFile() {
    return views::ProgramSettings(QStringLiteral("vantel")).fileName();
}

void writeSettings(const QByteArray& text) {
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile f(settingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// What the program writes on stderr while `action` runs.
template <typename Action>
std::string stderrOf(Action action) {
    std::fflush(stderr);
    const int saved = dup(2);
    char path[] = "/tmp/vantel-stderr-XXXXXX";
    const int capture = mkstemp(path);
    dup2(capture, 2);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    QFile f(QString::fromLatin1(path));
    f.open(QIODevice::ReadOnly);
    const std::string text = f.readAll().toStdString();
    close(capture);
    unlink(path);
    return text;
}

QString portShown(MainWindow& w) {
    return w.controls().portLabel->text();
}

}  // namespace

TEST(StoredSettings, FirstStartShowsTheStartValues) {
    MainWindow w;
    EXPECT_EQ(w.portName(), "COM1");
    EXPECT_EQ(w.portBaud(), 9600u);
    EXPECT_EQ(portShown(w), "COM1 9600");
}

TEST(StoredSettings, ThePortThatOpenedComesBackAndTheCommandLineStillWins) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString path = QString::fromStdString(pty.slavePath());
    {
        MainWindow w;
        w.selectPort(path, 4800);
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::port);
        w.openClose();
        // Chosen but never opened: not kept.
        w.selectPort(QStringLiteral("/dev/vantel-no-such-port"), 19200);
    }
    MainWindow next;
    EXPECT_EQ(next.portName(), path);
    EXPECT_EQ(next.portBaud(), 4800u);
    // What the program does with --port and --baud after building the window.
    next.selectPort(QStringLiteral("/dev/ttyUSB0"), 115200);
    EXPECT_EQ(portShown(next), "/dev/ttyUSB0 115200");
}

TEST(StoredSettings, DamagedValuesAreIgnoredWithANote) {
    writeSettings("[port]\nname=\nbaud=banana\n[window]\nsize=@Size(12\nposition=@Point(x y)\n\xff\xfe\x00 [[[\n");
    std::unique_ptr<MainWindow> w;
    const std::string note = stderrOf([&] { w = std::make_unique<MainWindow>(); });
    EXPECT_EQ(w->portName(), "COM1");
    EXPECT_EQ(w->portBaud(), 9600u);
    EXPECT_EQ(w->size(), console::mainWindowSize());
    EXPECT_NE(note.find("ignoring the setting port/baud in " + settingsFile().toStdString()), std::string::npos)
        << note;
}

// A folder where the file should be reads as "cannot be read", as a file
// without read permission does for an ordinary user.
TEST(StoredSettings, AnUnreadableFileIsIgnoredWithANoteAndNothingBreaks) {
    QDir().mkpath(settingsFile());
    std::unique_ptr<MainWindow> w;
    const std::string note = stderrOf([&] { w = std::make_unique<MainWindow>(); });
    EXPECT_EQ(note, "vantel: ignoring the settings in " + settingsFile().toStdString() +
                        " (cannot be read); using the start values\n");
    EXPECT_EQ(w->portName(), "COM1");
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    w->selectPort(QString::fromStdString(pty.slavePath()), 9600);
    w->openClose();
    EXPECT_EQ(w->openSource(), Source::port);
    w->close();
    EXPECT_TRUE(QFileInfo(settingsFile()).isDir());
}

TEST(StoredSettings, TheCampaignWindowStartsWithTheLastCampaignsChoices) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto openCampaign = [&](MainWindow& w) {
        w.selectPort(QString::fromStdString(pty.slavePath()), 9600);
        w.openClose();
        w.campaignAction()->trigger();
        return w.campaignWindow();
    };
    {
        MainWindow w;
        console::CampaignWindow* cw = openCampaign(w);
        ASSERT_NE(cw, nullptr);
        cw->findChild<QComboBox*>("mode")->setCurrentIndex(0);
        cw->findChild<QSpinBox*>("runs")->setValue(7);
        cw->findChild<QSpinBox*>("pause")->setValue(3);
        cw->findChild<QSpinBox*>("timeout")->setValue(90);
        cw->startCampaign();
        cw->stopCampaign();
        w.openClose();
    }
    MainWindow w;
    console::CampaignWindow* cw = openCampaign(w);
    ASSERT_NE(cw, nullptr);
    const campaign::CampaignSettings s = cw->settingsFromControls();
    EXPECT_EQ(cw->findChild<QComboBox*>("mode")->currentIndex(), 0);
    EXPECT_EQ(s.runs, 7);
    EXPECT_EQ(s.pauseSeconds, 3);
    EXPECT_EQ(s.timeoutSeconds, 90);
}

// The network sources' shared file is read as checked as a program's own: a
// list of one comes back as a plain string, a mangled switch reads as off
// (with a note), and the list keeps the newest eight.
TEST(StoredSettings, RememberedSourcesAndReconnectSurviveAHandMendedFile) {
    const QString file = views::ProgramSettings(QStringLiteral("vantel"), QStringLiteral("network-sources")).fileName();
    QDir().mkpath(QFileInfo(file).path());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[network]\nsources=tcp://bridge:4001\nreconnect=yes\n");
    }
    EXPECT_EQ(views::rememberedSources(), QStringList{"tcp://bridge:4001"});
    bool on = true;
    const std::string note = stderrOf([&] { on = views::reconnectEnabled(); });
    EXPECT_FALSE(on);
    EXPECT_NE(note.find("network/reconnect"), std::string::npos) << note;

    views::setReconnectEnabled(true);
    EXPECT_TRUE(views::reconnectEnabled());
    for (int i = 0; i < 10; ++i) views::rememberSource(QStringLiteral("udp://:%1").arg(5000 + i));
    views::rememberSource(QStringLiteral("udp://:5003"));
    const QStringList sources = views::rememberedSources();
    ASSERT_EQ(sources.size(), 8);
    EXPECT_EQ(sources.front(), "udp://:5003");
    EXPECT_EQ(sources[1], "udp://:5009");
    EXPECT_FALSE(sources.contains("tcp://bridge:4001"));
    EXPECT_EQ(sources.count("udp://:5003"), 1);
}
