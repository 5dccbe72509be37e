// Undo and redo of the commands that change the graphics or the font: every
// such command is recorded as a step with the state before it, and
// "Widerrufen" and "Wiederholen" exchange the present state with a step's.
// Nothing here touches a file: undoing an open or a save leaves the files
// as they are.

#include <utility>

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "app/history.h"

using namespace rb;

namespace {

// The history of the program thread. Its budget is the size of the
// emulated memory (16 MiB): a 640 x 400 picture in all three graphics keeps
// a few steps, a photograph its last one only.
StepHistory& History()
{
    static StepHistory history(t_MemorySize);
    return history;
}

// True while a recorded command runs: a command that runs another one (the
// file dispatch runs an open command) is one step.
bool recording = false;

// Clears the three graphic windows, gives them their titles back and shows
// the restored graphics with the operation line.
void ShowRestored(const std::string& operation)
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    const g_Graphic* graphics[] = {&*s.colorGraphic, &*s.monochromeGraphic, &*s.argbGraphic};
    for (uint8_t w : {kColorWindow, kMonochromeWindow, kARGBWindow}) {
        g_ClearScreen(w, 0, -1);
        t_WindowTitle(w, s.graphicTitles[w - kColorWindow]);
        // A window whose graphic is gone shows its empty screen now; the
        // others are redrawn when their graphic is drawn.
        if (!Present(*graphics[w - kColorWindow]) && t_IsReady()) t_WindowUpdate(w, false);
    }
    ShowGraphics(operation, -1);
}

// The line under the report: how many steps are left either way.
void StepsLine()
{
    const StepHistory& h = History();
    Line("Schritte: " + Grouped(static_cast<int64_t>(h.undoSteps())) + " zu widerrufen, " +
         Grouped(static_cast<int64_t>(h.redoSteps())) + " zu wiederholen.");
}

}  // namespace

void UndoStep()
{
    const std::optional<std::string> name = History().undo(RasterbenchData());
    if (!name) {
        ClearText();
        Line("Es gibt nichts zu widerrufen.");
        return;
    }
    ShowRestored("Widerrufen: " + *name);
    StepsLine();
}

void RedoStep()
{
    const std::optional<std::string> name = History().redo(RasterbenchData());
    if (!name) {
        ClearText();
        Line("Es gibt nichts zu wiederholen.");
        return;
    }
    ShowRestored("Wiederholen: " + *name);
    StepsLine();
}

void RecordedStep(const std::string& name, const std::function<void()>& command)
{
    if (recording || History().budget() == 0) {
        command();
        return;
    }
    // The copy is whole values: graphics that come to share their pixels
    // make it cheap without a change here.
    RasterbenchState before = RasterbenchData();
    recording = true;
    command();
    recording = false;
    if (!SameRasterbenchState(before, RasterbenchData())) History().record(name, std::move(before));
}

void SetHistoryBudget(int64_t bytes) { History().setBudget(bytes); }
int64_t HistoryBudget() { return History().budget(); }

namespace rb {

bool CanUndo() { return History().undoSteps() > 0; }
bool CanRedo() { return History().redoSteps() > 0; }

}  // namespace rb
