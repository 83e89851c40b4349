#pragma once

#include <QIcon>

namespace viewer {

// The application icon: a small sky plot with one satellite, drawn by code.
QIcon appIcon();

}  // namespace viewer
