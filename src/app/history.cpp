// The undo history: steps kept as whole states within a budget of bytes.

#include "app/history.h"

#include <array>
#include <utility>

namespace {

// What a step's record costs beside its data: the state's members, the
// step's name and the bookkeeping of the two queues, rounded up. It bounds
// the number of steps of tiny graphics, which hold almost no data.
constexpr int64_t kStepOverheadBytes = 1024;

bool SameFont(const t_Font& a, const t_Font& b)
{
    return a.HeaderSize == b.HeaderSize && a.Identifier == b.Identifier && a.Format == b.Format && a.Size == b.Size &&
           a.Start == b.Start && a.End == b.End && a.Width == b.Width && a.Height == b.Height &&
           a.Reserved == b.Reserved && a.Data == b.Data;
}

// A record that both share is the same without comparing its bytes (a
// command that changed nothing kept it).
bool SameGraphic(const SharedGraphic& a, const SharedGraphic& b) { return a.sharesWith(b) || !g_GraphicsDiffer(a, b); }

}  // namespace

int64_t HistoryStateBytes(const RasterbenchState& state)
{
    // Buffers are told apart by their address: copies of a graphic that
    // share their pixels count once, separate copies each time.
    const ByteArray* buffers[] = {&state.monochromeGraphic->Data, &state.colorGraphic->Data, &state.argbGraphic->Data,
                                  &state.currentFont.Data, &state.apple2Screen};
    std::array<const uint8_t*, std::size(buffers)> seen{};
    size_t count = 0;
    int64_t bytes = kStepOverheadBytes;
    for (const ByteArray* buffer : buffers) {
        if (buffer->empty()) continue;
        bool counted = false;
        for (size_t i = 0; i < count; ++i) counted = counted || seen[i] == buffer->data();
        if (counted) continue;
        seen[count++] = buffer->data();
        bytes += static_cast<int64_t>(buffer->size());
    }
    bytes += static_cast<int64_t>(state.currentFileName.size());
    for (const std::string& title : state.graphicTitles) bytes += static_cast<int64_t>(title.size());
    return bytes;
}

bool SameRasterbenchState(const RasterbenchState& a, const RasterbenchState& b)
{
    return SameGraphic(a.monochromeGraphic, b.monochromeGraphic) && SameGraphic(a.colorGraphic, b.colorGraphic) &&
           SameGraphic(a.argbGraphic, b.argbGraphic) && SameFont(a.currentFont, b.currentFont) &&
           a.currentFileName == b.currentFileName && a.apple2Screen == b.apple2Screen &&
           a.apple2AuxFirst == b.apple2AuxFirst && a.graphicTitles == b.graphicTitles;
}

void StepHistory::setBudget(int64_t budgetBytes)
{
    budget_ = budgetBytes < 0 ? 0 : budgetBytes;
    if (budget_ == 0) clear();
    trim();
}

void StepHistory::record(const std::string& name, RasterbenchState before)
{
    if (budget_ == 0) return;
    while (!redo_.empty()) dropFront(redo_);
    push(undo_, name, std::move(before));
    trim();
}

std::optional<std::string> StepHistory::undo(RasterbenchState& present)
{
    if (undo_.empty()) return std::nullopt;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    held_ -= step.Bytes;
    push(redo_, step.Name, std::move(present));
    present = std::move(step.State);
    trim();
    return step.Name;
}

std::optional<std::string> StepHistory::redo(RasterbenchState& present)
{
    if (redo_.empty()) return std::nullopt;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    held_ -= step.Bytes;
    push(undo_, step.Name, std::move(present));
    present = std::move(step.State);
    trim();
    return step.Name;
}

void StepHistory::clear()
{
    undo_.clear();
    redo_.clear();
    held_ = 0;
}

void StepHistory::push(std::deque<Step>& side, std::string name, RasterbenchState state)
{
    const int64_t bytes = HistoryStateBytes(state);
    side.push_back(Step{std::move(name), std::move(state), bytes});
    held_ += bytes;
}

void StepHistory::dropFront(std::deque<Step>& side)
{
    held_ -= side.front().Bytes;
    side.pop_front();
}

void StepHistory::trim()
{
    // The steps next to the present state go last: the oldest step to undo
    // first, then the step that would be redone last. Of the two nearest,
    // the one the next undo takes back stays longest, and one step always
    // stays.
    while (held_ > budget_ && undo_.size() + redo_.size() > 1) {
        if (undo_.size() > 1 || redo_.empty()) {
            dropFront(undo_);
        } else {
            dropFront(redo_);
        }
    }
}
