// File panels handed to the main thread, paths from panel URLs, and the beep.

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tools/dialogs.h"
#include "tools/sound.h"

namespace {

// Checks the file panels, the conversion of panel URLs to paths and the beep against the headless
// platform. Panel answers are queued beforehand and used up one by one; the requests recorded by
// the platform then show how each panel was set up. The test body does not run on the platform's
// main thread, so a direct call exercises the handover, while a call inside a synchronous
// main-thread task exercises the direct way.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { installplatform(&hp); }
    void TearDown() override
    {
        // Work still waiting for the main thread is finished while the platform is installed.
        hp.drainMainQueue();
        installplatform(nullptr);
    }
    static PanelAnswer ok(std::vector<std::string> items) { return PanelAnswer{true, std::move(items)}; }
    HeadlessPlatform hp;
};

TEST_F(DialogTest, OpenPathFromTheProgramThreadWaitsForTheMainThread)
{
    // Two items are answered although only one may be chosen: the first is taken, and its %20
    // becomes a space.
    hp.queueOpenPanelAnswer(ok({"file:///Users/a/Bild%20eins.gr", "/second"}));
    std::string path = getopenpath("Grafik laden", "Bitte wählen", "gr", true, false);
    EXPECT_EQ(path, "/Users/a/Bild eins.gr");
    auto requests = hp.openPanelRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, "Grafik laden");
    EXPECT_EQ(requests[0].Message, "Bitte wählen");
    EXPECT_EQ(requests[0].Prompt,
              "\xC3\x96"
              "ffnen");
    EXPECT_EQ(requests[0].FileTypes, std::vector<std::string>{"gr"});
    EXPECT_FALSE(requests[0].AllowsMultipleSelection);
    EXPECT_TRUE(requests[0].ResolvesAliases);
    // The panel was requested from another thread, so this count shows that the call was really
    // handed to the main thread.
    EXPECT_EQ(hp.offMainThreadCalls(), 0);

    // Cancelled panels give the empty text.
    EXPECT_EQ(getopenpath("", "", "", true, false), "");
    // A cancelled answer wins over the path it carries, and an accepted one without items also
    // gives the empty text.
    hp.queueOpenPanelAnswer(PanelAnswer{false, {"/ignored"}});
    EXPECT_EQ(getopenpath("", "", "", true, false), "");
    hp.queueOpenPanelAnswer(ok({}));
    EXPECT_EQ(getopenpath("", "", "", true, false), "");
}

TEST_F(DialogTest, PanelsFromTheMainThreadRunDirectly)
{
    hp.queueOpenPanelAnswer(ok({"/a/b.gr"}));
    hp.queueSavePanelAnswer(ok({"file:///a/c.gr"}));
    std::string open, save;
    // The main thread is busy with this very task, so a panel call that queued itself and waited
    // would never return.
    hp.runOnMainSync([&] {
        open = getopenpath("t", "m", "", false, true);
        save = getsavepath("Neu.gr", "t", "m", "gr");
    });
    EXPECT_EQ(open, "/a/b.gr");
    EXPECT_EQ(save, "/a/c.gr");
    ASSERT_EQ(hp.openPanelRequests().size(), 1u);
    EXPECT_EQ(hp.openPanelRequests()[0].Prompt, "W\xC3\xA4hlen");  // may choose folders
    EXPECT_TRUE(hp.openPanelRequests()[0].FileTypes.empty());      // every file
}

TEST_F(DialogTest, SavePanelIsSetUpForSaving)
{
    hp.queueSavePanelAnswer(ok({"/tmp/x.gr"}));
    EXPECT_EQ(getsavepath("Bild.gr", "Sichern", "Wohin?", "PNG,TIF,JPG,GIF,BMP,PSD"), "/tmp/x.gr");
    auto r = hp.savePanelRequests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Prompt, "Sichern");
    EXPECT_EQ(r[0].NameFieldLabel, "Sichern unter:");
    EXPECT_EQ(r[0].NameField, "Bild.gr");
    // The list is split at its commas, with order and capitals kept.
    EXPECT_EQ(r[0].FileTypes, (std::vector<std::string>{"PNG", "TIF", "JPG", "GIF", "BMP", "PSD"}));
    EXPECT_TRUE(r[0].AllowsOtherFileTypes);
    EXPECT_TRUE(r[0].CanCreateDirectories);
    EXPECT_FALSE(r[0].ExtensionHidden);
    EXPECT_EQ(getsavepath("a", "b", "c", "gr"), "");  // no answer left: cancelled
}

TEST_F(DialogTest, MultipleChoicesFromTheOpenPanel)
{
    hp.queueOpenPanelAnswer(ok({"file:///x/1.png", "file:///x/2%25.png"}));
    std::vector<std::string> paths;
    hp.runOnMainSync([&] { paths = openpanel("t", "m", "png", true, true, false); });
    // Escapes are decoded once, so %25 gives a single percent sign, and the order of the choices
    // is kept.
    EXPECT_EQ(paths, (std::vector<std::string>{"/x/1.png", "/x/2%.png"}));
    EXPECT_TRUE(hp.openPanelRequests()[0].AllowsMultipleSelection);
}

TEST(UrlToPath, Cases)
{
    struct Case {
        std::string in, out;
    };
    std::vector<Case> cases = {
        {"file:///Users/a/Bild%20eins.gr", "/Users/a/Bild eins.gr"},
        {"file:///tmp/U%CC%88ber.gr",
         "/tmp/\xC3\x9C"
         "ber.gr"},  // decomposed umlaut is composed
        {"file://", ""},
        {"file:///a%2", "/a%2"},  // an unfinished escape stays
        {"file:///a%zz", "/a%zz"},
        {"/plain/100%20.gr", "/plain/100%20.gr"},  // a plain path keeps its percent signs
        {"/tmp/A\xCC\x8A", "/tmp/\xC3\x85"},
    };
    for (const Case& c : cases) EXPECT_EQ(urltopath(c.in), c.out) << c.in;
}

TEST_F(DialogTest, BeepPlaysTheSoundOnceWhilePlaying)
{
    sysbeep();
    // The sound still counts as playing, so this call neither restarts it nor falls back to the
    // platform's beep.
    sysbeep();
    EXPECT_EQ(hp.soundPlayCount(), 1);
    hp.setSoundPlaying(false);
    sysbeep();
    EXPECT_EQ(hp.soundPlayCount(), 2);
    EXPECT_EQ(hp.beepCount(), 0);
}

// Without the sound there is no playing state to hold back a repeat, so both calls beep.
TEST(Beep, WithoutTheSoundFileThePlatformBeeps)
{
    HeadlessPlatform hp;
    hp.setSoundAvailable(false);
    installplatform(&hp);
    sysbeep();
    sysbeep();
    EXPECT_EQ(hp.beepCount(), 2);
    EXPECT_EQ(hp.soundPlayCount(), 0);
    installplatform(nullptr);
}

}  // namespace
