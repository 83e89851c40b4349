// Live reception of the desktop tool: line assembly, checksum test, parser.
#include "FuzzReport.h"
#include "StreamChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reportFinding(fuzzcheck::checkDesktopStream(asText(data, size)));
    return 0;
}
