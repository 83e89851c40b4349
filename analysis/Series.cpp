#include "Series.h"

#include <algorithm>
#include <limits>

namespace analysis {
namespace {

struct Mean {
    double sum = 0;
    int count = 0;
    void add(double v) {
        sum += v;
        ++count;
    }
};

// Calls `each(column, epoch)` for every epoch in the window.
template <typename Each>
void forColumns(const History& h, const Window& w, Each each) {
    const auto epochs = h.epochs();
    const double width = std::max(w.to - w.from, 1e-9) / w.columns;
    for (std::size_t i = h.firstEpochFrom(w.from); i < epochs.size(); ++i) {
        const int column = std::min(w.columns - 1, static_cast<int>((epochs[i].time - w.from) / width));
        each(column, epochs[i]);
    }
}

double columnTime(const Window& w, int column) {
    return w.from + (w.to - w.from) * (column + 0.5) / w.columns;
}

// Which columns hold epochs, so that a series tells a gap of its own from
// the receiver's rate (a 1 Hz receiver leaves every other half-second
// column empty).
class Columns {
public:
    Columns(const History& h, const Window& w) : w_(w), before_(static_cast<std::size_t>(w.columns) + 1, 0) {
        forColumns(h, w, [&](int c, const EpochRecord&) { ++before_[c + 1]; });
        for (int c = 0; c < w.columns; ++c) before_[c + 1] += before_[c];
    }
    // Between two columns with a value: epochs came without one, or none
    // came for longer than a silence.
    bool gapBetween(int a, int b) const {
        return before_[b] - before_[a + 1] > 0 || time(b) - time(a) > History::kLongestEpochSeconds;
    }
    double time(int c) const { return columnTime(w_, c); }
    int count() const { return w_.columns; }

private:
    Window w_;
    std::vector<int> before_;  // epochs in the columns before each
};

// A line drawn straight across a gap would read as a value held there (a
// satellite lost and found again, DOP through a restart): it drops to zero
// at the last column before the gap and rises at the first after it.
void emitPoint(const Columns& cols, int column, double value, int& last, std::vector<SeriesPoint>& out) {
    if (last >= 0 && cols.gapBetween(last, column)) {
        out.push_back({cols.time(last), 0});
        out.push_back({cols.time(column), 0});
    }
    out.push_back({cols.time(column), value});
    last = column;
}

void emit(const Columns& cols, const std::vector<Mean>& means, std::vector<SeriesPoint>& out) {
    int last = -1;
    for (int c = 0; c < cols.count(); ++c)
        if (means[c].count) emitPoint(cols, c, means[c].sum / means[c].count, last, out);
}

int fixLevel(FixKind k) {
    return k == FixKind::fix3D ? 3 : k == FixKind::fix2D ? 2 : 0;
}

}  // namespace

Window windowOf(const History& h, double span, int columns) {
    const double to = h.latestTime();
    return {to - span, to, std::max(columns, 1)};
}

std::vector<std::vector<SeriesPoint>> signalSeries(const History& h, const Window& w) {
    const std::size_t satellites = h.satellites().size();
    std::vector<Mean> means(satellites * static_cast<std::size_t>(w.columns));
    forColumns(h, w, [&](int column, const EpochRecord& e) {
        for (const SignalSample& s : h.samplesOf(e))
            if (s.snr > 0) means[s.satellite * static_cast<std::size_t>(w.columns) + column].add(s.snr);
    });
    const Columns cols(h, w);
    std::vector<std::vector<SeriesPoint>> out(satellites);
    for (std::size_t s = 0; s < satellites; ++s) {
        const std::vector<Mean> row(means.begin() + static_cast<std::ptrdiff_t>(s * w.columns),
                                    means.begin() + static_cast<std::ptrdiff_t>((s + 1) * w.columns));
        emit(cols, row, out[s]);
    }
    return out;
}

TimelineSeries timelineSeries(const History& h, const Window& w) {
    const auto columns = static_cast<std::size_t>(w.columns);
    std::vector<int> worst(columns, std::numeric_limits<int>::max());
    std::vector<Mean> hdop(columns), pdop(columns);
    std::array<std::vector<Mean>, nmea::kSystemCount> used, inView;
    for (auto& u : used) u.resize(columns);
    for (auto& v : inView) v.resize(columns);
    forColumns(h, w, [&](int c, const EpochRecord& e) {
        worst[c] = std::min(worst[c], fixLevel(e.fix));
        if (e.hasHdop) hdop[c].add(e.hdop);
        if (e.hasPdop) pdop[c].add(e.pdop);
        for (int k = 0; k < nmea::kSystemCount; ++k) {
            used[k][c].add(e.used[k]);
            inView[k][c].add(e.inView[k]);
        }
    });
    const Columns cols(h, w);
    TimelineSeries out;
    int last = -1;
    for (int c = 0; c < w.columns; ++c)
        if (worst[c] != std::numeric_limits<int>::max()) emitPoint(cols, c, worst[c], last, out.fix);
    emit(cols, hdop, out.hdop);
    emit(cols, pdop, out.pdop);
    for (int k = 0; k < nmea::kSystemCount; ++k) {
        // A constellation never seen in the window draws no line at all.
        const bool seen = std::any_of(inView[k].begin(), inView[k].end(), [](const Mean& m) { return m.sum > 0; });
        if (!seen) continue;
        emit(cols, used[k], out.used[k]);
        emit(cols, inView[k], out.inView[k]);
    }
    return out;
}

}  // namespace analysis
