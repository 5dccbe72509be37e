/*
 * Forwards to the platform, testing that one is installed first.
 */
#include "tools/pasteboard.h"

std::optional<PlatformPicture> getimagefrompasteboard()
{
    if (!platforminstalled()) return std::nullopt;
    return platform().pasteboardPicture();
}
