#include "Accuracy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace analysis {
namespace {

// Nearest rank: the smallest value with at least a share p at or below it.
double quantile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rank, 1) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

}  // namespace

Accuracy accuracyOf(std::span<const FixOffset> offsets) {
    Accuracy a;
    std::vector<double> radii, heights;
    radii.reserve(offsets.size());
    double squares = 0, upSum = 0;
    for (const FixOffset& f : offsets) {
        if (f.kind == FixKind::none) continue;
        ++(f.kind == FixKind::fix2D ? a.fixes2D : a.fixes3D);
        const double r2 = f.enu.east * f.enu.east + f.enu.north * f.enu.north;
        squares += r2;
        radii.push_back(std::sqrt(r2));
        if (f.hasHeight && f.kind == FixKind::fix3D) {
            upSum += f.enu.up;
            heights.push_back(std::fabs(f.enu.up));
        }
    }
    a.fixes = radii.size();
    a.heights = heights.size();
    if (a.fixes == 0) return a;
    a.drms2 = 2.0 * std::sqrt(squares / static_cast<double>(a.fixes));
    a.cep50 = quantile(radii, 0.5);
    a.cep95 = quantile(radii, 0.95);
    if (a.heights != 0) {
        a.verticalMean = upSum / static_cast<double>(a.heights);
        a.vertical95 = quantile(heights, 0.95);
    }
    return a;
}

}  // namespace analysis
