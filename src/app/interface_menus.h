#pragma once
// The menu bar of the interface file, read without Qt: the batch mode builds
// its headless menu bar from it, so that every item the desktop shows, the
// program's commands and the runtime's own items alike, can be chosen with
// --menu, and "rasterbench --help" lists them.

#include <string>
#include <utility>
#include <vector>

#include "seam/platform.h"

struct InterfaceMenus {
    // The menus in the order of the file, each a title and its items in
    // order (separators included, as the desktop's menu bar holds them;
    // every item names its menu and carries its tag).
    std::vector<std::pair<std::string, std::vector<PlatformMenuItem>>> Bar;
    // The items that end the application ("role": "quit"), as "MENU/ITEM".
    std::vector<std::string> QuitItems;
};

// Reads the menus of the interface file at path. False, after one line in
// the log, when the file cannot be read, is larger than 4 MiB, is no JSON
// or has no list of menus; menus or items of the wrong shape are skipped.
bool ReadInterfaceMenus(const std::string& path, InterfaceMenus& menus);

// Every item of the menus (no separators) as "MENU/ITEM", in order.
std::vector<std::string> InterfaceMenuCommands(const InterfaceMenus& menus);
