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

    QString savePath, openPath, asked, failed;
    bool overwrite = false;
};
