// Receive loop of the handheld tool: CR-ended lines, untested sentences, parser.
#include "FuzzReport.h"
#include "StreamChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reportFinding(fuzzcheck::checkHandheldStream(asText(data, size)));
    return 0;
}
