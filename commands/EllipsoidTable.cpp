#include "EllipsoidTable.h"

#include <array>

namespace commands {
namespace {

// clang-format off
constexpr std::array<EllipsoidEntry, 27> kEllipsoids{{
    //  name                          Iflat     Majora
    {"Airy",                         9324965,  7563396},  //  0
    {"Airy Modified",                9324965,  7340189},  //  1
    {"Australian National",          8250000,  8160000},  //  2
    {"Bessel 1841",                  9152813,  7397155},  //  3
    {"Bessel 1841 Namibia",          9152813,  7483865},  //  4
    {"Clarke 1866",                  4978698,  8206400},  //  5
    {"Clarke 1880",                  3465000,  8249145},  //  6
    {"Everest Sabah And Sarawak",   10801700,  7298556},  //  7
    {"Everest 1830",                10801700,  7276345},  //  8
    {"Everest 1948",                10801700,  7304063},  //  9
    {"Everest 1956",                10801700,  7301243},  // 10
    {"Everest 1969",                10801700,  7295664},  // 11
    {"Fischer 1960",                 8300000,  8166000},  // 12
    {"Fischer 1960 Modified",        8300000,  8155000},  // 13
    {"Fischer 1968",                 8300000,  8150000},  // 14
    {"GRS 1980",                     8257222,  8137000},  // 15
    {"Helmert 1906",                 8300000,  8200000},  // 16
    {"Hough",                        7000000,  8270000},  // 17
    {"international",                7000000,  8388000},  // 18
    {"Krassovsky 1940",              8300000,  8245000},  // 19
    {"SGS 85",                       8257000,  8136000},  // 20
    {"South American 1969",          8250000,  8160000},  // 21
    {"WGS 60",                       8300000,  8165000},  // 22
    {"WGS 66",                       8250000,  8145000},  // 23
    {"WGS 72",                       8260000,  8135000},  // 24
    {"WGS 84",                       8257224,  8137000},  // 25
    {"",                             8257224,  8137000},  // 26: user-defined datum
}};
// clang-format on

}  // namespace

std::span<const EllipsoidEntry> ellipsoidTable() {
    return kEllipsoids;
}

}  // namespace commands
