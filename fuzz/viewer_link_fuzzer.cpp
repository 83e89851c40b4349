// The viewer's reader: line cutting in reads of any size, tokenizer, parser
// and fix update.
#include "FuzzReport.h"
#include "StreamChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reportFinding(fuzzcheck::checkViewerStream(asText(data, size)));
    return 0;
}
