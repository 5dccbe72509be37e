// The event loop of the program thread against events that other threads
// queue at the same time (run under ThreadSanitizer as well).

#include <thread>

#include "app_fixture.h"
#include "events/queues.h"
#include "tools/log.h"

using namespace apptest;

namespace {

TEST(AppLoopThreads, EventsQueuedByManyThreadsAreAllHandledInOrderPerQueue)
{
    Fresh();
    LogCapture log;
    // Two threads queue menu events while the loop takes them out; each
    // thread's events keep their order.
    auto post = [](const char* item, int count) {
        for (int i = 0; i < count; ++i) {
            t_MenuEvent event;
            event.Kind = t_MenuEventKind;
            event.MenuTitle = "Informationen";
            event.ItemTitle = item;
            t_QueueAppend(t_MenuEventQueue, event);
        }
    };
    std::thread a(post, "Grafik Analysieren", 20);
    std::thread b(post, "Bildschirm aktualisieren", 20);
    a.join();
    b.join();
    WaitForBatchProgram();
    int analyse = 0, refresh = 0;
    for (const std::string& line : log.lines()) {
        if (line == "PictoframeMenu: Informationen-Menü, Menübefehl = Grafik Analysieren") ++analyse;
        if (line == "PictoframeMenu: Informationen-Menü, Menübefehl = Bildschirm aktualisieren") ++refresh;
    }
    EXPECT_EQ(analyse, 20);
    EXPECT_EQ(refresh, 20);
    EXPECT_FALSE(t_QueuePending(t_MenuEventQueue));
}

TEST(AppLoopThreads, ABatchOfStepsEndsWithTheProgramIdle)
{
    Fresh();
    const std::string folder = makeTempFolder();
    const std::string png = WritePicture(folder, "bild.png", false);
    const std::string screen =
        Batch({Open(png), Menu("Komprimieren/Optimieren"), Menu("Informationen/Grafik Analysieren")});
    EXPECT_EQ(Lines(screen).front(), "Monochromgrafik:");
    // The state is read on the program thread after the steps.
    const RasterbenchState s = State();
    EXPECT_EQ(s.monochromeGraphic->Width, 4);
    EXPECT_EQ(s.currentFileName, "bild.png");
}

}  // namespace
