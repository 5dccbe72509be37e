#include "tools/pasteboard.h"

std::optional<PlatformPicture> getimagefrompasteboard()
{
    if (!platformInstalled()) return std::nullopt;
    return platform().pasteboardPicture();
}
