#include "windows/window_image.h"

std::optional<PlatformPicture> t_WindowImage(uint8_t) { return std::nullopt; }
std::optional<PlatformPicture> t_WindowPicture(uint8_t) { return std::nullopt; }
bool t_RenderBlock(int64_t, int64_t, int64_t, int64_t, uint32_t*) { return false; }
