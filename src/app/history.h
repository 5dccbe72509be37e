#pragma once
// The undo history of the program: for every step that can be undone the
// program's state before it, and for every step that can be redone the state
// after it, each a whole copy of the state, kept within a budget of bytes.
//
// A step is taken back by exchanging the present state with the state the
// step holds, so undoing and redoing copy nothing: the present state moves
// into the history and the held state becomes the present one.
//
// The budget counts the bytes of the pixel, glyph and screen data the steps
// hold (each distinct buffer of a step once, so graphics that share their
// data count once) plus a fixed amount for a step's record. When the steps
// hold more than the budget, the oldest step that can be undone goes first,
// then the step that would be redone last. One step always stays, however
// large: the one the next undo takes back (when there is none, the one the
// next redo does), so that the last step of a picture larger than the
// budget can still be undone. A budget of 0 keeps no step at all.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "app/rasterbench.h"

class StepHistory {
public:
    explicit StepHistory(int64_t budgetBytes) : budget_(budgetBytes < 0 ? 0 : budgetBytes) {}

    // Sets the budget in bytes (negative counts as 0) and drops steps
    // until the held ones fit it.
    void setBudget(int64_t budgetBytes);
    int64_t budget() const { return budget_; }

    // A new step under name, given the state before it: it becomes the
    // step that the next undo takes back, and every step that could be
    // redone is dropped. Nothing is kept when the budget is 0.
    void record(const std::string& name, RasterbenchState before);

    // Takes the newest step back: present becomes the state before it, and
    // the state it replaces is kept for redoing. The step's name; none (and
    // present unchanged) when there is nothing to undo.
    std::optional<std::string> undo(RasterbenchState& present);
    // Does the step that was taken back last again: the counterpart of Undo.
    std::optional<std::string> redo(RasterbenchState& present);

    size_t undoSteps() const { return undo_.size(); }
    size_t redoSteps() const { return redo_.size(); }
    // The name of the step the next undo or redo would take; empty for none.
    std::string nextUndo() const { return undo_.empty() ? std::string() : undo_.back().Name; }
    std::string nextRedo() const { return redo_.empty() ? std::string() : redo_.back().Name; }
    // The bytes the steps hold, as the budget counts them.
    int64_t heldBytes() const { return held_; }

    // Drops every step.
    void clear();

private:
    struct Step {
        std::string Name;
        RasterbenchState State;
        int64_t Bytes = 0;
    };

    void push(std::deque<Step>& side, std::string name, RasterbenchState state);
    void dropFront(std::deque<Step>& side);
    void trim();

    // Oldest first: back() is the step the next undo takes back.
    std::deque<Step> undo_;
    // back() is the step the next redo does again; front() the last one.
    std::deque<Step> redo_;
    int64_t budget_ = 0;
    int64_t held_ = 0;
};

// The bytes a state counts for in the budget: its distinct data buffers and
// texts, plus a fixed amount for the record itself.
int64_t HistoryStateBytes(const RasterbenchState& state);

// True when the two states hold the same graphics, font, file name,
// window titles and Apple II screen, byte for byte.
bool SameRasterbenchState(const RasterbenchState& a, const RasterbenchState& b);
