// The undo history on its own: steps exchanged with the present state, redo
// steps dropped by a new step, and the budget that drops the oldest steps
// first but always keeps the step next to the present one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history.h"

namespace {

// What a step of these tests costs beside its pixels: the history's fixed
// amount for a record and the state's two-letter file name.
constexpr int64_t kRecord = 1024 + 2;

// A state whose monochrome graphic holds bytes bytes of value mark, and
// whose file name tells it apart.
RasterbenchState StateOf(uint8_t mark, size_t bytes)
{
    RasterbenchState s;
    g_Graphic& g = s.monochromeGraphic.edit();
    g.Width = static_cast<int64_t>(bytes);
    g.Height = 1;
    g.Data = ByteArray(bytes, mark);
    s.currentFileName = "s" + std::to_string(mark);
    return s;
}

uint8_t MarkOf(const RasterbenchState& s)
{
    return s.monochromeGraphic->Data.empty() ? 0 : s.monochromeGraphic->Data[0];
}

// Records steps 1 ... n: step k turns state k - 1 into state k (each of
// bytes[k - 1] bytes); the present state is state n.
RasterbenchState Chain(StepHistory& history, const std::vector<size_t>& bytes)
{
    RasterbenchState present = StateOf(0, 0);
    for (size_t k = 1; k <= bytes.size(); ++k) {
        history.record("step " + std::to_string(k), std::move(present));
        present = StateOf(static_cast<uint8_t>(k), bytes[k - 1]);
    }
    return present;
}

TEST(StepHistory, UndoAndRedoExchangeThePresentStateWithTheSteps)
{
    StepHistory history(1 << 20);
    RasterbenchState present = Chain(history, {10, 20, 30});
    const std::string names[] = {"step 3", "step 2", "step 1"};
    for (int k = 3; k >= 1; --k) {
        EXPECT_EQ(history.nextUndo(), names[3 - k]);
        EXPECT_EQ(history.undo(present), names[3 - k]);
        EXPECT_EQ(MarkOf(present), k - 1);
    }
    EXPECT_FALSE(history.undo(present).has_value());
    EXPECT_EQ(MarkOf(present), 0);
    EXPECT_EQ(history.redoSteps(), 3u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(history.redo(present), names[3 - k]);
        ASSERT_EQ(MarkOf(present), k);
        EXPECT_EQ(present.monochromeGraphic->Data.size(), size_t(10 * k));
        EXPECT_EQ(present.currentFileName, "s" + std::to_string(k));
    }
    EXPECT_FALSE(history.redo(present).has_value());
    EXPECT_EQ(MarkOf(present), 3);
    EXPECT_EQ(history.undoSteps(), 3u);
    EXPECT_EQ(history.heldBytes(), 3 * kRecord + 10 + 20);
}

TEST(StepHistory, ANewStepDropsTheStepsToRedo)
{
    StepHistory history(1 << 20);
    RasterbenchState present = Chain(history, {10, 20, 30});
    history.undo(present);
    history.undo(present);
    ASSERT_EQ(history.redoSteps(), 2u);
    history.record("other", std::move(present));
    present = StateOf(9, 5);
    EXPECT_EQ(history.redoSteps(), 0u);
    EXPECT_FALSE(history.redo(present).has_value());
    EXPECT_EQ(MarkOf(present), 9);
    EXPECT_EQ(history.heldBytes(), 2 * kRecord + 10);
    EXPECT_EQ(history.undo(present), "other");
    EXPECT_EQ(MarkOf(present), 1);
}

TEST(StepHistory, TheBudgetDropsTheOldestStepsFirst)
{
    const struct {
        const char* name;
        int64_t budget;
        std::vector<size_t> bytes;  // of states 1 ... n; state 0 is empty
        size_t undos;               // the undos before the check
        std::vector<int> kept;      // the marks the remaining undos give back, newest first
        std::vector<int> redone;    // the marks the redos give afterwards
    } cases[] = {
        {"all fit", 10 * kRecord, {100, 100, 100}, 0, {2, 1, 0}, {1, 2, 3}},
        {"the oldest two go", 2 * (kRecord + 100), {100, 100, 100, 100}, 0, {3, 2}, {3, 4}},
        {"a big state takes the room of several",
         kRecord + 3000 + kRecord + 100,
         {100, 100, 3000, 100, 100},
         0,
         {4, 3},
         {4, 5}},
        {"a step larger than the budget stays alone", 100, {5000, 5000}, 0, {1}, {2}},
        {"after undos the oldest undo step goes first", 3 * kRecord + 300, {100, 100, 100, 100}, 1, {2, 1}, {2, 3, 4}},
        {"a budget of 0 keeps nothing", 0, {100, 100}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepHistory history(c.budget);
        RasterbenchState present = Chain(history, c.bytes);
        for (size_t i = 0; i < c.undos; ++i) history.undo(present);
        const int start = MarkOf(present);
        if (history.undoSteps() + history.redoSteps() > 1) {
            EXPECT_LE(history.heldBytes(), c.budget);
        }
        std::vector<int> kept;
        while (history.undo(present)) kept.push_back(MarkOf(present));
        EXPECT_EQ(kept, c.kept);
        std::vector<int> redone;
        while (history.redo(present)) redone.push_back(MarkOf(present));
        EXPECT_EQ(redone, c.redone);
        // Redoing everything ends where the chain ended, less the undos.
        EXPECT_EQ(MarkOf(present), c.redone.empty() ? start : c.redone.back());
    }
}

TEST(StepHistory, ASmallerBudgetDropsStepsAtOnce)
{
    StepHistory history(1 << 20);
    RasterbenchState present = Chain(history, {100, 100, 100, 100});
    ASSERT_EQ(history.undoSteps(), 4u);
    history.setBudget(2 * (kRecord + 100));
    EXPECT_EQ(history.undoSteps(), 2u);
    EXPECT_EQ(history.undo(present), "step 4");
    EXPECT_EQ(history.undo(present), "step 3");
    EXPECT_FALSE(history.undo(present).has_value());
    history.setBudget(0);
    EXPECT_EQ(history.undoSteps() + history.redoSteps(), 0u);
    EXPECT_EQ(history.heldBytes(), 0);
}

TEST(StepHistory, WithOneStepLeftToUndoTheStepRedoneLastGoesFirst)
{
    StepHistory history(1 << 20);
    RasterbenchState present = Chain(history, {100, 100, 100});
    history.undo(present);
    history.undo(present);
    ASSERT_EQ(MarkOf(present), 1);
    // Held: state 0 to undo, states 3 and 2 to redo.
    history.setBudget(2 * kRecord + 100);
    EXPECT_EQ(history.undoSteps(), 1u);
    EXPECT_EQ(history.redoSteps(), 1u);
    EXPECT_EQ(history.redo(present), "step 2");
    EXPECT_EQ(MarkOf(present), 2);
    EXPECT_FALSE(history.redo(present).has_value());
    // Back at state 1, with state 0 to undo and state 2 to redo: of the two
    // nearest steps the one to undo stays.
    history.undo(present);
    history.setBudget(1);
    EXPECT_EQ(history.undoSteps(), 1u);
    EXPECT_EQ(history.redoSteps(), 0u);
    EXPECT_EQ(history.undo(present), "step 1");
    EXPECT_EQ(MarkOf(present), 0);
}

TEST(StepHistory, StatesDifferInAnyMemberTheyHold)
{
    const RasterbenchState base = StateOf(1, 8);
    EXPECT_TRUE(SameRasterbenchState(base, StateOf(1, 8)));
    const struct {
        const char* name;
        void (*change)(RasterbenchState&);
    } cases[] = {
        {"a pixel", [](RasterbenchState& s) { s.monochromeGraphic.edit().Data[7] = 2; }},
        {"the colour graphic's scale", [](RasterbenchState& s) { s.colorGraphic.edit().ScaleWidth = 2; }},
        {"the aRGB graphic's format", [](RasterbenchState& s) { s.argbGraphic.edit().Format = 3; }},
        {"a glyph byte", [](RasterbenchState& s) { s.currentFont.Data = {1}; }},
        {"the font's last character", [](RasterbenchState& s) { s.currentFont.End = 127; }},
        {"the file name", [](RasterbenchState& s) { s.currentFileName = "x"; }},
        {"a window title", [](RasterbenchState& s) { s.graphicTitles[2] = "aRGB-Font: x"; }},
        {"the Apple II bank order", [](RasterbenchState& s) { s.apple2AuxFirst = true; }},
        {"the Apple II screen", [](RasterbenchState& s) { s.apple2Screen = ByteArray(16384); }},
    };
    for (const auto& c : cases) {
        RasterbenchState changed = base;
        c.change(changed);
        EXPECT_FALSE(SameRasterbenchState(base, changed)) << c.name;
    }
}

}  // namespace
