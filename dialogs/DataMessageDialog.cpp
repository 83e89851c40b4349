#include "DataMessageDialog.h"

#include "Compose.h"

namespace {

const char* const kCaption = "$PKTVL107";

}  // namespace

DataMessageDialog::DataMessageDialog(CommandHost& host, QWidget* parent)
    : TwoListDialog(host, kCaption,
                    {"Message",
                     itemsOf({"PKTVL300 Almanac Data", "PKTVL301 Ephemeris Data", "PKTVL302 Ionospheric corrections",
                              "PKTVL303 UTC Time", "PKTVL304 GPS constellation health", "ALL Applies to allmessages"}),
                     host.commandSettings().dataMessage.message},
                    {"Mode",
                     itemsOf({"0 Dissable message", "1 Send message now", "2 Send message on change",
                              "3 Send message now & on change"}),
                     host.commandSettings().dataMessage.mode},
                    140, commands::composeDataMessage, &CommandSettings::dataMessage, parent) {
    ready();
}
