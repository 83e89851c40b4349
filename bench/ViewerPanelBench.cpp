// The viewer's status panel drawn whole from a fix record: a GPS-only
// receiver's twelve satellites and a 35-satellite sky of four constellations
// (identity labels placed clear of each other, grouped bars planned).
#include <benchmark/benchmark.h>

#include <QImage>
#include <sstream>
#include <string>

#include "FixParser.h"
#include "OffscreenBenchMain.h"
#include "StatusRenderer.h"
#include "SyntheticStream.h"

namespace {

viewer::FixRecord recordOf(const std::string& text) {
    viewer::FixParser parser;
    viewer::FixRecord record;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) parser.parse(line + "\n", record);
    return record;
}

void renderPanel(benchmark::State& state, const viewer::FixRecord& record) {
    const QImage background = viewer::drawBackgroundPicture();
    QImage surface(240, 320, QImage::Format_RGB32);
    for (auto _ : state) {
        viewer::renderStatus(surface, background, &record, {2024, 5, 1, 8, 30, 0});
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["satellites"] = record.satellitesInView;
}

void BM_PanelGpsOnly(benchmark::State& state) {
    renderPanel(state, recordOf(bench::epoch(1) + bench::epoch(2)));
}
BENCHMARK(BM_PanelGpsOnly);

void BM_PanelFourConstellations(benchmark::State& state) {
    renderPanel(state, recordOf(bench::multiEpoch(1) + bench::multiEpoch(2)));
}
BENCHMARK(BM_PanelFourConstellations);

}  // namespace

int main(int argc, char** argv) {
    return bench::runOffscreen(argc, argv);
}
