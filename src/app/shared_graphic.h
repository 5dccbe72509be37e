#pragma once
// A graphic of the program's state that several holders share: the three
// graphics of an import and the steps of the undo history hold one record,
// and so one copy of its pixels, until a command replaces one of them
// (copy on write).
//
// The sharing lives in the program's state, not in g_Graphic: every layer
// below works on the plain record with its own byte array, and what copied
// a picture three times was the program putting one graphic into its three
// places (and the undo history copying all three again for every step).
// A holder is read as a const g_Graphic (through ->, * or the implicit
// conversion); it changes only by being given another graphic or through
// edit(), which first makes a copy of its own when the record is shared.
// A shared record is never changed, so a reference read from one holder
// stays valid until that holder itself is given another graphic.
// Program thread only, like the state.

#include <memory>
#include <utility>

#include "graphics/graphic.h"

class SharedGraphic {
public:
    // The default record (g_Graphic{}).
    SharedGraphic() : graphic_(std::make_shared<g_Graphic>()) {}
    // Holds the graphic; moved in, its pixels are not copied.
    SharedGraphic(g_Graphic graphic)  // NOLINT(google-explicit-constructor): a graphic is assigned as it always was
        : graphic_(std::make_shared<g_Graphic>(std::move(graphic)))
    {
    }

    const g_Graphic& operator*() const { return *graphic_; }
    const g_Graphic* operator->() const { return graphic_.get(); }
    operator const g_Graphic&() const { return *graphic_; }  // NOLINT(google-explicit-constructor)

    // The record to change in place: first a copy of its own when another
    // holder shares it.
    g_Graphic& edit()
    {
        if (graphic_.use_count() > 1) graphic_ = std::make_shared<g_Graphic>(*graphic_);
        return *graphic_;
    }
    // The record itself, moved out when no other holder shares it (else a
    // copy); the holder keeps the default record.
    g_Graphic release()
    {
        std::shared_ptr<g_Graphic> held = std::exchange(graphic_, std::make_shared<g_Graphic>());
        if (held.use_count() > 1) return *held;
        return std::move(*held);
    }
    // True when both hold the very same record (not merely equal ones).
    bool sharesWith(const SharedGraphic& other) const { return graphic_ == other.graphic_; }

private:
    std::shared_ptr<g_Graphic> graphic_;  // never null
};
