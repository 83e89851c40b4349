#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "Geodesy.h"

namespace analysis {

enum class FixKind : std::uint8_t { none, fix2D, fix3D };

// One fix as an offset from the reference.
struct FixOffset {
    Enu enu;
    FixKind kind = FixKind::fix3D;
    bool hasHeight = false;  // a 2D fix, or one without altitude, says nothing of up
};

// How fixes scatter around a reference, in metres. CEP50 and CEP95 are the
// radii holding half and 95 % of the horizontal errors; 2DRMS is twice the
// root of their mean square. Vertical figures cover fixes with a height:
// the mean of up (the bias) and the 95 % of its magnitude.
struct Accuracy {
    std::size_t fixes = 0;
    std::size_t fixes2D = 0;
    std::size_t fixes3D = 0;
    double cep50 = 0;
    double cep95 = 0;
    double drms2 = 0;
    std::size_t heights = 0;
    double verticalMean = 0;
    double vertical95 = 0;
};

Accuracy accuracyOf(std::span<const FixOffset> offsets);

}  // namespace analysis
