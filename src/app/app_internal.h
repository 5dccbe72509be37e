#pragma once
// Helpers shared by the command files of the program: printing into the text
// window, bold headings, the state and the clock.

#include <cstdint>
#include <functional>
#include <string>

#include "app/rasterbench.h"

namespace rb {

// The text window of every message, the banner and the descriptions.
inline constexpr uint8_t kTextWindow = 0;
// The graphic windows.
inline constexpr uint8_t kColorWindow = 1;
inline constexpr uint8_t kMonochromeWindow = 2;
inline constexpr uint8_t kARGBWindow = 3;

// Prints text into the text window without a line end.
void Out(const std::string& text);
// Prints text and a line end.
void Line(const std::string& text);
// A line end alone.
void Cr();
// Prints text in the bold font, then switches back to the regular font.
void Bold(const std::string& text);
// Cursor home and clear to the end of the text window.
void ClearText();

// Present means: the record holds data. Every command skips absent ones.
inline bool Present(const g_Graphic& g) { return !g.Data.empty(); }
inline bool Present(const t_Font& f) { return !f.Data.empty(); }

// HeaderSize plus the length of Data.
int64_t SizeOf(const g_Graphic& g);
int64_t SizeOf(const t_Font& f);

// inttostring with blank pad, width 1 and "." grouping.
std::string Grouped(int64_t value);

// The name shown in the success lines: the name in Unicode normalisation
// form KC (compatibility composition), so "\uFB01le.bmp" shows as
// "file.bmp" and a full-width "B" as an ASCII "B".
std::string DisplayName(const std::string& name);

// Writes bytes to path and tells whether they arrived: nothing is written
// for empty bytes (a file that could not be made), and the tool library's
// writer keeps an existing file when it fails.
bool WriteFile(const std::string& path, const ByteArray& bytes);

// Records in the command outcome that path was written (WriteFile calls
// it for every file that arrived).
void NoteWritten(const std::string& path);

// Records in the command outcome that a graphic or a font was taken from a
// file or the pasteboard (every load command calls it when it succeeded).
void NoteOpened();

// The line of a step the memory budget refused, for what ("Das Bild",
// "Die Grafik", "Der Schritt"): what it needs and what the budget allows,
// in MB; and the record of it in the command outcome.
void BudgetLine(const std::string& what, int64_t need);

// Replaces every present graphic of the state (every one, present or not,
// with absentToo) by operation(graphic), in the order monochrome, colour,
// aRGB. Graphics that share one record are computed once and share the
// result: the operation is a pure function of its input, and what it logs
// is logged again for each graphic that shares it, so the log reads as if
// each had been computed. Before a record is computed, the step's need (a
// copy without layers, and a result of at most 4 bytes a pixel) is checked
// against the memory budget; a graphic that would pass it stays as it is
// and the budget's line is printed once. False when one was refused.
bool ReplaceGraphics(const std::function<g_Graphic(const g_Graphic&)>& operation, bool absentToo = false);

// Asks with the save panel for the path to save to, offering the current
// file name with the given extension; title is also the panel's message.
// Empty when cancelled.
std::string AskSave(const std::string& extension, const std::string& type, const std::string& title);

// The end of every save and export: the success line name + what +
// " wurde erfolgreich gespeichert.", or the line name + what + " konnte
// nicht gespeichert werden." when written is false. Returns written.
bool ReportSave(bool written, const std::string& name, const std::string& what);

// Sets the titles of windows 2 and 1 to the graphic titles with name and
// makes name the current file name.
void SetGraphicTitles(const std::string& name);
// True when the undo history holds a step to undo, or one to redo.
bool CanUndo();
bool CanRedo();

// Sets the title of graphic window 1, 2 or 3 and keeps it in the state.
void SetGraphicTitle(uint8_t window, const std::string& title);

}  // namespace rb
