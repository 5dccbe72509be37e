// The menus of the interface file as the batch mode reads them without Qt:
// the shipped file, and files of the wrong shape, which give one log line
// or skip what they cannot use.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/interface_menus.h"
#include "app/rasterbench.h"
#include "support/testing.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

// Compares whole strings, so an entry matches only when menu and item agree exactly, as in
// "Ablage/Beenden".
bool Has(const std::vector<std::string>& list, const std::string& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

TEST(InterfaceMenus, TheShippedFileHoldsTheProgramsAndTheRuntimesItems)
{
    InterfaceMenus menus;
    LogCapture log;
    // An ASSERT, because each later check reads the menus this call fills in.
    ASSERT_TRUE(ReadInterfaceMenus(resourcePath("interface.json"), menus));
    EXPECT_TRUE(log.lines().empty());
    const std::vector<std::string> commands = InterfaceMenuCommands(menus);
    // The check runs one way: each command of the program must be in the file, while the file may
    // hold further items, such as those of the runtime below. The streamed command names the one
    // that is absent.
    for (const std::string& command : RasterbenchMenuCommands()) EXPECT_TRUE(Has(commands, command)) << command;
    // Compares the whole list, so a second item with the quit role would fail here as well.
    EXPECT_EQ(menus.QuitItems, std::vector<std::string>{"Ablage/Beenden"});
    // The runtime's items carry the tags of its menu-action table.
    const struct {
        const char* menu;
        const char* item;
        int64_t tag;
    } runtime[] = {
        {"Bearbeiten", "Fensterbild kopieren", 110},
        {"Bearbeiten", "Bildschirmtext kopieren", 111},
        {"Fenster", "Alle Fenster ausblenden", 200},
        {"Fenster", "Fenster 7 ausblenden", 228},
    };
    for (const auto& r : runtime) {
        const auto menu =
            std::find_if(menus.Bar.begin(), menus.Bar.end(), [&r](const auto& m) { return m.first == r.menu; });
        // Must stop the test on a failure: the next statement dereferences the iterator, and end()
        // points to no menu. The same holds for the item below.
        ASSERT_NE(menu, menus.Bar.end()) << r.menu;
        const auto item = std::find_if(menu->second.begin(), menu->second.end(),
                                       [&r](const PlatformMenuItem& i) { return i.Title == r.item; });
        ASSERT_NE(item, menu->second.end()) << r.item;
        EXPECT_EQ(item->Tag, r.tag) << r.item;
        EXPECT_TRUE(item->HasMenu);
        // The item names the menu it was found under, so code that is handed a lone item can still
        // tell its menu.
        EXPECT_EQ(item->MenuTitle, r.menu);
    }
}

TEST(InterfaceMenus, FilesOfTheWrongShape)
{
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/interface.json";
    const struct {
        const char* name;
        // The contents and log lines are built at run time, since the lines contain the path of
        // the temporary folder.
        std::string content;
        bool ok;
        std::string line;  // the log line; empty for none
        std::vector<std::string> commands;
    } cases[] = {
        {"no JSON", "menus: none", false, "ReadInterfaceMenus: The interface file " + path + " is not valid JSON.", {}},
        {"cut off",
         "{\"menus\": [{\"title\": \"A\"",
         false,
         "ReadInterfaceMenus: The interface file " + path + " is not valid JSON.",
         {}},
        {"not an object", "[1, 2]", false, "ReadInterfaceMenus: The interface file " + path + " has no menus.", {}},
        {"menus not a list",
         "{\"menus\": 3}",
         false,
         "ReadInterfaceMenus: The interface file " + path + " has no menus.",
         {}},
        {"odd entries are skipped",
         "{\"menus\": [1, {\"title\": 5}, {\"title\": \"A\", \"items\": [2, {\"title\": \"x\", \"tag\": \"7\"},"
         " {\"separator\": true}, {\"title\": \"\", \"tag\": 3}, {\"tag\": 4}, {\"title\": \"Q\", \"role\": "
         "\"quit\"}]},"
         " {\"title\": \"B\", \"items\": {}}]}",
         true,
         "",
         {"A/x", "A/Q"}},
        {"deeply nested lists",
         "{\"menus\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         true,
         "",
         {}},
        {"too large",
         std::string(4 * 1024 * 1024 + 1, ' '),
         false,
         "ReadInterfaceMenus: The interface file " + path + " is too large.",
         {}},
    };
    // The cases write to the same path in turn. The menus and the log capture are created anew in
    // each pass, so no line or menu of one case reaches the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(setbinarytofile(path, bytesof(c.content)), 0);
        InterfaceMenus menus;
        LogCapture log;
        EXPECT_EQ(ReadInterfaceMenus(path, menus), c.ok);
        // Compares the whole log, so a second line fails the case too. The oversized file is all
        // spaces and no valid JSON either; that its line speaks of the size shows that the size is
        // judged first.
        EXPECT_EQ(log.lines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        EXPECT_EQ(InterfaceMenuCommands(menus), c.commands);
    }
    // What the odd file keeps: the separator of menu A, the tag of no
    // integer as 0, the quit item, and menu B without items.
    ASSERT_EQ(setbinarytofile(path, bytesof(cases[4].content)), 0);
    InterfaceMenus menus;
    ASSERT_TRUE(ReadInterfaceMenus(path, menus));
    // Of the four entries in the list, the number 1 and the menu whose title is 5 are dropped,
    // which leaves A and B.
    ASSERT_EQ(menus.Bar.size(), 2u);
    // Three of the six entries of A remain: x, the separator and Q. The number 2, the empty title
    // and the entry without a title are dropped.
    ASSERT_EQ(menus.Bar[0].second.size(), 3u);
    EXPECT_EQ(menus.Bar[0].second[0].Tag, 0);
    EXPECT_TRUE(menus.Bar[0].second[1].Separator);
    EXPECT_EQ(menus.Bar[0].second[1].MenuTitle, "A");
    EXPECT_TRUE(menus.Bar[1].second.empty());
    EXPECT_EQ(menus.QuitItems, std::vector<std::string>{"A/Q"});

    // No file, or a folder, cannot be read.
    for (const std::string& missing : {folder + "/fehlt.json", folder}) {
        LogCapture log;
        // The menus still hold A and B from the read above, so the empty bar checked below shows
        // that a failed read clears what was there.
        EXPECT_FALSE(ReadInterfaceMenus(missing, menus));
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"ReadInterfaceMenus: The interface file " + missing + " cannot be read."});
        EXPECT_TRUE(menus.Bar.empty());
    }
}

}  // namespace
