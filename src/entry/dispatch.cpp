/*
 * Tries the starts that need no desktop in a fixed order and stops at the first that applies.
 */
#include "entry/dispatch.h"

#include <cstdio>
#include <cstring>

#include "entry/batch.h"
#include "entry/cli.h"
#include "entry/display.h"

std::optional<int> RasterbenchRunWithoutDesktop(int argc, char** argv)
{
    if (RasterbenchAnswerInformationOption(argc, argv)) return 0;
    if (argc > 1 && IsCliCommand(argv[1])) return RasterbenchCliMain(argc, argv);
    // Unlike convert and info, --headless counts at any position.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) return RasterbenchBatchMain(argc, argv);
    }
    // Tested last, so that the branches above also run without a display.
    if (!havedisplay()) {
        std::fputs(
            "rasterbench: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it on a desktop, "
            "or use --headless for the batch mode (see --help)\n",
            stderr);
        return 1;
    }
    return std::nullopt;
}
