// The executable's entry. With --headless among its arguments the program
// runs in batch mode on the headless platform; the desktop workbench is
// started here otherwise.

#include <cstdio>
#include <cstring>

#include "app/batch.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) return RasterbenchBatchMain(argc, argv);
    }
    // The desktop shell is not part of this build yet.
    std::fprintf(stderr, "rasterbench: the desktop workbench is not available in this build; "
                         "run with --headless for the batch mode\n");
    return 1;
}
