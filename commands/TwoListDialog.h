#pragma once

#include "CommandDialog.h"

// The layout of the small dialogs made of two lists, Send and Cancel.
class TwoListDialog : public CommandDialog {
    Q_OBJECT

protected:
    struct ListSpec {
        const char* caption;
        QStringList items;
        int index;  // selected at opening
    };

    TwoListDialog(CommandHost& host, const char* caption, const ListSpec& first, const ListSpec& second,
                  int listWidthDlu, QWidget* parent);

    QComboBox* first_;
    QComboBox* second_;
};
