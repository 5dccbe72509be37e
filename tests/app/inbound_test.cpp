// The way in for the front ends where it decides something: the interface
// description the shell builds its windows and menus from (the shipped
// file, and files the shell must refuse with their reason), and what the
// routines do before the runtime is set up.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/inbound.h"
#include "app/interface_menus.h"
#include "support/testing.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

// Reads the shipped file through both readers and compares the results position by position, so a
// menu or item that only one of them drops or reorders fails here. The size checks are ASSERTs
// because the indexing after them would run past the end of the shorter list.
TEST(InboundInterface, TheShippedFileGivesEveryWindowAndTheBatchModesMenus)
{
    InterfaceDescription d;
    std::string error;
    ASSERT_TRUE(InboundReadInterface(resourcePath("interface.json"), d, error)) << error;
    EXPECT_EQ(d.Application, "Rasterbench");
    ASSERT_EQ(d.Windows.size(), 13u);
    std::vector<int64_t> numbers;
    for (const InterfaceWindow& w : d.Windows) {
        numbers.push_back(w.Number);
        EXPECT_GT(w.Width, 0);
        EXPECT_GT(w.Height, 0);
    }
    // The file may list its windows in any order. Thirteen sorted numbers that equal 0 to 12 also
    // prove that none is missing or repeated.
    std::sort(numbers.begin(), numbers.end());
    for (int64_t n = 0; n < 13; ++n) EXPECT_EQ(numbers[static_cast<size_t>(n)], n);
    // The same menus, items, tags and quit item as the batch mode reads.
    InterfaceMenus menus;
    ASSERT_TRUE(ReadInterfaceMenus(resourcePath("interface.json"), menus));
    ASSERT_EQ(d.Menus.size(), menus.Bar.size());
    std::vector<std::string> quit;
    for (size_t m = 0; m < d.Menus.size(); ++m) {
        EXPECT_EQ(d.Menus[m].Title, menus.Bar[m].first);
        ASSERT_EQ(d.Menus[m].Items.size(), menus.Bar[m].second.size()) << d.Menus[m].Title;
        for (size_t i = 0; i < d.Menus[m].Items.size(); ++i) {
            const InterfaceItem& item = d.Menus[m].Items[i];
            EXPECT_EQ(item.Title, menus.Bar[m].second[i].Title);
            EXPECT_EQ(item.Separator, menus.Bar[m].second[i].Separator);
            EXPECT_EQ(item.Tag, menus.Bar[m].second[i].Tag);
            // Collected as "menu/item" in bar order, the form and order in which QuitItems is
            // compared below.
            if (item.Quit) quit.push_back(d.Menus[m].Title + "/" + item.Title);
        }
    }
    EXPECT_EQ(quit, menus.QuitItems);
    EXPECT_FALSE(d.DocumentTypes.empty());
}

// Each case overwrites the same path, so every expected message can start with the same name. A
// refused file must give its exact reason and leave no windows in the description.
TEST(InboundInterface, FilesTheShellRefusesWithTheirReason)
{
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/interface.json";
    const std::string name = "the interface file " + path;
    std::string windows;
    // Thirteen window objects joined by commas, with none before the first: {"number": 0},
    // {"number": 1} and so on up to 12.
    for (int n = 0; n <= 12; ++n)
        windows += std::string(n == 0 ? "" : ", ") + "{\"number\": " + std::to_string(n) + "}";
    // Several cases also pin the order of the checks. The oversized file is 4 MiB + 1 spaces,
    // which is no JSON either, yet the size is reported. The lone window 13 is refused for its
    // number, not for the absent window 0. With only 0 and 2 present, the lowest gap, 1, is named.
    // An empty menu list is accepted, while an absent one is refused.
    const struct {
        const char* label;
        std::string content;
        std::string error;  // empty: read
    } cases[] = {
        {"no JSON", "windows: none", name + " is not valid JSON"},
        {"a list", "[1]", name + " is not valid JSON"},
        {"no menus", "{\"windows\": [" + windows + "]}", name + " has no windows or no menus"},
        {"no windows", "{\"menus\": []}", name + " has no windows or no menus"},
        {"a number twice", "{\"menus\": [], \"windows\": [" + windows + ", {\"number\": 3}]}",
         name + " has a bad or repeated window number"},
        {"a number too large", "{\"menus\": [], \"windows\": [{\"number\": 13}]}",
         name + " has a bad or repeated window number"},
        {"a window without number", "{\"menus\": [], \"windows\": [{\"title\": \"x\"}]}",
         name + " has a bad or repeated window number"},
        {"a window missing", "{\"menus\": [], \"windows\": [{\"number\": 0}, {\"number\": 2}]}",
         name + " lacks window 1"},
        {"too large", std::string(4 * 1024 * 1024 + 1, ' '), name + " is too large"},
        {"the least", "{\"menus\": [], \"windows\": [" + windows + "]}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(setbinarytofile(path, bytesof(c.content)), 0);
        // A fresh description for each case, so windows read by an earlier one cannot hide in the
        // count.
        InterfaceDescription d;
        std::string error;
        EXPECT_EQ(InboundReadInterface(path, d, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(d.Windows.size(), c.error.empty() ? 13u : 0u);
    }
    // Kept out of the table because the loop writes its file before reading it.
    std::string error;
    InterfaceDescription d;
    EXPECT_FALSE(InboundReadInterface(folder + "/fehlt.json", d, error));
    EXPECT_EQ(error, "cannot read the interface file " + folder + "/fehlt.json");
}

TEST(InboundInterface, MenusAndWindowsTakeWhatTheFileSays)
{
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/interface.json";
    std::string windows;
    for (int n = 0; n <= 12; ++n) {
        // Window 4 gets a complete frame; window 5 gets one of three entries, the third a string.
        windows += std::string(n == 0 ? "" : ", ") + "{\"number\": " + std::to_string(n) + ", \"title\": \"W" +
                   std::to_string(n) + "\"" + (n == 4 ? ", \"frame\": [1, 2, 300, 200]" : "") +
                   (n == 5 ? ", \"frame\": [1, 2, \"x\"]" : "") + "}";
    }
    const std::string content =
        "{\"application\": \"Probe\", \"windows\": [" + windows +
        "], \"menus\": [{\"title\": \"\"}, {\"title\": \"A\", \"items\": [{\"title\": \"Auf\", \"key\": \"Ctrl+O\","
        " \"tag\": 7}, {\"separator\": true}, {\"title\": \"An\", \"checked\": false}, {\"title\": \"Ende\","
        " \"role\": \"quit\"}]}], \"documentTypes\": [{\"name\": \"G\", \"mime\": \"x/g\", \"extensions\": [\"gr\"]}]}";
    ASSERT_EQ(setbinarytofile(path, bytesof(content)), 0);
    InterfaceDescription d;
    std::string error;
    ASSERT_TRUE(InboundReadInterface(path, d, error)) << error;
    EXPECT_EQ(d.Application, "Probe");
    ASSERT_EQ(d.Menus.size(), 1u);  // a menu without title is left out
    const std::vector<InterfaceItem>& items = d.Menus[0].Items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Key, "Ctrl+O");
    EXPECT_EQ(items[0].Tag, 7);
    // An item is checkable when the file gives it a "checked" key, whatever its value: "Auf" has
    // none, while "An" has false and so is checkable but not checked.
    EXPECT_FALSE(items[0].Checkable);
    EXPECT_TRUE(items[1].Separator);
    EXPECT_TRUE(items[2].Checkable);
    EXPECT_FALSE(items[2].Checked);
    EXPECT_TRUE(items[3].Quit);
    // The size is the third and fourth entry of the frame [1, 2, 300, 200]. Index 4 is window 4
    // because the loop above wrote the windows in ascending order.
    EXPECT_EQ(d.Windows[4].Width, 300);
    EXPECT_EQ(d.Windows[4].Height, 200);
    // A frame without its sizes keeps the default ones.
    EXPECT_EQ(d.Windows[5].Width, 640);
    EXPECT_EQ(d.Windows[5].Height, 428);
    ASSERT_EQ(d.DocumentTypes.size(), 1u);
    EXPECT_EQ(d.DocumentTypes[0].Extensions, std::vector<std::string>{"gr"});
}

}  // namespace
