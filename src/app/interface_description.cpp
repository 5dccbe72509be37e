// The whole interface file as the desktop shell builds its windows and menu
// bar from it, parsed with nlohmann's JSON library like the menus of the
// batch mode (interface_menus.cpp): the file is read by the program's
// parser alone, and the shell takes the parsed description.

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/inbound.h"
#include "tools/bytes.h"
#include "tools/files.h"

namespace {

using DescriptionJson = nlohmann::json;

// An interface file is a few kilobytes; a huge file is not one.
constexpr uintmax_t kLargestDescription = 4 * 1024 * 1024;

// The fallback covers a missing member and one of another type, but not an empty string:
// "application": "" gives an empty name, not the default.
std::string textOf(const DescriptionJson& object, const char* key, const std::string& fallback = "")
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Each element falls back on its own: a frame of [0, 0, 800] gives the width 800 and keeps the
// default height 428. The index is checked first because reading past the end of a const array is
// undefined in the library.
double numberOf(const DescriptionJson& array, size_t index, double fallback)
{
    if (!array.is_array() || index >= array.size() || !array[index].is_number()) return fallback;
    return array[index].get<double>();
}

// Only a JSON true counts; 1 or "true" in quotes reads as false.
bool flagOf(const DescriptionJson& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

InterfaceItem itemOf(const DescriptionJson& entry)
{
    InterfaceItem item;
    // A separator returns at once, so a title, key or tag written beside it is ignored.
    if (flagOf(entry, "separator")) {
        item.Separator = true;
        return item;
    }
    item.Title = textOf(entry, "title");
    // The presence of the member makes the item checkable, whatever its value: "checked": false is
    // an item with a check mark that starts off.
    item.Checkable = entry.contains("checked");
    item.Checked = flagOf(entry, "checked");
    item.Key = textOf(entry, "key");
    item.Quit = textOf(entry, "role") == "quit";
    const auto tag = entry.find("tag");
    // A tag written as 7.0 or "7" is no integer to the library and leaves 0.
    if (tag != entry.end() && tag->is_number_integer()) item.Tag = tag->get<int64_t>();
    return item;
}

void readMenus(const DescriptionJson& menus, InterfaceDescription& d)
{
    for (const DescriptionJson& menu : menus) {
        if (!menu.is_object()) continue;
        InterfaceMenu m;
        m.Title = textOf(menu, "title");
        if (m.Title.empty()) continue;
        const auto items = menu.find("items");
        // A titled menu without an item list is still kept, with no items.
        if (items != menu.end() && items->is_array()) {
            for (const DescriptionJson& entry : *items) {
                if (entry.is_object()) m.Items.push_back(itemOf(entry));
            }
        }
        d.Menus.push_back(std::move(m));
    }
}

// The windows, each number 0..12 once; the reason in error otherwise.
bool readWindows(const DescriptionJson& windows, const std::string& name, InterfaceDescription& d, std::string& error)
{
    std::vector<bool> seen(13, false);
    for (const DescriptionJson& window : windows) {
        InterfaceWindow w;
        // An entry that is no object gets the end iterator, keeps the number -1 and is refused
        // below.
        const auto number = window.is_object() ? window.find("number") : window.end();
        // A number written as 3.0 is the number 3, as for other JSON readers.
        if (number != window.end() && number->is_number()) {
            const double v = number->get<double>();
            // The range is tested before the cast, since converting a double that does not fit is
            // undefined. 3.5 is cut to 3, differs from it, and so leaves the number at -1.
            if (v >= 0 && v <= 12 && v == static_cast<double>(static_cast<int64_t>(v)))
                w.Number = static_cast<int64_t>(v);
        }
        // The range tests come before the lookup, so that -1 never becomes an index into seen.
        if (w.Number < 0 || w.Number > 12 || seen[static_cast<size_t>(w.Number)]) {
            error = name + " has a bad or repeated window number";
            return false;
        }
        seen[static_cast<size_t>(w.Number)] = true;
        w.Title = textOf(window, "title");
        const auto frame = window.find("frame");
        if (frame != window.end()) {
            w.Width = numberOf(*frame, 2, w.Width);
            w.Height = numberOf(*frame, 3, w.Height);
        }
        d.Windows.push_back(std::move(w));
    }
    // Repeats were refused above, so only gaps remain to be found; the lowest one is reported. A
    // file with windows 0..11 fails with "lacks window 12".
    for (size_t n = 0; n < seen.size(); ++n) {
        if (!seen[n]) {
            error = name + " lacks window " + std::to_string(n);
            return false;
        }
    }
    return true;
}

void readDocumentTypes(const DescriptionJson& types, InterfaceDescription& d)
{
    for (const DescriptionJson& type : types) {
        if (!type.is_object()) continue;
        InterfaceDocumentType t;
        t.Name = textOf(type, "name");
        t.Mime = textOf(type, "mime");
        const auto extensions = type.find("extensions");
        if (extensions != type.end() && extensions->is_array()) {
            // An extension that is no string keeps its place in the list as an empty string.
            for (const DescriptionJson& e : *extensions)
                t.Extensions.push_back(e.is_string() ? e.get<std::string>() : "");
        }
        d.DocumentTypes.push_back(std::move(t));
    }
}

// Both required lists are checked before anything is stored, but a window error comes after the
// menus were read and leaves d partly filled; the caller clears it. Document types are optional.
bool readDescription(const DescriptionJson& root, const std::string& name, InterfaceDescription& d, std::string& error)
{
    const auto windows = root.find("windows");
    const auto menus = root.find("menus");
    if (windows == root.end() || !windows->is_array() || menus == root.end() || !menus->is_array()) {
        error = name + " has no windows or no menus";
        return false;
    }
    d.Application = textOf(root, "application", "Rasterbench");
    readMenus(*menus, d);
    if (!readWindows(*windows, name, d, error)) return false;
    const auto types = root.find("documentTypes");
    if (types != root.end() && types->is_array()) readDocumentTypes(*types, d);
    return true;
}

}  // namespace

// The description is reset at the start and again on failure, so the caller gets either a complete
// one or the defaults. The error text is written only on failure and is not cleared on success.
bool InboundReadInterface(const std::string& path, InterfaceDescription& description, std::string& error)
{
    description = InterfaceDescription{};
    const std::string name = "the interface file " + path;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path, failed);
    // This test must precede the size test: on failure file_size returns the largest uintmax_t,
    // which would be reported as a file that is too large.
    if (failed || fileexists(path) != 1) {
        error = "cannot read " + name;
        return false;
    }
    if (size > kLargestDescription) {
        error = name + " is too large";
        return false;
    }
    const ByteArray bytes = getbinaryfromfile(path);
    // The parser reports bad input by a discarded value; the catch is for
    // the library's other errors, so that nothing leaves the program.
    try {
        const DescriptionJson root = DescriptionJson::parse(bytes.begin(), bytes.end(), nullptr, false);
        // Well-formed JSON whose root is no object, such as a bare list, gets the same message as
        // a syntax error.
        if (root.is_discarded() || !root.is_object()) {
            error = name + " is not valid JSON";
            return false;
        }
        if (readDescription(root, name, description, error)) return true;
    } catch (const std::exception& e) {
        error = name + " cannot be read: " + e.what();
    }
    description = InterfaceDescription{};
    return false;
}
