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

// The table t_MenuActionTable: 37 records (tags 200 ... 231, then 110 ...
// 114, each with the action of its own tag), fixed in number when the
// program is built. It is this module's own state, kept in menus.cpp under
// one short lock; the functions below read copies of its records and
// change them. It counts as empty (t_MenuActionIndex finds nothing) until
// t_InitMemory has finished. FileName and FilePath are written on the main
// thread before the menu event that reports the choice is queued, so a
// program that reads the record after taking that event out sees them.
inline constexpr size_t t_MenuActionCount = 37;

// A copy of the record at this index (0 ... 36); an empty record (Tag 0)
// with "t_MenuActionAt: Index out of range." for any other index.
t_MenuAction t_MenuActionAt(int64_t index);
// Replaces the record at this index, as a program does that gives an item
// its file dialog; false with "t_SetMenuAction: Index out of range." for
// an index outside the table.
bool t_SetMenuAction(int64_t index, const t_MenuAction& action);
// Notes the path chosen in the file dialog of the record at this index in
// its FilePath, and its last component in FileName (both empty when the
// dialog was cancelled, path empty). Nothing for an index outside the table.
void t_SetMenuActionPath(int64_t index, const std::string& path);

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
