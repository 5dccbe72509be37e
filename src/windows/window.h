#pragma once
// The window record, the window table of the eight program windows, the
// window numbers and the check that every window operation starts with.
//
// Sharing. The table is written in place by the program thread and read by
// the main thread (rendering, input) and the update process. Fields that
// more than one thread touches (the Bool and Int fields and the colours) are
// read and written as whole values through t_Load / t_Store, which are
// relaxed atomic accesses. The fields that hold references or texts
// (Window, View, Font, InputString) are used on the program thread only.
// No operation on another thread copies a whole record.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "records/palette.h"
#include "seam/platform.h"
#include "records/font.h"

// Floating-point rectangle of a window's drawing area; kept in the record,
// no operation of the runtime reads or sets it.
struct t_Rect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

struct t_Window {
    bool Initialized = false;    // set up and connected to its view
    bool Visible = false;        // shown; only visible windows are rendered
    bool IgnoreEvents = false;   // the view passes no mouse or key input on
    bool AutoUpdate = false;     // the update process redraws it periodically
    bool QuickUpdate = false;    // the view renders by replacing its layer contents
    bool ScrollLock = false;     // text scrolling is suppressed
    bool VerticalBlank = true;   // false while window 0 is being rendered
    int64_t UpdateStarted = 0;   // ms of absolute time of the last redraw request
    int64_t UpdateFinished = 0;  // ms of absolute time at which the last image was finished
    int64_t UpdateDuration = 0;  // microseconds the last image took to build
    int64_t RefreshRate = 30;    // redraws per second for the update process
    PlatformWindow Window;       // the platform window that shows this window
    PlatformView View;           // the view that shows this window
    t_Rect DrawingRect;
    int64_t TitleHeight = 0;                             // points; 0 when the title is invisible
    int64_t BorderWidth = 0;                             // points left and right of the view
    int64_t BorderHeight = 0;                            // points above and below the view
    alignas(4) t_RGBColor RGBColorBorder{255, 0, 0, 0};  // margin colour
    int64_t BitDepth = 0;                                // 1, 4, 8, 16, 24 or 32
    int64_t Width = 0;                                   // pixels per row
    int64_t Height = 0;                                  // rows
    alignas(4) t_RGBColor RGBColor{255, 0, 0, 0};        // current drawing colour
    int64_t DrawingMode = 0;
    int64_t PositionX = 0;     // graphics position, column
    int64_t PositionY = 0;     // graphics position, row
    int64_t MemoryStart = -1;  // first address of the graphic block
    int64_t MemoryEnd = -1;    // last address of the graphic block
    t_Font Font = t_EmptyFont();
    int64_t TextWidth = 0;   // text columns (-1 without font)
    int64_t TextHeight = 0;  // text lines (-1 without font)
    int64_t TextFirstColumn = 0;
    int64_t TextLastColumn = 0;
    int64_t TextFirstLine = 0;
    int64_t TextLastLine = 0;
    int64_t TextHpos = 0;   // cursor column, from 1
    int64_t TextVpos = 0;   // cursor line, from 1
    uint8_t TextColor = 0;  // colour byte of new cells
    bool TextInverse = false;
    int64_t TextDisplayMode = 0;
    int64_t TextCursorLevel = 0;
    int64_t TextRedirectOutput = 1;  // 0 discard, 1 window, 2 standard output
    std::string InputString;
    bool InputFinished = false;
    int64_t InputMode = 0;
    int64_t InputHpos = 0;
    int64_t InputVpos = 0;
    int64_t InputCursorPos = 0;
    int64_t InputMaxCharacters = 0;
    int64_t LoResOffsetX = 0;
    int64_t LoResOffsetY = 0;
    int64_t LoResMode = 0;
    int64_t TextMemoryStart = -1;  // first address of the text block; -1: none
    int64_t TextMemoryEnd = -1;    // last address of the text block
};

// Whole-value access to a field that another thread may touch at the same
// time (relaxed atomic; no ordering beyond the value itself).
template <class T>
inline T t_Load(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <class T, class V>
inline void t_Store(T& field, V value)
{
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_relaxed);
}

// Window numbers.
inline constexpr uint8_t t_WindowCount = 8;  // program windows 0 ... 7
inline constexpr uint8_t t_PasteboardWindow = 8;
inline constexpr uint8_t t_VirtualPrinterWindow = 9;
inline constexpr uint8_t t_SystemConsoleWindow = 10;
inline constexpr uint8_t t_PreferencesWindow = 11;
inline constexpr uint8_t t_MainWindow = 12;
inline constexpr uint8_t t_NoWindow = 255;

// The default record (what t_InitMemory puts into every table entry).
t_Window t_DefaultWindow();

// The record of program window n (0 ... 7). Only valid once the runtime is
// ready (t_IsReady) and for n < 8; the record lives at a fixed place for the
// whole process.
t_Window& t_WindowRecord(uint8_t n);

// The common window check of the window, text and graphics operations:
// n of 8 or more prints "<operation>: Window is not a graphic window.";
// a runtime that is not ready or a record that is not initialised prints
// "<operation>: Window #<n> not initialized.". True when the window may be
// used.
bool t_CheckWindow(const char* operation, uint8_t n);
// The same with "<operation>: Graphic window #<n> not initialized." for the
// second case (graphics operations and t_WindowImage).
bool t_CheckGraphicWindow(const char* operation, uint8_t n);
// True when the runtime is ready, n < 8 and the record is initialised; no
// message.
bool t_WindowValid(uint8_t n);

// The window number of a platform window: 9, 10, 8, 11, 12 for the named
// windows, 0 ... 7 for the windows of the views, 255 for any other. Works on
// the main thread (handed over synchronously from another thread).
uint8_t t_WindowNumber(PlatformWindow window);
// The view of program window n (0 ... 7); none for anything else.
PlatformView t_ViewOfWindow(uint8_t n);
// The platform window of a window number: the named window for 8 ... 12, the
// window that contains the view for 0 ... 7; none otherwise.
PlatformWindow t_WindowOfNumber(uint8_t n);
