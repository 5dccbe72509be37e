#pragma once
// The picture on the general pasteboard.

#include <optional>

#include "seam/platform.h"

// The pasteboard's picture, decoded by the platform; none when the
// pasteboard holds no picture or no platform is installed.
std::optional<PlatformPicture> getimagefrompasteboard();
