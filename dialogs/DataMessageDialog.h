#pragma once

#include "SentenceDialog.h"

// "$PKTVL107,": when the receiver outputs its data messages 300 to 304.
class DataMessageDialog : public TwoListDialog<DataMessageSettings> {
    Q_OBJECT

public:
    DataMessageDialog(CommandHost& host, QWidget* parent = nullptr);
};
