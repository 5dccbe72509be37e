// The menus of the interface file, parsed with nlohmann's JSON library (a
// header-only library that Debian packages): the shell reads the same file
// with Qt, which the batch mode and the layers below the shell may not use.

#include "app/interface_menus.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tools/bytes.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

using Json = nlohmann::json;

// An interface file is a few kilobytes; a huge file is not one.
constexpr size_t kMaxInterfaceBytes = 4 * 1024 * 1024;

// The string member `key` of an object; empty when it is missing or of
// another type.
std::string StringOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The integer member `key`; 0 when it is missing or no integer.
int64_t IntegerOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

bool TrueOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool Fail(const std::string& path, const std::string& why)
{
    kplog("ReadInterfaceMenus: The interface file " + path + " " + why + ".");
    return false;
}

}  // namespace

bool ReadInterfaceMenus(const std::string& path, InterfaceMenus& menus)
{
    menus = InterfaceMenus{};
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || fileexists(path) != 1) return Fail(path, "cannot be read");
    if (size > kMaxInterfaceBytes) return Fail(path, "is too large");
    const ByteArray bytes = getbinaryfromfile(path);
    // The parser reports bad input by a discarded value, not by throwing;
    // the catch is for the library's other errors (none is expected with
    // the type checks below), so that nothing leaves the runtime.
    try {
        const Json root = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (root.is_discarded()) return Fail(path, "is not valid JSON");
        if (!root.is_object()) return Fail(path, "has no menus");
        const auto list = root.find("menus");
        if (list == root.end() || !list->is_array()) return Fail(path, "has no menus");
        for (const Json& menu : *list) {
            if (!menu.is_object()) continue;
            const std::string title = StringOf(menu, "title");
            if (title.empty()) continue;
            std::vector<PlatformMenuItem> items;
            const auto entries = menu.find("items");
            if (entries != menu.end() && entries->is_array()) {
                for (const Json& entry : *entries) {
                    if (!entry.is_object()) continue;
                    PlatformMenuItem item;
                    item.HasMenu = true;
                    item.MenuTitle = title;
                    if (TrueOf(entry, "separator")) {
                        item.Separator = true;
                    } else {
                        item.Title = StringOf(entry, "title");
                        if (item.Title.empty()) continue;
                        item.Tag = IntegerOf(entry, "tag");
                        item.Checked = TrueOf(entry, "checked");
                        if (StringOf(entry, "role") == "quit") menus.QuitItems.push_back(title + "/" + item.Title);
                    }
                    items.push_back(item);
                }
            }
            menus.Bar.emplace_back(title, std::move(items));
        }
    } catch (const std::exception& e) {
        menus = InterfaceMenus{};
        return Fail(path, std::string("cannot be read: ") + e.what());
    }
    return true;
}

std::vector<std::string> InterfaceMenuCommands(const InterfaceMenus& menus)
{
    std::vector<std::string> commands;
    for (const auto& [title, items] : menus.Bar) {
        for (const PlatformMenuItem& item : items)
            if (!item.Separator) commands.push_back(title + "/" + item.Title);
    }
    return commands;
}
