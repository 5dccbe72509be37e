// Which menu items have something to act on: an item whose command needs a
// graphic, a font, a double hi-res screen or a step of the undo history is
// greyed while the program holds none. The batch mode and the command line
// choose items by their titles and still run greyed ones, which print what
// they print today.

#include <map>

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "windows/menus.h"

using namespace rb;

namespace {

enum class Needs {
    Graphic,
    ColorGraphic,
    MonochromeGraphic,
    MonochromeOrColor,
    Font,
    GraphicOrFont,
    DoubleHires,
    Undo,
    Redo
};

struct Rule {
    const char* Menu;
    const char* Item;  // null: every item of the menu without a rule of its own
    Needs What;
};

// Items without a rule are always enabled: opening, pasting, a new empty
// graphic, redrawing the screen and the window sizes.
constexpr Rule kRules[] = {
    {"Ablage", "7 Bit x 96 Font aus Grafik erzeugen", Needs::MonochromeGraphic},
    {"Ablage", "7 Bit x 128 Font aus Grafik erzeugen", Needs::MonochromeGraphic},
    {"Ablage", "8 Bit x 256 Font aus Grafik erzeugen", Needs::MonochromeGraphic},
    {"Ablage", "Grafik sichern unter…", Needs::ColorGraphic},
    {"Ablage", "Monochromgrafik sichern unter…", Needs::MonochromeGraphic},
    {"Ablage", "Font sichern unter…", Needs::Font},
    {"Ablage", "Apple II HGR sichern unter…", Needs::ColorGraphic},
    {"Ablage", "Apple II Double-HGR sichern unter…", Needs::ColorGraphic},
    {"Ablage", "Grafik exportieren…", Needs::ColorGraphic},
    {"Ablage", "Monochromgrafik exportieren…", Needs::MonochromeGraphic},
    {"Ablage", "Font exportieren…", Needs::Font},
    {"Bearbeiten", "Widerrufen", Needs::Undo},
    {"Bearbeiten", "Wiederholen", Needs::Redo},
    {"Bearbeiten", "Kopieren", Needs::Graphic},
    {"Transformieren", "Double-HGR Bänke tauschen", Needs::DoubleHires},
    {"Transformieren", nullptr, Needs::Graphic},
    {"Komprimieren", "Alle entfernen", Needs::GraphicOrFont},
    {"Komprimieren", "Font LZW komprimieren", Needs::Font},
    {"Komprimieren", "Font LZW dekomprimieren", Needs::Font},
    {"Komprimieren", "Optimieren", Needs::MonochromeGraphic},
    {"Komprimieren", nullptr, Needs::Graphic},
    {"Informationen", "Grafik Analysieren", Needs::MonochromeOrColor},
};

bool Met(Needs what, const RasterbenchState& s)
{
    const bool mono = Present(s.monochromeGraphic);
    const bool color = Present(s.colorGraphic);
    const bool any = mono || color || Present(s.argbGraphic);
    switch (what) {
    case Needs::Graphic: return any;
    case Needs::ColorGraphic: return color;
    case Needs::MonochromeGraphic: return mono;
    case Needs::MonochromeOrColor: return mono || color;
    case Needs::Font: return Present(s.currentFont);
    case Needs::GraphicOrFont: return any || Present(s.currentFont);
    case Needs::DoubleHires: return s.apple2Screen.size() == 16384;
    case Needs::Undo: return CanUndo();
    case Needs::Redo: return CanRedo();
    }
    return true;
}

// Whether the item has something to act on: the rule of the item, else
// that of its menu, else it always has.
bool Enabled(const std::string& menu, const std::string& item, const RasterbenchState& s)
{
    const Rule* menuRule = nullptr;
    for (const Rule& rule : kRules) {
        if (menu != rule.Menu) continue;
        if (rule.Item == nullptr) {
            menuRule = &rule;
        } else if (item == rule.Item) {
            return Met(rule.What, s);
        }
    }
    return menuRule == nullptr || Met(menuRule->What, s);
}

}  // namespace

void UpdateMenuStates()
{
    // The states last sent, by "MENU/ITEM", for the platform they were sent
    // to; an item not in the map is as the menu bar starts: enabled.
    static std::map<std::string, bool> sent;
    static uint64_t generation = 0;
    if (generation != platformgeneration()) {
        sent.clear();
        generation = platformgeneration();
    }
    const RasterbenchState& s = RasterbenchData();
    for (const std::string& command : RasterbenchMenuCommands()) {
        const size_t slash = command.find('/');
        const std::string menu = command.substr(0, slash);
        const std::string item = command.substr(slash + 1);
        const bool enabled = Enabled(menu, item, s);
        const auto it = sent.find(command);
        if ((it == sent.end() ? true : it->second) == enabled) continue;
        t_MenuItemEnable(menu, item, enabled);
        sent[command] = enabled;
    }
}
