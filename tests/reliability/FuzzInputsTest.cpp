// Every fuzz seed and every input that once made a fuzz target fail, run
// through the same checks in the normal suite (and so under the sanitizers).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StreamChecks.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeds and kept failures of one target, by path.
std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> paths;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(VANTEL_SOURCE_DIR) / "fuzz" / folder / target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    return paths;
}

template <typename Check>
void runAll(const std::string& target, Check check) {
    const std::vector<fs::path> inputs = inputsOf(target);
    ASSERT_FALSE(inputs.empty()) << "no inputs for " << target;
    for (const fs::path& path : inputs) EXPECT_EQ(check(path), "") << path;
}

TEST(FuzzInputs, DesktopStream) {
    runAll("desktop_stream", [](const fs::path& p) { return fuzzcheck::checkDesktopStream(readFile(p)); });
}

TEST(FuzzInputs, HandheldStream) {
    runAll("handheld_stream", [](const fs::path& p) { return fuzzcheck::checkHandheldStream(readFile(p)); });
}

TEST(FuzzInputs, ViewerLink) {
    runAll("viewer_link", [](const fs::path& p) { return fuzzcheck::checkViewerStream(readFile(p)); });
}

TEST(FuzzInputs, ReplayFile) {
    runAll("replay_file", [](const fs::path& p) { return fuzzcheck::checkReplayFile(p.string(), readFile(p)); });
}

}  // namespace
