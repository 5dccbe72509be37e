#pragma once
// The runtime fixture with the title bar measured from the headless layout
// (28 points), for the tests of the windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/font.h"
#include "support/runtime_fixture.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_update.h"

class RuntimeTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        LogCapture quiet;
        t_MeasureTitleBarHeight();
    }
    // Builds the memory without keeping its log lines.
    void ready()
    {
        LogCapture quiet;
        t_MemoryReady();
    }
    // A font of w x h cells with some glyph data (the content does not matter
    // to the window set-up).
    static t_Font testFont(int64_t w, int64_t h)
    {
        t_Font f = t_EmptyFont();
        f.Format = 2;
        f.Width = w;
        f.Height = h;
        f.Start = 0;
        f.End = 255;
        f.Data.assign(16, 1);
        f.Size = 16;
        return f;
    }

    // The items of a menu, read on the main thread as the runtime would.
    std::vector<PlatformMenuItem> menuOf(const std::string& title)
    {
        return onmainsync([&] { return hp_.menuItems(title); });
    }
};
