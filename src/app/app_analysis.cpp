// The analysis of the monochrome and the 16-colour graphic: data and header
// size and the byte values their stored data never use.

#include <array>

#include "app/app_internal.h"
#include "app/app_runtime.h"

using namespace rb;

namespace {

void Report(const g_Graphic& graphic)
{
    PrintGraphicInfo(graphic, -1);
    std::array<int64_t, 256> count{};
    for (uint8_t b : graphic.Data) ++count[b];
    Line("Datengröße = " + Grouped(static_cast<int64_t>(graphic.Data.size())) +
         " Bytes, Headergröße = " + Grouped(graphic.HeaderSize) + " Bytes.");
    Cr();
    Line("Datenwerte, die in der Grafik nicht vorkommen:");
    bool anyMissing = false;
    int v = 0;
    while (v < 256) {
        if (count[v] != 0) {
            ++v;
            continue;
        }
        anyMissing = true;
        int end = v;
        while (end + 1 < 256 && count[end + 1] == 0) ++end;
        // A run that reaches $FF is always written as a range, also when it
        // is $FF alone.
        if (end == v && end != 255) {
            Out("$" + bytetohex(v) + " ");
        } else {
            Out("$" + bytetohex(v) + "-$" + bytetohex(end) + " ");
        }
        v = end + 1;
    }
    if (!anyMissing) Line("Es kommen alle Werte von $00-$FF in der Grafik vor.");
    if (t_Hpos(kTextWindow) != 1) Cr();
    Cr();
}

}  // namespace

void AnalyseGraphic()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    if (Present(s.monochromeGraphic)) {
        Bold("Monochromgrafik:");
        Cr();
        Report(s.monochromeGraphic);
    }
    if (Present(s.colorGraphic)) {
        Bold(g_GraphicsDiffer(s.monochromeGraphic, s.colorGraphic) ? "Farbgrafik:"
                                                                   : "Farbgrafik (identisch zur Monochromgrafik):");
        Cr();
        Report(s.colorGraphic);
    }
}
