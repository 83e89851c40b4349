#pragma once

#include <QRect>

namespace viewer {

// A rectangle given as (left, top, right, bottom), right and bottom excluded.
inline QRect edges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace viewer
