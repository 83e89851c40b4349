#pragma once

#include "SentenceDialog.h"

// "$PKTVL113,": switches the receiver's "FIX" and "EXTRACTION" settings.
class CorrectionDialog : public TwoListDialog<CorrectionSettings> {
    Q_OBJECT

public:
    CorrectionDialog(CommandHost& host, QWidget* parent = nullptr);
};
