#pragma once

#include "UserPrompts.h"

// Answers the window's file questions the way a test decides.
struct FakePrompts : console::UserPrompts {
    QString logFileToSave(QWidget*) override { return savePath; }
    QString replayFileToOpen(QWidget*) override { return openPath; }
    bool confirmOverwrite(QWidget*, const QString& path) override {
        asked = path;
        return overwrite;
    }
    void reportLogOpenFailure(QWidget*, const QString& path) override { failed = path; }
    void reportLogStopped(QWidget*, const QString& path, const QString& why) override {
        stopped = path;
        stoppedWhy = why;
    }
    void reportReplayRefused(QWidget*, const QString& path, const QString& why) override {
        refused = path;
        refusedWhy = why;
    }

    void reportPortOpenFailure(QWidget*, const QString& why) override { portFailure = why; }

    QString savePath, openPath, asked, failed, stopped, stoppedWhy, refused, refusedWhy, portFailure;
    bool overwrite = false;
};
