#include "windows/menus.h"

#include <mutex>

#include "seam/platform.h"
#include "tools/files.h"
#include "tools/log.h"
#include "windows/memory.h"

namespace {

// The records as the program starts with them.
std::array<t_MenuAction, t_MenuActionCount> firstMenuActions()
{
    std::array<t_MenuAction, t_MenuActionCount> table;
    size_t at = 0;
    for (int64_t tag = 200; tag <= 231; ++tag) table[at++].Tag = tag;
    for (int64_t tag = 110; tag <= 114; ++tag) table[at++].Tag = tag;
    for (t_MenuAction& a : table) a.Action = a.Tag;
    return table;
}

// t_MenuActionTable and the lock that guards every record of it: the main
// thread writes the chosen paths while the program may read or set up
// records.
std::mutex tableLock;
std::array<t_MenuAction, t_MenuActionCount> menuActions = firstMenuActions();

bool inTable(int64_t index) { return index >= 0 && static_cast<uint64_t>(index) < t_MenuActionCount; }

}  // namespace

void t_ResetMenuActionTable()
{
    std::lock_guard<std::mutex> lock(tableLock);
    menuActions = firstMenuActions();
}

int64_t t_MenuActionIndex(int64_t tag)
{
    if (tag == 0 || !t_IsReady()) return -1;
    std::lock_guard<std::mutex> lock(tableLock);
    for (size_t i = 0; i < menuActions.size(); ++i)
        if (menuActions[i].Tag == tag) return static_cast<int64_t>(i);
    return -1;
}

t_MenuAction t_MenuActionAt(int64_t index)
{
    if (!inTable(index)) {
        kplog("t_MenuActionAt: Index out of range.");
        return t_MenuAction{};
    }
    std::lock_guard<std::mutex> lock(tableLock);
    return menuActions[static_cast<size_t>(index)];
}

bool t_SetMenuAction(int64_t index, const t_MenuAction& action)
{
    if (!inTable(index)) {
        kplog("t_SetMenuAction: Index out of range.");
        return false;
    }
    std::lock_guard<std::mutex> lock(tableLock);
    menuActions[static_cast<size_t>(index)] = action;
    return true;
}

void t_SetMenuActionPath(int64_t index, const std::string& path)
{
    if (!inTable(index)) return;
    const std::string name = path.empty() ? std::string() : filenamefrompath(path);
    std::lock_guard<std::mutex> lock(tableLock);
    t_MenuAction& record = menuActions[static_cast<size_t>(index)];
    record.FilePath = path;
    record.FileName = name;
}

int64_t t_MenuItemIndex(const std::string& menuTitle, const std::string& itemTitle)
{
    int64_t result = onmainsync([&]() -> int64_t {
        Platform& p = platform();
        if (!p.hasMenu(menuTitle)) return -2;
        std::vector<PlatformMenuItem> items = p.menuItems(menuTitle);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].Title == itemTitle) return static_cast<int64_t>(i);
        return -1;
    });
    if (result == -2) kplog("t_MenuItemIndex: Menu not found.");
    return result;
}

namespace {

// The position an argument names in a menu of count items; -1 when it names
// none. 65535 is the last item of a non-empty menu.
int64_t resolvePosition(int64_t position, int64_t count)
{
    if (position == t_LastMenuItem && count > 0) return count - 1;
    if (position < 0 || position >= count) return -1;
    return position;
}

}  // namespace

void t_MenuItemDelete(const std::string& menuTitle, int64_t position)
{
    // 0: removed, 1: no menu, 2: bad position.
    int outcome = onmainsync([&]() -> int {
        Platform& p = platform();
        if (!p.hasMenu(menuTitle)) return 1;
        int64_t count = static_cast<int64_t>(p.menuItems(menuTitle).size());
        int64_t at = resolvePosition(position, count);
        if (at < 0) return 2;
        p.removeMenuItem(menuTitle, at);
        return 0;
    });
    if (outcome == 1) kplog("t_MenuItemDelete: Menu not found.");
    if (outcome == 2) kplog("t_MenuItemDelete: Item position out of range");
}

void t_MenuItemCheck(const std::string& menuTitle, const std::string& itemTitle, bool checked)
{
    // 0: done, 1: no menu, 2: no such item.
    const int outcome = onmainsync([&]() -> int {
        Platform& p = platform();
        if (!p.hasMenu(menuTitle)) return 1;
        const std::vector<PlatformMenuItem> items = p.menuItems(menuTitle);
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].Separator && items[i].Title == itemTitle) {
                return p.setMenuItemChecked(menuTitle, static_cast<int64_t>(i), checked) ? 0 : 2;
            }
        }
        return 2;
    });
    if (outcome == 1) kplog("t_MenuItemCheck: Menu not found.");
    if (outcome == 2) kplog("t_MenuItemCheck: Item not found.");
}

std::string t_MenuItemTitle(const std::string& menuTitle, int64_t position)
{
    int outcome = 0;
    std::string title = onmainsync([&]() -> std::string {
        Platform& p = platform();
        if (!p.hasMenu(menuTitle)) {
            outcome = 1;
            return {};
        }
        std::vector<PlatformMenuItem> items = p.menuItems(menuTitle);
        int64_t at = resolvePosition(position, static_cast<int64_t>(items.size()));
        if (at < 0) {
            outcome = 2;
            return {};
        }
        return items[static_cast<size_t>(at)].Separator ? std::string() : items[static_cast<size_t>(at)].Title;
    });
    if (outcome == 1) kplog("t_MenuItemTitle: Menu not found.");
    if (outcome == 2) kplog("t_MenuItemTitle: Item position out of range");
    return title;
}

bool t_MenuItemEnable(const std::string& menuTitle, const std::string& itemTitle, bool enabled)
{
    return onmainsync([&] { return platform().setMenuItemEnabled(menuTitle, itemTitle, enabled); });
}

void t_TrimMenus()
{
    // The desktop adds these items to every edit menu; the runtime's programs
    // have no use for them. Both the German and the English titles are
    // tried, so the language the menu bar does not have reports its missing
    // menus; that is part of the normal start output.
    const char* editItems[] = {"Special Characters\u2026", "Emoji & Symbols", "Emoji & Symbole",
                               "Start Dictation\u2026", "Diktat starten \u2026"};
    for (const char* title : editItems) {
        for (const char* menu : {"Bearbeiten", "Edit"}) {
            int64_t at = t_MenuItemIndex(menu, title);
            if (at >= 0) t_MenuItemDelete(menu, at);
        }
    }
    // A separator left at the end of an edit menu goes too.
    for (const char* menu : {"Bearbeiten", "Edit"}) {
        if (t_MenuItemTitle(menu, t_LastMenuItem).empty()) t_MenuItemDelete(menu, t_LastMenuItem);
    }
    const char* windowItems[] = {"Tile Window to Left of Screen", "Tile Window to Right of Screen", "Vollbildmodus"};
    for (const char* title : windowItems) {
        int64_t at = t_MenuItemIndex("Fenster", title);
        if (at >= 0) {
            kplog(std::string("*** Found Fenster Menu Item ") + title);
            t_MenuItemDelete("Fenster", at);
        }
        at = t_MenuItemIndex("Window", title);
        if (at >= 0) {
            kplog(std::string("*** Found Window Menu Item ") + title);
            t_MenuItemDelete("Window", at);
        }
    }
}
