#pragma once
// Graphics to and from the platform's pictures (0xAARRGGBB premultiplied
// 32-bit pixels, rows from the top).

#include <optional>

#include "graphics/graphic.h"
#include "seam/platform.h"

// An aRGB graphic (format 5) of the picture's pixels, bytes alpha, red,
// green, blue, colour premultiplied. No picture, an empty picture or one
// whose pixel count does not match its size gives the empty graphic and a
// log line.
g_Graphic g_NSImageToGraphic(const std::optional<PlatformPicture>& picture);
// The same for a picture that is no longer needed: it is converted band by
// band and each band's memory is given back as soon as it is converted, so
// the picture and the graphic are not held whole at once (a 16384 x 16384
// picture costs 1 GiB instead of 2). The picture is empty afterwards.
g_Graphic g_NSImageToGraphic(std::optional<PlatformPicture>&& picture);

// A fully opaque picture of the graphic (any format, layers are removed
// first); nothing for a graphic with empty Data or one that cannot be
// collected.
std::optional<PlatformPicture> g_GraphicToNSImage(const g_Graphic& graphic);
