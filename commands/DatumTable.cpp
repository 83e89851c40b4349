#include "DatumTable.h"

#include <array>
#include <cstdio>

#include "EllipsoidTable.h"

namespace commands {
namespace {

// Shifts are the published local-datum-to-WGS 84 translations (DMA/NIMA
// TR 8350.2). Only the code of a predefined datum reaches the receiver; the
// shifts are shown for reference. Where a row's name is a regional mean that
// the published list does not name (the European 1950 ones, "North American
// 1927 Gulf of Mexico", "Adindan Regional Mean"), the row carries the
// published mean nearest to it. Row 106 keeps dz 122 as the receiver's own
// datum list has it (the published Midway Astro 1961 value is 1227).
// clang-format off
constexpr std::array<DatumEntry, 220> kDatums{{
    // code name                                               dx     dy      dz  ellipsoid
    {  0, "Adindan Burkina Faso",                             -118,   -14,    218,  6},  // Clarke 1880
    {  1, "Adindan Ethiopia",                                 -165,   -11,    206,  6},  // Clarke 1880
    {  2, "Adindan Ethiopia Sudan",                           -166,   -15,    204,  6},  // Clarke 1880
    {  3, "Adindan Mali",                                     -123,   -20,    220,  6},  // Clarke 1880
    {  4, "Adindan Regional Mean",                            -166,   -15,    204,  6},  // Clarke 1880
    {  5, "Adindan Senegal",                                  -128,   -18,    224,  6},  // Clarke 1880
    {  6, "Adindan Sudan",                                    -161,   -14,    205,  6},  // Clarke 1880
    {  7, "Adindan Cameroon",                                 -134,    -2,    210,  6},  // Clarke 1880
    {  8, "Afgooye Somalia",                                   -43,  -163,     45, 19},  // Krassovsky 1940
    {  9, "Ain el Abd 1970 Bahrain",                          -150,  -250,     -1, 18},  // international
    { 10, "Ain el Abd 1970 Saudi Arabia",                     -143,  -236,      7, 18},  // international
    { 11, "American Samoa 1962 Samoa Islands",                -115,   118,    426,  5},  // Clarke 1866
    { 12, "Anna 1 Astro 1965 Cocos Islands",                  -491,   -22,    435,  2},  // Australian National
    { 13, "Antigua Island Astro 1965 Leward Islands",         -270,    13,     62,  6},  // Clarke 1880
    { 14, "Arc 1950 Botswana",                                -138,  -105,   -289,  6},  // Clarke 1880
    { 15, "Arc 1950 Burundi",                                 -153,    -5,   -292,  6},  // Clarke 1880
    { 16, "Arc 1950 Lesotho",                                 -125,  -108,   -295,  6},  // Clarke 1880
    { 17, "Arc 1950 Malawi",                                  -161,   -73,   -317,  6},  // Clarke 1880
    { 18, "Arc 1950 Regional Mean",                           -143,   -90,   -294,  6},  // Clarke 1880
    { 19, "Arc 1950 Swaziland",                               -134,  -105,   -295,  6},  // Clarke 1880
    { 20, "Arc 1950 Zaire",                                   -169,   -19,   -278,  6},  // Clarke 1880
    { 21, "Arc 1950 Zambia",                                  -147,   -74,   -283,  6},  // Clarke 1880
    { 22, "Arc 1950 Zimbabwe",                                -142,   -96,   -293,  6},  // Clarke 1880
    { 23, "Arc 1960 Kenya",                                   -157,    -2,   -299,  6},  // Clarke 1880
    { 24, "Arc 1960 Kenya Tanzania",                          -160,    -6,   -302,  6},  // Clarke 1880
    { 25, "Arc 1960 Tanzania",                                -175,   -23,   -303,  6},  // Clarke 1880
    { 26, "Ascension Island 1958",                            -205,   107,     53, 18},  // international
    { 27, "Astro Beacon E 1945 Iwo Jima",                      145,    75,   -272, 18},  // international
    { 28, "Astro DOS 71 4 St Helena Island",                  -320,   550,   -494, 18},  // international
    { 29, "Astro Tern Island FRIG 1961",                       114,  -116,   -333, 18},  // international
    { 30, "Astronomical Station 1952 Marcus Island",           124,  -234,    -25, 18},  // international
    { 31, "Australian Geodetic 1966",                         -133,   -48,    148,  2},  // Australian National
    { 32, "Australian Geodetic 1984",                         -134,   -48,    149,  2},  // Australian National
    { 33, "Ayabelle Lighthouse Djibouti",                      -79,  -129,    145,  6},  // Clarke 1880
    { 34, "Bellevue IGN",                                     -127,  -769,    472, 18},  // international
    { 35, "Bermuda 1957 Bermuda",                              -73,   213,    296,  5},  // Clarke 1866
    { 36, "Bissau Guinea Bissu",                              -173,   253,     27, 18},  // international
    { 37, "Bogota Observatory Colombia",                       307,   304,   -318, 18},  // international
    { 38, "Bukit Rimpah Indonesia",                           -384,   664,    -48,  3},  // Bessel 1841
    { 39, "Camp Area Astro Antarctica",                       -104,  -129,    239, 18},  // international
    { 40, "Campo_Inchauspe_Argentina",                        -148,   136,     90, 18},  // international
    { 41, "Canton_Astro_1966_Phoenix_Islands",                 298,  -304,   -375, 18},  // international
    { 42, "Cap South Africa",                                 -136,  -108,   -292,  6},  // Clarke 1880
    { 43, "Cape Canaveral Bahamas Florida",                     -2,   151,    181,  5},  // Clarke 1866
    { 44, "Carthage Tunisia",                                 -263,     6,    431,  6},  // Clarke 1880
    { 45, "Chatham Island Astro 1971 New Zealand",             175,   -38,    113, 18},  // international
    { 46, "Chua Astro Paraguay",                              -134,   229,    -29, 18},  // international
    { 47, "Corrego Alegre Brazil",                            -206,   172,     -6, 18},  // international
    { 48, "Dabola Guinea",                                     -83,    37,    124,  6},  // Clarke 1880
    { 49, "Deception Island Deception Island",                 260,    12,   -147,  6},  // Clarke 1880
    { 50, "Djakarta Batavia",                                 -377,   681,    -50,  3},  // Bessel 1841
    { 51, "DOS 1968 New Georgia Islands",                      230,  -199,   -752, 18},  // international
    { 52, "Easter Island 1967 Easter Island",                  211,   147,    111, 18},  // international
    { 53, "Estonia Coordinate System 1937",                    374,   150,    588,  3},  // Bessel 1841
    { 54, "European 1950 Cyprus",                             -104,  -101,   -140, 18},  // international
    { 55, "European 1950 Eastern Regional Mean",              -103,  -106,   -141, 18},  // international
    { 56, "European 1950 Egypt",                              -130,  -117,   -151, 18},  // international
    { 57, "European 1950 Finland Norway",                      -87,   -95,   -120, 18},  // international
    { 58, "European 1950 Greece",                              -84,   -95,   -130, 18},  // international
    { 59, "European 1950 Iran",                               -117,  -132,   -164, 18},  // international
    { 60, "European 1950 Italy Sardinia",                      -97,  -103,   -120, 18},  // international
    { 61, "European 1950 Italy Sicily",                        -97,   -88,   -135, 18},  // international
    { 62, "European 1950 Malta",                              -107,   -88,   -149, 18},  // international
    { 63, "European 1950 Northern Regional Mean",              -86,   -96,   -120, 18},  // international
    { 64, "European 1950 Portugal Spain",                      -84,  -107,   -120, 18},  // international
    { 65, "European 1950 Southern Regional Mean",              -87,   -98,   -121, 18},  // international
    { 66, "European 1950 Tunisia",                            -112,   -77,   -145, 18},  // international
    { 67, "European 1950 Western Regional Mean",               -87,   -96,   -120, 18},  // international
    { 68, "European 1979 Central Regional Mean",               -86,   -98,   -119, 18},  // international
    { 69, "Fort Thomas 1955 Nevis St Kitts",                    -7,   215,    225,  6},  // Clarke 1880
    { 70, "Gan 1970 Republic of Maldives",                    -133,  -321,     50, 18},  // international
    { 71, "Geodetic Datum 1949 New Zealand",                    84,   -22,    209, 18},  // international
    { 72, "Graciosa Base SW 1948 Azores",                     -104,   167,    -38, 18},  // international
    { 73, "Guam 1963 Guam",                                   -100,  -248,    259,  5},  // Clarke 1866
    { 74, "Gunung Segara Indonesia",                          -403,   684,     41,  3},  // Bessel 1841
    { 75, "GUX 1 Astro Guadalcanal Island",                    252,  -209,   -751, 18},  // international
    { 76, "Herat North Afganistan",                           -333,  -222,    114, 18},  // international
    { 77, "Hermannskogel Datum Croatia Serbia",                653,  -212,    449,  3},  // Bessel 1841
    { 78, "Hjorsey 1955 Iceland",                              -73,    46,    -86, 18},  // international
    { 79, "Hong Kong 1963 Hong Kong",                         -156,  -271,   -189, 18},  // international
    { 80, "Hu Tsu Shan Taiwan",                               -637,  -549,   -203, 18},  // international
    { 81, "Indian Bangladesh",                                 282,   726,    254,  8},  // Everest 1830
    { 82, "Indian India Nepal",                                295,   736,    257, 10},  // Everest 1956
    { 83, "Indian Pakistan",                                   283,   682,    231,  8},  // Everest 1830
    { 84, "Indian 1954 Thailand Vietnam",                      217,   823,    299,  8},  // Everest 1830
    { 85, "Indian 1960",                                       198,   881,    317,  8},  // Everest 1830
    { 86, "Indian 1960 Vietnam Con Son Islands",               182,   915,    344,  8},  // Everest 1830
    { 87, "Indian 1975 Thailand",                              209,   818,    290,  8},  // Everest 1830
    { 88, "Indonesian 1974 Indonesia",                         -24,   -15,      5, 18},  // international
    { 89, "Ireland 1965 Ireland",                              506,  -122,    611,  1},  // Airy Modified
    { 90, "ISTS 061 Astro 1968 South Georgia Islands",        -794,   119,   -298, 18},  // international
    { 91, "ISTS 073 Astro 1969 Diego Garcia",                  208,  -435,   -229, 18},  // international
    { 92, "Johnston Island 1961 Johnston Island",              189,   -79,   -202, 18},  // international
    { 93, "Kandawala Sri Lanka",                               -97,   787,     86,  8},  // Everest 1830
    { 94, "Kerguelen Island 1949",                             145,  -187,    103, 18},  // international
    { 95, "Kertau 1948 West Malaysia And Singapore",           -11,   851,      5,  9},  // Everest 1948
    { 96, "Korean Geodetic System South Korea",                  0,     0,      0, 15},  // GRS 1980
    { 97, "Kusaie Astro 1951 Caroline Islands",                647,  1777,  -1124, 18},  // international
    { 98, "L C 5 Astro 1961 Cayman Brac Islands",               42,   124,    147,  5},  // Clarke 1866
    { 99, "Legion Ghana",                                     -130,    29,    364,  6},  // Clarke 1880
    {100, "Liberia 1964 Liberia",                              -90,    40,     88,  6},  // Clarke 1880
    {101, "Luzon Philippines Excluding Mindanao",             -133,   -77,    -51,  5},  // Clarke 1866
    {102, "Luzon Mindanao Island",                            -133,   -79,    -72,  5},  // Clarke 1866
    {103, "Mahe 1971 Mahe Island",                              41,  -220,   -134,  6},  // Clarke 1880
    {104, "Massawa Ethiopia Eritrea",                          639,   405,     60,  3},  // Bessel 1841
    {105, "Merchich Morocco",                                   31,   146,     47,  6},  // Clarke 1880
    {106, "Midway Astro 1961 Midway Islands",                  912,   -58,    122, 18},  // international
    {107, "Minna Cameroon",                                    -81,   -84,    115,  6},  // Clarke 1880
    {108, "Minna Nigeria",                                     -92,   -93,    122,  6},  // Clarke 1880
    {109, "Montserrat Island Astro 1958 Leeward Islands",      174,   359,    365,  6},  // Clarke 1880
    {110, "MPoralokoGabon",                                    -74,  -130,     42,  6},  // Clarke 1880
    {111, "Nahrwan Oman Masirah Island",                      -247,  -148,    369,  6},  // Clarke 1880
    {112, "Nahrwan Saudi Arabia",                             -243,  -192,    477,  6},  // Clarke 1880
    {113, "Nahrwan United Arab Emirates",                     -249,  -156,    381,  6},  // Clarke 1880
    {114, "Naparima BWI Trinidad And Tobago",                  -10,   375,    165, 18},  // international
    {115, "North American 1927 Alaska",                         -5,   135,    172,  5},  // Clarke 1866
    {116, "North American 1927 Alaska Aleutian Islands E",      -2,   152,    149,  5},  // Clarke 1866
    {117, "North American 1927 Alaska Aleutian Islands W",       2,   204,    105,  5},  // Clarke 1866
    {118, "North American 1927 Bahamas",                        -4,   154,    178,  5},  // Clarke 1866
    {119, "North American 1927 Bahamas San Salvador",            1,   140,    165,  5},  // Clarke 1866
    {120, "North American 1927 Canada Yukon",                   -7,   139,    181,  5},  // Clarke 1866
    {121, "North American 1927 Canal Zone",                      0,   125,    201,  5},  // Clarke 1866
    {122, "North American 1927 Central America",                 0,   125,    194,  5},  // Clarke 1866
    {123, "North American 1927 Central Canada",                 -9,   157,    184,  5},  // Clarke 1866
    {124, "North American 1927 Cuba",                           -9,   152,    178,  5},  // Clarke 1866
    {125, "North American 1927 East Canada",                   -22,   160,    190,  5},  // Clarke 1866
    {126, "North American 1927 East of Mississippi",            -9,   161,    179,  5},  // Clarke 1866
    {127, "North American 1927 Greenland",                      11,   114,    195,  5},  // Clarke 1866
    {128, "North American 1927 Gulf of Mexico",                 -3,   142,    183,  5},  // Clarke 1866
    {129, "North American 1927 Mean for Canada",               -10,   158,    187,  5},  // Clarke 1866
    {130, "North American 1927 Mean for Conus",                 -8,   160,    176,  5},  // Clarke 1866
    {131, "North American 1927 Mexico",                        -12,   130,    190,  5},  // Clarke 1866
    {132, "North American 1927 Northwest Canada",                4,   159,    188,  5},  // Clarke 1866
    {133, "North American 1927 West Canada",                    -7,   162,    188,  5},  // Clarke 1866
    {134, "North American 1927 West of Mississippi",            -8,   159,    175,  5},  // Clarke 1866
    {135, "North American 1983 Alaska Canada Conus",             0,     0,      0, 15},  // GRS 1980
    {136, "North American 1983 Aleutian Islands",               -2,     0,      4, 15},  // GRS 1980
    {137, "North American 1983 Central America Mexico",          0,     0,      0, 15},  // GRS 1980
    {138, "North American 1983 Hawaii",                          1,     1,     -1, 15},  // GRS 1980
    {139, "North Sahara Algeria",                             -186,   -93,    310,  6},  // Clarke 1880
    {140, "Observatorio Metereo 1939 Azores",                 -425,  -169,     81, 18},  // international
    {141, "Old Egyptian 1907 Egypt",                          -130,   110,    -13, 16},  // Helmert 1906
    {142, "Old Hawaiian Hawaii",                                89,  -279,   -183,  5},  // Clarke 1866
    {143, "Old Hawaiian Kauai",                                 45,  -290,   -172,  5},  // Clarke 1866
    {144, "Old Hawaiian Maui",                                  65,  -290,   -190,  5},  // Clarke 1866
    {145, "Old Hawaiian Oahu",                                  58,  -283,   -182,  5},  // Clarke 1866
    {146, "Old Hawaiian Regional Mean",                         61,  -285,   -181,  5},  // Clarke 1866
    {147, "OmanOman",                                         -346,    -1,    224,  6},  // Clarke 1880
    {148, "Ord Survey Great Britain 1936 England",             371,  -112,    434,  0},  // Airy
    {149, "Ord Survey Great Britain 1936 Isle of Man",         371,  -111,    434,  0},  // Airy
    {150, "Ord Survey Great Britain 1936 Regional Mean",       375,  -111,    431,  0},  // Airy
    {151, "Ord Survey Great Britain 1936 Scotland Shetland",   384,  -111,    425,  0},  // Airy
    {152, "Ord Survey Great Britain 1936 Wales",               370,  -108,    434,  0},  // Airy
    {153, "Pico de las Nieves Canary Islands",                -307,   -92,    127, 18},  // international
    {154, "Pitcairn Astro 1967 Pitcairn Island",               185,   165,     42, 18},  // international
    {155, "Point 58 Mean for Burkina Faso And Niger",         -106,  -129,    165,  6},  // Clarke 1880
    {156, "Pointe Noire 1948 Congo",                          -148,    51,   -291,  6},  // Clarke 1880
    {157, "Porto Santo 1936 Maderia Islands",                 -499,  -249,    314, 18},  // international
    {158, "Provisional South American 1956 Bolivia",          -270,   188,   -388, 18},  // international
    {159, "Provisional South American 1956 Chile Northern",   -270,   183,   -390, 18},  // international
    {160, "Provisional South American 1956 Chile Southern",   -305,   243,   -442, 18},  // international
    {161, "Provisional South American 1956 Colombia",         -282,   169,   -371, 18},  // international
    {162, "Provisional South American 1956 Ecuador",          -278,   171,   -367, 18},  // international
    {163, "Provisional South American 1956 Guyana",           -298,   159,   -369, 18},  // international
    {164, "Provisional South American 1956 Peru",             -279,   175,   -379, 18},  // international
    {165, "Provisional South American 1956 Regional Mean",    -288,   175,   -376, 18},  // international
    {166, "Provisional South American 1956 Venezuela",        -295,   173,   -371, 18},  // international
    {167, "Provisional South Chilean 1963 Chile",               16,   196,     93, 18},  // international
    {168, "Puerto Rico Virgin Islands",                         11,    72,   -101,  5},  // Clarke 1866
    {169, "Pulkovo 1942 Russia",                                28,  -130,    -95, 19},  // Krassovsky 1940
    {170, "Qatar National Qatar",                             -128,  -283,     22, 18},  // international
    {171, "Qornoq Greenland South",                            164,   138,   -189, 18},  // international
    {172, "Reunion Mascarene Islands",                          94,  -948,  -1262, 18},  // international
    {173, "Rome 1940 Italy Sardinia",                         -225,   -65,      9, 18},  // international
    {174, "S 42 Pulkovo 1942 Albania",                          24,  -130,    -92, 19},  // Krassovsky 1940
    {175, "S 42 Pulkovo 1942 Czechoslovakia",                   26,  -121,    -78, 19},  // Krassovsky 1940
    {176, "S 42 Pulkovo 1942 Hungary",                          28,  -121,    -77, 19},  // Krassovsky 1940
    {177, "S 42 Pulkovo 1942 Kazakhstan",                       15,  -130,    -84, 19},  // Krassovsky 1940
    {178, "S 42 Pulkovo 1942 Latvia",                           24,  -124,    -82, 19},  // Krassovsky 1940
    {179, "S 42 Pulkovo 1942 Poland",                           23,  -124,    -82, 19},  // Krassovsky 1940
    {180, "S 42 Pulkovo 1942 Romania",                          28,  -121,    -77, 19},  // Krassovsky 1940
    {181, "Santo DOS 1965 Espirito Santo Island",              170,    42,     84, 18},  // international
    {182, "Sao Braz Azores",                                  -203,   141,     53, 18},  // international
    {183, "Sapper Hill 1943 East Falkland Island",            -355,    21,     72, 18},  // international
    {184, "Schwarzeck Namibia",                                616,    97,   -251,  4},  // Bessel 1841 Namibia
    {185, "Selvagem Grande Salvage Islands",                  -289,  -124,     60, 18},  // international
    {186, "SGS 85 Soviet Geodetic system 1985",                  3,     9,     -9, 20},  // SGS 85
    {187, "Sierra Leone 1960 Sierra Leone",                    -88,     4,    101,  6},  // Clarke 1880
    {188, "S JTSK Czechoslovakia prior to Jan 1993",           589,    76,    480,  3},  // Bessel 1841
    {189, "South American 1969 Argentina",                     -62,    -1,    -37, 21},  // South American 1969
    {190, "South American 1969 Bolivia",                       -61,     2,    -48, 21},  // South American 1969
    {191, "South American 1969 Brazil",                        -60,    -2,    -41, 21},  // South American 1969
    {192, "South American 1969 Chile",                         -75,    -1,    -44, 21},  // South American 1969
    {193, "South American 1969 Colombia",                      -44,     6,    -36, 21},  // South American 1969
    {194, "South American 1969 Ecuador",                       -48,     3,    -44, 21},  // South American 1969
    {195, "South American 1969 Ecuador Baltra Galapagos",      -47,    26,    -42, 21},  // South American 1969
    {196, "South American 1969 Guyana",                        -53,     3,    -47, 21},  // South American 1969
    {197, "South American 1969 Paraguay",                      -61,     2,    -33, 21},  // South American 1969
    {198, "South American 1969 Peru",                          -58,     0,    -44, 21},  // South American 1969
    {199, "South American 1969 Regional Mean",                 -57,     1,    -41, 21},  // South American 1969
    {200, "South American 1969 Trinidad And Tobago",           -45,    12,    -33, 21},  // South American 1969
    {201, "South American 1969 Venezuela",                     -45,     8,    -33, 21},  // South American 1969
    {202, "South Asia Singapore",                                7,   -10,    -26, 13},  // Fischer 1960 Modified
    {203, "Tananarive Observatory 1925 Madagascar",           -189,  -242,    -91, 18},  // international
    {204, "Timbalai 1948 Brunei East Malaysia",               -679,   669,    -48, 18},  // international
    {205, "Tokyo Japan",                                      -148,   507,    685,  3},  // Bessel 1841
    {206, "Tokyo Korea",                                      -146,   507,    687,  3},  // Bessel 1841
    {207, "Tokyo Okinawa",                                    -158,   507,    676,  3},  // Bessel 1841
    {208, "Tokyo Regional Mean",                              -148,   507,    685,  3},  // Bessel 1841
    {209, "Tokyo South Korea",                                -147,   506,    687,  3},  // Bessel 1841
    {210, "Tristan Astro 1968 Tristan da Cunha",              -632,   438,   -609, 18},  // international
    {211, "Viti Levu Fiji",                                     51,   391,    -36,  6},  // Clarke 1880
    {212, "Voirol 1960 Algeria",                              -123,  -206,    219,  6},  // Clarke 1880
    {213, "Wake Island Astro 1952 Wake Atoll",                 276,   -57,    149, 18},  // international
    {214, "Wake Eniwetok 1960 Marshall Islands",               102,    52,    -38, 17},  // Hough
    {215, "WGS 1972 Global Definition",                          0,     0,      0, 24},  // WGS 72
    {216, "WGS 1984 Global Definition",                          0,     0,      0, 25},  // WGS 84
    {217, "Yacare Uruguay",                                   -155,   171,     37, 18},  // international
    {218, "Zanderij Suriname",                                -265,   120,   -358, 18},  // international
    {500, "User Defined Datum",                                  0,     0,      0, 26},  // 
}};
// clang-format on

}  // namespace

std::span<const DatumEntry> datumTable() {
    return kDatums;
}

std::string datumListText(const DatumEntry& datum) {
    const auto ellipsoids = ellipsoidTable();
    const std::string_view ellipsoid = datum.ellipsoid >= 0 && static_cast<size_t>(datum.ellipsoid) < ellipsoids.size()
                                           ? ellipsoids[static_cast<size_t>(datum.ellipsoid)].name
                                           : std::string_view();
    char code[16];
    std::snprintf(code, sizeof code, "%3d", static_cast<int>(datum.code));
    std::string text(code);
    text += ' ';
    text += datum.name;
    text += ' ';
    text += ellipsoid;
    return text;
}

}  // namespace commands
