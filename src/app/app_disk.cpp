// Apple II disk images in the workbench: an image opened lists its files
// in the text window with what each can become, the one chosen by number
// opens as a loose file would; the colour graphic is written as a hi-res or
// double hi-res screen onto an image or a blank disk.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "codecs/apple2_volume.h"
#include "codecs/picture_formats.h"
#include "codecs/printshop.h"
#include "codecs/quickdraw_font.h"
#include "graphics/import_apple2.h"

using namespace rb;

namespace {

// Files larger than this (64 KiB) are not read for the listing: no screen
// or character set is that large.
constexpr uint64_t kLargestLooked = 65536;

// Uses of files that only the catalog tells.
constexpr const char* kIigsFont = "Apple IIgs Font";
constexpr const char* kPrintShop = "Print-Shop-Grafik";
constexpr const char* kPrintShopColour = "Print-Shop-Grafik (farbig)";

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool HasSuffix(const std::string& name, const std::string& suffix)
{
    return name.size() > suffix.size() && Upper(name).ends_with(suffix);
}

std::string Stem(const std::string& name, const std::string& suffix)
{
    return name.substr(0, name.size() - suffix.size());
}

// The entry numbers by name, for finding the other half of a pair.
std::map<std::string, size_t> ByName(const Volume& v)
{
    std::map<std::string, size_t> names;
    for (size_t i = 0; i < v.Entries.size(); ++i) names.emplace(Upper(v.Entries[i].Name), i);
    return names;
}

// The main bank that goes with NAME.AUX: NAME.BIN or NAME.
std::optional<size_t> MainBankOf(const Volume& v, const std::string& auxName)
{
    const auto names = ByName(v);
    const std::string stem = Upper(Stem(auxName, ".AUX"));
    for (const std::string& candidate : {stem + ".BIN", stem}) {
        if (auto it = names.find(candidate); it != names.end()) return it->second;
    }
    return std::nullopt;
}

std::optional<size_t> PartnerOf(const Volume& v, const std::string& name, const std::string& from,
                                const std::string& to)
{
    const auto names = ByName(v);
    const auto it = names.find(Upper(Stem(name, from)) + to);
    return it == names.end() ? std::nullopt : std::optional<size_t>(it->second);
}

// What the workbench makes of a file of a type told by the catalog (a
// packed screen, a IIgs font, Print Shop clip art) or by its content.
std::string UseOfContent(const VolumeEntry& e, const ByteArray& bytes)
{
    const bool prodos = e.System != "DOS 3.3";
    if (prodos && e.FileType == kProdosTypeFoto && (e.Aux == 0x4000 || e.Aux == 0x4001)) {
        const size_t packed = g_Apple2PackedScreen(bytes).size();
        return packed == 8192 ? "gepackte HGR-Grafik" : packed == 16384 ? "gepackte Double-HGR-Grafik" : "beschädigt";
    }
    if (prodos && e.FileType == kProdosTypeFont) return quickdrawfont(bytes).Error.empty() ? kIigsFont : "beschädigt";
    switch (printshopkind(prodos, e.FileType, e.Aux, bytes.size())) {
    case PrintShopKind::Monochrome: return kPrintShop;
    case PrintShopKind::Colour: return kPrintShopColour;
    case PrintShopKind::None: break;
    }
    const size_t screen = g_Apple2Screen(bytes).size();
    if (screen == 8192) return "HGR-Grafik";
    if (screen == 16384) return "Double-HGR-Grafik";
    if (bytes.size() == 768) return "Zeichensatz (96 Zeichen)";
    const PictureFormat* format = picturefileformat(bytes);
    if (format != nullptr && format->Decode(bytes)) return std::string("Bild (") + format->Name + ")";
    return {};
}

// What the workbench can make of entry i: the text of the listing's last
// column, empty for nothing.
std::string UseOf(const Volume& v, size_t i)
{
    const VolumeEntry& e = v.Entries[i];
    if (e.IsDirectory) return "Ordner";
    if (HasSuffix(e.Name, ".S1") && PartnerOf(v, e.Name, ".S1", ".S2")) return "Double-HGR mit .S2";
    if (HasSuffix(e.Name, ".AUX") && MainBankOf(v, e.Name)) return "Double-HGR mit Hauptbank";
    if (HasSuffix(e.Name, ".GR")) return "Pictoframe-Grafik";
    if (HasSuffix(e.Name, ".FONT")) return "Pictoframe-Font";
    if (e.Size > kLargestLooked) return {};
    const VolumeData d = volumeread(v, i);
    if (!d.Error.empty()) return "beschädigt";
    return UseOfContent(e, d.Bytes);
}

std::string Padded(std::string text, size_t width)
{
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Hex4(uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "$";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xf];
    return text;
}

std::string ImageName(const std::string& path) { return DisplayName(filenamefrompath(path)); }

// Reads and opens the image; prints the reason when it cannot be opened.
std::optional<Volume> OpenVolume(const std::string& path)
{
    Volume v = volumeopen(getbinaryfromfile(path), path);
    if (!v.Error.empty()) {
        Line(ImageName(path) + " kann nicht geöffnet werden: " + v.Error);
        return std::nullopt;
    }
    return v;
}

void PrintListing(const Volume& v, const std::string& path)
{
    Bold("Diskette " + ImageName(path) + ":");
    Line(" " + v.Description);
    Cr();
    size_t width = 4;
    for (const VolumeEntry& e : v.Entries) width = std::max(width, e.Name.size());
    Line(" Nr.  " + Padded("Name", width) + "  Typ  Aux    " + Padded("Bytes", 9) + "Verwendbar als");
    for (size_t i = 0; i < v.Entries.size(); ++i) {
        const VolumeEntry& e = v.Entries[i];
        std::string number = std::to_string(i + 1);
        Line(std::string(4 - std::min<size_t>(4, number.size()), ' ') + number + "  " + Padded(e.Name, width) + "  " +
             Padded(e.TypeName, 5) + Padded(e.HasAux ? Hex4(e.Aux) : "", 7) +
             Padded(Grouped(static_cast<int64_t>(e.Size)), 9) + UseOf(v, i));
    }
    if (v.Entries.empty()) Line(" Die Diskette enthält keine Dateien.");
}

// A folder of this process for the files taken off disks, so that each
// opens through the command that reads it loose, under its own name.
std::string HoldingFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / ("rasterbench-disk-" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

// The last part of a ProDOS path, with characters a file name cannot hold replaced.
std::string LooseName(const std::string& name)
{
    std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    for (char& c : base) {
        if (c == '/' || c == '\0') c = '_';
    }
    return base.empty() || base == "." || base == ".." ? "DATEI" : base;
}

bool Loaded()
{
    const RasterbenchState& s = RasterbenchData();
    return Present(s.colorGraphic) || Present(s.monochromeGraphic) || Present(s.currentFont);
}

bool Fail(const std::string& line)
{
    Line(line);
    return false;
}

// Opens a file taken off a disk with the command that reads what it is.
void OpenLoose(const std::string& use, const std::string& loose)
{
    if (use == "Zeichensatz (96 Zeichen)") {
        ConvertApple2Font(loose);
    } else if (use.ends_with("HGR-Grafik") || use.starts_with("Double-HGR")) {
        ConvertApple2File(loose);
    } else if (use == "Pictoframe-Grafik") {
        OpenGraphic(loose);
    } else if (use == "Pictoframe-Font") {
        OpenFont(loose);
    } else if (use == kIigsFont) {
        OpenQuickDrawFont(loose);
    } else if (use == kPrintShop || use == kPrintShopColour) {
        OpenPrintShopPicture(loose, use == kPrintShopColour);
    } else {
        DispatchOpenedFile(loose);
    }
}

// Writes the entry (and the other half of a pair) beside each other in the
// holding folder and opens it with the command that reads it.
bool OpenEntry(const Volume& v, size_t i, const std::string& path)
{
    const VolumeEntry& e = v.Entries[i];
    const VolumeData d = volumeread(v, i);
    if (!d.Error.empty()) return Fail(e.Name + " kann nicht gelesen werden: " + d.Error);
    const std::string folder = HoldingFolder() + "/";
    const std::string use = UseOf(v, i);
    std::string loose = folder + LooseName(e.Name);
    ByteArray bytes = d.Bytes;
    if (use == "Double-HGR mit .S2") {
        const VolumeData second = volumeread(v, *PartnerOf(v, e.Name, ".S1", ".S2"));
        if (setbinarytofile(Stem(loose, ".S1") + ".S2", second.Bytes) != 0)
            return Fail("Die Datei kann nicht abgelegt werden.");
    } else if (use == "Double-HGR mit Hauptbank") {
        // The auxiliary bank first, then the main bank: the order files
        // in the wild keep; the bank order is still checked by content.
        const ByteArray aux = g_Apple2Screen(bytes), main = g_Apple2Screen(volumeread(v, *MainBankOf(v, e.Name)).Bytes);
        if (aux.size() != 8192 || main.size() != 8192)
            return Fail("Die Bänke von " + e.Name + " sind keine Apple II Grafik.");
        bytes = aux;
        bytes.insert(bytes.end(), main.begin(), main.end());
        loose = Stem(loose, ".AUX");
    }
    if (setbinarytofile(loose, bytes) != 0) return Fail("Die Datei kann nicht abgelegt werden.");
    OpenLoose(use, loose);
    if (Loaded()) Line("Aus Diskette " + ImageName(path) + ": " + e.Name + ".");
    return Loaded();
}

uint32_t Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return prodostimestamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

// A ProDOS volume name made of a file name: capitals, digits and dots, a
// letter first, at most 15 characters.
std::string VolumeNameOf(const std::string& path)
{
    std::string name;
    for (const char c : Upper(filenamewithoutextension(filenamefrompath(path)))) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') name += c;
    }
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') name = "B" + name;
    return name.substr(0, 15);
}

}  // namespace

bool IsDiskImageFile(const std::string& path, const ByteArray& data)
{
    return volumelooksopenable(data) && volumeopen(data, path).Error.empty();
}

bool ListDiskImage(const std::string& path)
{
    ClearText();
    const std::optional<Volume> v = OpenVolume(path);
    if (!v) return false;
    PrintListing(*v, path);
    return true;
}

void OpenDiskImage(const std::string& path)
{
    ClearText();
    const std::optional<Volume> v = OpenVolume(path);
    if (!v) return;
    PrintListing(*v, path);
    if (v->Entries.empty()) return;
    Cr();
    const std::string answer =
        t_InputForm(kTextWindow, "Welche Datei öffnen (Nummer, Escape: keine)? ", "", false, 2, 5);
    Cr();
    const int64_t number = answer.empty() ? 0 : std::strtoll(answer.c_str(), nullptr, 10);
    if (number < 1 || static_cast<uint64_t>(number) > v->Entries.size()) {
        Line(answer.empty() ? "Keine Datei geöffnet." : "Diese Nummer gibt es auf der Diskette nicht.");
        return;
    }
    ClearText();
    OpenEntry(*v, static_cast<size_t>(number - 1), path);
}

bool OpenDiskImageEntry(const std::string& path, const std::string& name)
{
    ClearText();
    const std::optional<Volume> v = OpenVolume(path);
    if (!v) return false;
    for (size_t i = 0; i < v->Entries.size(); ++i) {
        if (v->Entries[i].Name == name || Upper(v->Entries[i].Name) == Upper(name)) return OpenEntry(*v, i, path);
    }
    return Fail("Auf " + ImageName(path) + " gibt es keine Datei " + name + ".");
}

bool SaveApple2ToDiskImage(const std::string& path, const std::string& name, bool doubleHires, VolumeBlank blank)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.colorGraphic)) return false;
    const std::string what =
        std::string(doubleHires ? " (Apple II Double-HGR" : " (Apple II HGR") + " auf " + ImageName(path) + ")";
    const bool exists = fileexists(path) == 1;
    ByteArray image = exists ? getbinaryfromfile(path) : volumeblank(blank, path, VolumeNameOf(path), Now()).File;
    if (image.empty()) return ReportSave(false, name, what);
    const ByteArray screen =
        doubleHires ? g_Apple2DoubleHiresBytes(g_Apple2DoubleHiresColors(s.colorGraphic, g_Dither::FloydSteinberg))
                    : g_Apple2HiresRgbBytes(s.colorGraphic);
    const VolumeWrite w = volumeaddscreen(image, path, Upper(name), screen, Now());
    if (!w.Error.empty()) {
        Line(w.Error);
        return ReportSave(false, Upper(name), what);
    }
    // The whole new image is written beside the old one and renamed over it.
    if (!ReportSave(WriteFile(path, w.File), Upper(name), what)) return false;
    Line(std::string(exists ? "" : "Neue Diskette, ") + w.System + ": " + Upper(name) +
         (w.System == "ProDOS" ? " (BIN, Aux $2000)" : " (B, Adresse $2000)") + ".");
    return true;
}

void SaveApple2ToDisk()
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.colorGraphic)) return;
    ClearText();
    Bold("Apple II HGR/Double-HGR auf Diskette sichern:");
    Cr();
    Cr();
    const std::string kind = t_InputForm(kTextWindow, "1 = HGR, 2 = Double-HGR: ", "1", false, 2, 1);
    Cr();
    if (kind.empty()) return;
    const std::string path = AskSave(".po", "dsk,do,po,2mg", "Apple II HGR/Double-HGR auf Diskette sichern");
    if (path.empty()) return;
    VolumeBlank blank = HasSuffix(path, ".2MG")  ? VolumeBlank::Prodos800
                        : HasSuffix(path, ".PO") ? VolumeBlank::Prodos140
                                                 : VolumeBlank::Dos140;
    if (fileexists(path) != 1) {
        const std::string def = blank == VolumeBlank::Dos140 ? "1" : blank == VolumeBlank::Prodos140 ? "2" : "3";
        const std::string answer = t_InputForm(
            kTextWindow, "Neue Diskette: 1 = DOS 3.3 140 KB, 2 = ProDOS 140 KB, 3 = ProDOS 800 KB: ", def, false, 2, 1);
        Cr();
        if (answer.empty()) return;
        blank = answer == "1" ? VolumeBlank::Dos140 : answer == "2" ? VolumeBlank::Prodos140 : VolumeBlank::Prodos800;
    }
    const std::string proposed = VolumeNameOf(s.currentFileName.empty() ? "BILD" : s.currentFileName);
    const std::string name = t_InputForm(kTextWindow, "Dateiname auf der Diskette: ", proposed, false, 1, 30);
    Cr();
    if (name.empty()) return;
    SaveApple2ToDiskImage(path, name, kind == "2", blank);
}
