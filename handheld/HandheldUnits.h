#pragma once

#include <QRect>

// Dialog units of the pocket device. Its system font is larger than a
// desktop dialog font relative to the screen: one horizontal unit is 1.75 px
// and one vertical unit 2 px, so the 138 x 159 unit window fills the
// 240 x 320 screen it was laid out for.
namespace hdlu {

constexpr int x(int units) {
    return units * 7 / 4;
}
constexpr int y(int units) {
    return units * 2;
}
inline QRect rect(int ux, int uy, int uw, int uh) {
    return QRect(x(ux), y(uy), x(uw), y(uh));
}

}  // namespace hdlu
