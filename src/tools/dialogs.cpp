#include "tools/dialogs.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "seam/platform.h"

namespace {

// "PNG,TIF,JPG" -> {"PNG", "TIF", "JPG"}; no trimming of blanks; the empty
// text gives no types (every file).
std::vector<std::string> splitTypes(const std::string& fileTypes)
{
    std::vector<std::string> types;
    if (fileTypes.empty()) return types;
    size_t from = 0;
    for (;;) {
        size_t comma = fileTypes.find(',', from);
        types.push_back(fileTypes.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return types;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Removes %XX escapes; a "%" not followed by two hexadecimal digits stays.
std::string removePercentEscapes(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]);
            int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Runs a panel routine on the main thread for a caller on another thread:
// a short pause, then the routine is queued asynchronously and the caller
// looks at the completion flag every millisecond. The result is stored
// before the flag is set (release) and read after the flag is seen
// (acquire). The cell is shared, so it outlives whichever side ends last.
template <class Result, class F>
Result handOff(F routine)
{
    struct Cell {
        Result Value{};
        std::atomic<bool> Done{false};
    };
    auto cell = std::make_shared<Cell>();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform().runOnMainAsync([cell, routine] {
        cell->Value = routine();
        cell->Done.store(true, std::memory_order_release);
    });
    while (!cell->Done.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::move(cell->Value);
}

}  // namespace

std::string urltopath(const std::string& item)
{
    if (item.compare(0, 5, "file:") != 0) return platformcomposecanonical(item);
    std::string path = platformcomposecanonical(removePercentEscapes(item));
    if (path.compare(0, 7, "file://") == 0) path.erase(0, 7);
    return path;
}

std::vector<std::string> openpanel(const std::string& title, const std::string& message, const std::string& fileTypes,
                                   bool allowsMultiple, bool canChooseFiles, bool canChooseFolders)
{
    if (!platforminstalled()) return {};
    OpenPanelRequest request;
    request.Title = title;
    request.Message = message;
    request.Prompt = canChooseFolders ? choosepanelprompt : openpanelprompt;
    request.FileTypes = splitTypes(fileTypes);
    request.AllowsMultipleSelection = allowsMultiple;
    request.CanChooseFiles = canChooseFiles;
    request.CanChooseDirectories = canChooseFolders;
    request.ResolvesAliases = true;
    // Panels belong to the main thread; a caller elsewhere that came here by
    // mistake is handed over rather than touching the interface.
    PanelAnswer answer = onmainsync([&] { return platform().runOpenPanel(request); });
    std::vector<std::string> paths;
    if (!answer.Ok) return paths;
    for (const std::string& item : answer.Items) paths.push_back(urltopath(item));
    return paths;
}

std::string savepanel(const std::string& fileName, const std::string& title, const std::string& message,
                      const std::string& fileTypes)
{
    if (!platforminstalled()) return {};
    SavePanelRequest request;
    request.Title = title;
    request.Message = message;
    request.Prompt = "Sichern";
    request.NameFieldLabel = "Sichern unter:";
    request.NameField = fileName;
    request.FileTypes = splitTypes(fileTypes);
    request.AllowsOtherFileTypes = true;
    request.CanCreateDirectories = true;
    request.CanSelectHiddenExtension = false;
    request.ExtensionHidden = false;
    PanelAnswer answer = onmainsync([&] { return platform().runSavePanel(request); });
    if (!answer.Ok || answer.Items.empty()) return {};
    return urltopath(answer.Items.front());
}

std::string getopenpath(const std::string& title, const std::string& message, const std::string& fileTypes,
                        bool canChooseFiles, bool canChooseFolders)
{
    if (!platforminstalled()) return {};
    std::vector<std::string> paths;
    if (platform().isMainThread()) {
        paths = openpanel(title, message, fileTypes, false, canChooseFiles, canChooseFolders);
    } else {
        paths = handOff<std::vector<std::string>>(
            [=] { return openpanel(title, message, fileTypes, false, canChooseFiles, canChooseFolders); });
    }
    return paths.empty() ? std::string() : paths.front();
}

std::string getsavepath(const std::string& fileName, const std::string& title, const std::string& message,
                        const std::string& fileTypes)
{
    if (!platforminstalled()) return {};
    if (platform().isMainThread()) return savepanel(fileName, title, message, fileTypes);
    return handOff<std::string>([=] { return savepanel(fileName, title, message, fileTypes); });
}
