// Writes the benchmarks' multi-constellation stream to standard output, at
// least MEGABYTES of it (scripts/bench-decode times decoders on the file).
//   gn_stream_writer MEGABYTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SyntheticStream.h"

int main(int argc, char** argv) {
    const long megabytes = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (megabytes <= 0) {
        std::fputs("usage: gn_stream_writer MEGABYTES\n", stderr);
        return 2;
    }
    const std::size_t target = static_cast<std::size_t>(megabytes) * 1000 * 1000;
    std::string block;
    std::size_t written = 0;
    for (int i = 0; written < target; ++i) {
        block += bench::multiEpoch(i);
        if (block.size() < 1 << 20) continue;
        if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return 1;
        written += block.size();
        block.clear();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
