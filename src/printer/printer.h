#pragma once
// The virtual printer (window 9) and the system console (window 10): two
// text windows with a fixed-width text view under a ruler of column marks.
//
// A program prints by appending to the printer's buffer (p_Print); the
// printer update process, a background thread started by p_InitPrinter,
// brings the whole buffer into the printer's text view at most once every
// 101 ms and only when something was printed since. The console has a
// buffer of the same kind, which nothing in the runtime fills; its clear
// command empties it.
//
// Threads. The buffers are appended to on the program thread, taken by the
// update process and emptied by the menu's clear command on the main thread;
// each buffer has one lock, and appending together with raising the pending
// flag, taking the text together with clearing the flag, and emptying are
// each one step under it. The text views are touched on the main thread
// only: from any other thread p_SetRuler, p_SetPrinter and p_GetPrinter hand
// their work to the main thread and wait for it in 1 ms steps.

#include <cstdint>
#include <string>

#include "tools/bytes.h"

// The printer's and the console's state is this module's own, kept in
// printer.cpp; these functions read it. A program fills the printer's
// buffer with p_Print and the console's with t_ConsoleAppend.

// A copy of the printer's buffer (UTF-8 bytes): everything printed since it
// was last emptied, taken under its lock.
ByteArray p_PrinterText();
// Whether text was printed since the update process last took the buffer
// or the buffer was emptied.
bool p_PrinterUpdatePending();
// Absolute time in ms of the last update of the printer's view; 0 before
// the first.
int64_t p_PrinterLastUpdate();
// True while the update process runs.
bool p_PrinterProcessRunning();
// A copy of the console's buffer of text not yet shown.
ByteArray t_ConsoleText();
// Appends to the console's buffer. Nothing in the runtime fills it or shows
// it; the console's clear command empties it.
void t_ConsoleAppend(const std::string& text);

// Prepares the printer window (ruler of 160 columns with margins, plain
// text view in "Menlo" 12, empty text, empty buffer) and starts the update
// process unless it runs already.
void p_InitPrinter();
// Shows the text in the ruler field above the printer's text view.
void p_SetRuler(const std::string& text);
// Replaces the whole text of the printer's view and marks it for redisplay.
void p_SetPrinter(const std::string& text);
// The whole text of the printer's view; empty without the view.
std::string p_GetPrinter();
// The body of the update process (started by p_InitPrinter only).
void p_PrinterAutoUpdateProcess();

// The way a program prints: appends the text to the printer's buffer and
// raises the pending flag; the update process shows it.
void p_Print(const std::string& text);

// The clear commands of the menu: empty the buffer and the text view (on the
// main thread). False, with nothing changed, when the text view is missing.
bool p_ClearPrinter();
bool t_ClearConsole();

// Test seam: ends the update process and waits (bounded) until it has
// finished, so that the next p_InitPrinter starts a fresh one.
void p_StopPrinterForTesting();
