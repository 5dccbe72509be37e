// kp_apple2_order FILE...: for each double hi-res file (16384 bytes, a DOS
// header allowed), what the bank-order detector weighs in each order and
// what it decides, for the report in apple2_quality.sh; other files are
// skipped with a note.
#include <cstdio>

#include "graphics/import_apple2.h"
#include "tools/files.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const ByteArray screen = g_Apple2Screen(getbinaryfromfile(argv[i]));
        if (screen.size() != 16384) {
            std::printf("%s: no double hi-res screen\n", argv[i]);
            continue;
        }
        const g_Apple2OrderMeasures m = g_Apple2MeasureBankOrder(screen);
        const g_Apple2BankOrder order = g_Apple2DetectBankOrder(screen);
        const char* reasons[] = {"default", "content", "mark"};
        std::printf("%s: cells main %lld aux %lld, composite main %lld aux %lld -> %s first (%s)\n", argv[i],
                    static_cast<long long>(m.CellsMainFirst), static_cast<long long>(m.CellsAuxFirst),
                    static_cast<long long>(m.CompositeMainFirst), static_cast<long long>(m.CompositeAuxFirst),
                    order.AuxFirst ? "aux" : "main", reasons[order.Reason]);
    }
    return 0;
}
