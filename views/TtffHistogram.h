#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <vector>

#include "Statistics.h"

namespace views {

// Most bars the histogram of a campaign is binned into.
inline constexpr int kTtffHistogramBins = 20;

enum class HistogramInk { background, axis, bar, text };
QColor histogramColour(HistogramInk ink);

// Histogram of the times to first fix, composed off-screen at `size` pixels:
// bars scaled to the fullest bin, a count scale and the bins' edges in
// seconds; "No fixes yet" when there are no bins.
QImage drawTtffHistogram(const campaign::Histogram& histogram, QSize size);
// The fixed runs' times from the command, in at most kTtffHistogramBins bins.
QImage drawTtffHistogram(const std::vector<campaign::RunRecord>& runs, QSize size);

}  // namespace views
