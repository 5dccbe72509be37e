// The documents folder and the font-name form of the window set-up.

#include "windows/runtime_fixture.h"

#include <filesystem>

#include "support/testing.h"
#include "text/text_window.h"
#include "windows/window_init.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(RuntimeTest, DocumentPathFollowsTheApplication)
{
    namespace fs = std::filesystem;
    std::string root = makeTempFolder();
    fs::create_directories(root + "/with/Dokumente");
    fs::create_directories(root + "/Project/Build/Products/Debug");
    struct Case {
        std::string application, documents;
    };
    // The three outcomes: a Dokumente folder beside the application wins; from
    // Build/Products/Debug the path leads out of the project to KP-Tools next to it; otherwise the
    // application's own folder is used. KP-Tools and plain are not created here, so neither has to
    // exist.
    std::vector<Case> cases = {
        {root + "/with/Pictoframe.app", root + "/with/Dokumente/"},
        {root + "/Project/Build/Products/Debug/Pictoframe.app", root + "/KP-Tools/"},
        {root + "/plain/Pictoframe.app", root + "/plain/"},
    };
    for (const Case& c : cases) {
        hp_.setApplicationPath(c.application);
        t_InitDocumentPath();
        EXPECT_EQ(t_DocumentPath, c.documents) << c.application;
    }
}

TEST_F(RuntimeTest, FontNameFormSetsUpATextWindow)
{
    ready();
    LogCapture log;
    // This form takes columns, rows and one border where the other takes pixels. An unknown font
    // name ends the set-up, and the same window can be set up afterwards.
    t_InitWindow(1, 8, 40, 12, 4, "Nichts.font");
    EXPECT_EQ(withoutUpdateProcess(log.lines()).back(), "t_InitWindow: Font 'Nichts.font' not found.");
    EXPECT_FALSE(t_WindowRecord(1).Initialized);

    t_InitWindow(1, 8, 40, 12, 4, "MenloRegular 16x32.font");
    settleUpdateProcess();
    const t_Window& w = t_WindowRecord(1);
    ASSERT_TRUE(w.Initialized);
    // Cells times the font's cell size: 40 x 16 = 640 and 12 x 32 = 384.
    EXPECT_EQ(w.Width, 640);
    EXPECT_EQ(w.Height, 384);
    EXPECT_EQ(w.TextWidth, 40);
    EXPECT_EQ(w.TextHeight, 12);
    EXPECT_EQ(w.BorderWidth, 4);
    EXPECT_EQ(w.BorderHeight, 4);
    EXPECT_TRUE(w.AutoUpdate);
    // Each cell needs two bytes, one character and one colour, so at least 960 here; rounding the
    // block's start down can add more.
    EXPECT_EQ(w.TextMemoryEnd - w.TextMemoryStart + 1 >= 2 * 40 * 12, true);
}

}  // namespace
