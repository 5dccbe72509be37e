#pragma once
// The menu-action table and the menu operations. The table tells the menu
// event handler what an item with a known tag does and holds the texts and
// results of the item's file dialog. Menus are named by the title of their
// item in the main menu bar, items by their position from 0 (65535: the
// last item) or their title.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct t_MenuAction {
    int64_t Tag = 0;        // tag of the menu item the record belongs to
    int64_t Action = 0;     // action code the menu event handler carries out
    std::string Title;      // title of the file dialog the action opens
    std::string Note;       // message shown in that dialog
    std::string FileName;   // last path component of the chosen file
    std::string FileTypes;  // comma-separated types the dialog offers
    std::string FilePath;   // full path of the chosen file
};

// The table: 37 records (tags 200 ... 231, then 110 ... 114, each with the
// action of its own tag), fixed when the program is built; it never grows,
// shrinks or moves, so the main thread may look into it at any time. It
// counts as empty (t_MenuActionIndex finds nothing) until t_InitMemory has
// finished. FileName and FilePath are written on the main thread before
// the menu event that reports the choice is queued; the program reads them
// after taking that event out, so the menu queue's lock orders the
// accesses.
inline constexpr size_t t_MenuActionCount = 37;
extern std::array<t_MenuAction, t_MenuActionCount> t_MenuActionTable;

// Position of the last item.
inline constexpr int64_t t_LastMenuItem = 65535;

// Index of the first record with this tag; -1 for tag 0 and unknown tags.
int64_t t_MenuActionIndex(int64_t tag);
// Position of the first item with this title; -1 none; -2 (with
// "t_MenuItemIndex: Menu not found.") when there is no such menu.
int64_t t_MenuItemIndex(const std::string& menuTitle, const std::string& itemTitle);
void t_MenuItemDelete(const std::string& menuTitle, int64_t position);
// Shows (checked true) or takes away the check mark of the item with this
// title; "t_MenuItemCheck: Menu not found." or "t_MenuItemCheck: Item not
// found." when there is none.
void t_MenuItemCheck(const std::string& menuTitle, const std::string& itemTitle, bool checked);
std::string t_MenuItemTitle(const std::string& menuTitle, int64_t position);
// Enables the item with this title, or greys it out (enabled false) so that
// the desktop does not let it be chosen. False, without a log line, when
// the menu bar holds no such item: a program greys the items it knows, and a
// menu bar without them (a test's, the command line's) is no failure.
bool t_MenuItemEnable(const std::string& menuTitle, const std::string& itemTitle, bool enabled);

// Gives every record of the table its first contents again (the test
// reset: tests change the dialog texts of records).
void t_ResetMenuActionTable();
// Removes the desktop's automatic items from the edit and window menus
// (called once by t_InitMemory, on its thread).
void t_TrimMenus();
