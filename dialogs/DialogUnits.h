#pragma once

#include <QRect>

// The window layouts are given in dialog units. The usual 8-point dialog font
// makes one horizontal unit 1.5 px and one vertical unit 1.625 px at 96 dpi;
// Qt scales the resulting device-independent pixels on high-DPI screens.
namespace dlu {

constexpr int x(int units) { return units * 3 / 2; }
constexpr int y(int units) { return units * 13 / 8; }
inline QRect rect(int ux, int uy, int uw, int uh) { return QRect(x(ux), y(uy), x(uw), y(uh)); }

}  // namespace dlu
