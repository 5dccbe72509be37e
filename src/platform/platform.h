#pragma once
// The one seam between the runtime and a desktop. The runtime, the tool
// library and the program call only this interface; the Qt front end
// (platform/qt) and the headless, in-memory implementation
// (platform/headless, for tests and batch runs) implement it.
//
// Exactly one implementation is installed per process, before the program
// thread starts; it lives until the process ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A picture as the desktop holds it: 32-bit pixels, alpha in the highest
// byte, then red, green, blue (0xAARRGGBB), colour premultiplied by alpha,
// rows from the top, no padding between rows.
struct PlatformPicture {
    int64_t Width = 0;
    int64_t Height = 0;
    std::vector<uint32_t> Pixels;  // Width * Height entries
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- Main thread and background work ---------------------------------
    // True when the caller runs on the platform's main (interface) thread.
    virtual bool isMainThread() const = 0;
    // Runs work on the main thread and waits for it; runs it directly when
    // the caller is the main thread.
    virtual void runOnMainSync(const std::function<void()>& work) = 0;
    // Queues work for the main thread and returns at once.
    virtual void runOnMainAsync(std::function<void()> work) = 0;
    // Starts work on a background thread of its own and returns at once.
    virtual void startBackground(std::function<void()> work) = 0;

    // --- Pasteboard --------------------------------------------------------
    virtual std::optional<PlatformPicture> pasteboardPicture() = 0;
    virtual void setPasteboardPicture(const PlatformPicture& picture) = 0;
    virtual std::string pasteboardText() = 0;
    virtual void setPasteboardText(const std::string& text) = 0;
};

// The installed platform. Installing replaces the previous one (tests
// install a fresh headless platform); the caller keeps ownership.
Platform& platform();
void installPlatform(Platform* p);
bool platformInstalled();
