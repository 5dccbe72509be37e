#pragma once
// Conversion of a graphic of any format into one of the six base formats.

#include "graphics/graphic.h"

// Destination codes of g_Convert and the base format each one gives.
constexpr int64_t g_DestinationMonochromeBlack = 0;      // 0, set only where white
constexpr int64_t g_DestinationMonochromeWhite = 1;      // 0, set wherever not black
constexpr int64_t g_DestinationMonochromeThreshold = 2;  // 0, set from mid-grey up
constexpr int64_t g_Destination16Color = 3;              // 1
constexpr int64_t g_DestinationGrey = 4;                 // 2
constexpr int64_t g_DestinationRGBColor = 5;             // 3
constexpr int64_t g_DestinationAGrey = 6;                // 4
constexpr int64_t g_DestinationARGBColor = 7;            // 5
constexpr int64_t g_DestinationAGreyFromGreen = 8;       // 4, alpha from the green level

// The graphic, with its compression layers removed, converted to the base
// format of the destination. Always uncompressed and unpacked.
g_Graphic g_Convert(const g_Graphic& graphic, int64_t destination);
