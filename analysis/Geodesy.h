#pragma once

namespace analysis {

// A position on the WGS-84 ellipsoid: degrees, north and east positive;
// height in metres.
struct Geodetic {
    double latitude = 0;
    double longitude = 0;
    double height = 0;
};

// Earth-centred, earth-fixed, metres.
struct Ecef {
    double x = 0, y = 0, z = 0;
};

// Offsets in metres in the local frame of a reference: east, north, up.
struct Enu {
    double east = 0, north = 0, up = 0;
};

Ecef toEcef(const Geodetic& p);
Geodetic toGeodetic(const Ecef& p);

// The local east/north/up frame at a reference, with its rotation worked
// out once: a history converts every fix through the same frame.
class LocalFrame {
public:
    explicit LocalFrame(const Geodetic& reference);
    Enu offsetOf(const Geodetic& p) const;
    const Geodetic& reference() const { return reference_; }

private:
    Geodetic reference_;
    Ecef origin_;
    double sinLat_, cosLat_, sinLon_, cosLon_;
};

}  // namespace analysis
