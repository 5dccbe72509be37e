/*
 * Turns a chosen menu item into a menu event and, when the item's tag is found in the action
 * table, carries out the runtime's own command first. The handler looks the tag up, carryOut
 * dispatches on the action number of the row, and the copy and paste commands then depend on which
 * window is in front. The front-window query, the reading of text views and the file panels are
 * handed to the main thread through onmainsync. The event is queued after the command has run, so
 * a path chosen in a panel is already stored when the program sees the event.
 */
#include <string>
#include <vector>

#include "events/event.h"
#include "handlers/handlers.h"
#include "events/queues.h"
#include "printer/printer.h"
#include "text/screen.h"
#include "tools/clock.h"
#include "tools/dialogs.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/sound.h"
#include "tools/threads.h"
#include "tools/utf8.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_image.h"

namespace {

// The number of the application's front (main) window; 255 when it has
// none or it is none of the numbered windows.
uint8_t frontWindow()
{
    // The query is handed over because the platform expects window calls on the main thread.
    const PlatformWindow w = onmainsync([] { return platform().mainWindow(); });
    if (!w) return t_NoWindow;
    return t_WindowNumber(w);
}

// Copies the picture of a program window only. A front window numbered 8 or higher, no front
// window (255) and a window that yields no picture all end in a beep.
void copyImage()
{
    const uint8_t n = frontWindow();
    const std::optional<PlatformPicture> picture = n < 8 ? t_WindowPicture(n) : std::nullopt;
    if (!picture) {
        sysbeep();
        return;
    }
    // Clearing comes only once a picture is in hand, so a failed copy keeps the old contents. It
    // also removes earlier text, which would otherwise stay beside the new picture.
    Platform& p = platform();
    p.clearPasteboard();
    p.setPasteboardPicture(*picture);
}

// The text of a text window's view for the copy command; false (after the
// message) when the view is missing.
bool textOfView(PlatformTextWindow which, const char* missing, std::string& text)
{
    // Set by reference from the main thread; it can be read below because onmainsync returns only
    // after the work has run.
    bool present = false;
    onmainsync([&] {
        Platform& p = platform();
        present = p.hasTextView(which);
        // The test and the read share one hand-over, so no other main-thread work can come between
        // them.
        if (present) text = p.textViewText(which);
    });
    if (!present) kplog(missing);
    return present;
}

// The front window's number selects the source: the screen text of a program window, or the view
// of the printer or console. Only the program window's text goes through the character
// replacement.
void copyText()
{
    const uint8_t n = frontWindow();
    std::string text;
    if (n < 8) {
        text = t_ReplaceSpecialCharacters(t_GetScreen(n, "\r"));
    } else if (n == t_VirtualPrinterWindow) {
        if (!textOfView(PlatformTextWindow::VirtualPrinter,
                        "t_MenuEventHandler: Virtual printer window is nil, resource undefined.", text)) {
            sysbeep();
            return;
        }
    } else if (n == t_SystemConsoleWindow) {
        if (!textOfView(PlatformTextWindow::SystemConsole,
                        "t_MenuEventHandler: System console window is nil, resource undefined.", text)) {
            sysbeep();
            return;
        }
    } else {
        sysbeep();
        return;
    }
    // Reached only when a source was found. Its text may still be empty, and then the old contents
    // are replaced all the same.
    Platform& p = platform();
    p.clearPasteboard();
    p.setPasteboardText(text);
}

// Nothing is inserted here: with a program window in front the work is left to t_PasteHandler.
void paste()
{
    if (frontWindow() < 8)
        t_CallProcedure(t_PasteHandler);
    else
        sysbeep();
}

// Commands 100 and 101: the file panel of the action at this index of the
// table; the chosen path (empty when cancelled) and its last component go
// into its record.
void choose(int64_t index, const t_MenuAction& action, bool save)
{
    std::string path;
    onmainsync([&] {
        if (save) {
            path = savepanel(action.FileName, action.Title, action.Note, action.FileTypes);
        } else {
            const std::vector<std::string> chosen =
                openpanel(action.Title, action.Note, action.FileTypes, false, true, false);
            // Only the first path is used; an empty list means a cancelled panel.
            path = chosen.empty() ? std::string() : chosen.front();
        }
    });
    t_SetMenuActionPath(index, path);
}

// Covers actions 205 to 230; other numbers fall through without a message.
void windowCommand(int64_t action)
{
    // Pairs of actions: bring to the front, hide.
    struct Pair {
        int64_t first;
        uint8_t window;
    };
    static const Pair pairs[] = {{205, t_MainWindow},
                                 {207, t_PreferencesWindow},
                                 {209, t_VirtualPrinterWindow},
                                 {211, t_PasteboardWindow},
                                 {229, t_SystemConsoleWindow}};
    // The first number of a pair shows the window, the next one hides it: 210 matches the row of
    // 209 and hides the printer window.
    for (const Pair& p : pairs) {
        if (action == p.first) return t_WindowFront(p.window);
        if (action == p.first + 1) return t_WindowVisible(p.window, false);
    }
    if (action >= 213 && action <= 228) {
        // Two actions belong to each window: 213 and 214 give 0, 219 gives 6 / 2 = 3 and 228 gives
        // 7.
        const uint8_t n = static_cast<uint8_t>((action - 213) / 2);
        if (!t_WindowValid(n)) {
            kplog("t_MenuEventHandler: Window #" + std::to_string(n) + " not initialized.");
            sysbeep();
            return;
        }
        // An even distance from 213 shows, an odd one hides: 220 - 213 = 7 hides window 3.
        if ((action - 213) % 2 == 0)
            t_WindowFront(n);
        else
            t_WindowVisible(n, false);
    }
}

void carryOut(int64_t index)
{
    // A copy, so the panel texts in it stay as they are while choose writes the path into the
    // table.
    const t_MenuAction record = t_MenuActionAt(index);
    const int64_t action = record.Action;
    switch (action) {
    case 100: choose(index, record, false); break;
    case 101: choose(index, record, true); break;
    case 110: copyImage(); break;
    case 111: copyText(); break;
    case 112:
        if (!p_ClearPrinter()) {
            kplog("t_MenuEventHandler: Virtual printer window is nil, resource undefined.");
            sysbeep();
        }
        break;
    case 113: paste(); break;
    case 114:
        if (!t_ClearConsole()) {
            kplog("t_MenuEventHandler: System console window is nil, resource undefined.");
            sysbeep();
        }
        break;
    case 200:
        for (uint8_t n = 0; n <= t_MainWindow; ++n) t_WindowVisible(n, false);
        break;
    case 201: t_WindowVisible(frontWindow(), false); break;
    default: windowCommand(action); break;
    }
}

}  // namespace

std::string t_ReplaceSpecialCharacters(const std::string& text)
{
    std::string out;
    // Enough for the replacements: 127 is one byte in UTF-8 and becomes one, 128 to 160 take two
    // bytes and become one or two.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t len = 1;
        const char32_t c = utf8::decodeat(text, at, len);
        const char* r = nullptr;
        if (c >= 127 && c <= 160) {
            switch (c) {
            case 127:
            case 129: r = "#"; break;
            case 128: r = "*"; break;
            case 130: r = "<"; break;
            case 131: r = "="; break;
            case 132: r = ">"; break;
            case 133: r = "O"; break;
            case 138:
            case 139:
            case 156:
            case 157: r = "|"; break;
            case 140:
            case 141:
            case 154:
            case 155: r = "-"; break;
            case 159: r = "="; break;
            case 160: r = "\xCB\xBD"; break;  // U+02FD
            default: r = "+"; break;          // 134 ... 137, 142 ... 153, 158
            }
        }
        if (r)
            out += r;
        else
            out.append(text, at, len);  // every other character, invalid bytes too, stays as it was
        // Moves on by the whole character, so the bytes after the first are not decoded again.
        at += len;
    }
    return out;
}

// An item without a menu skips the lookup: an event with its default fields is queued and the
// program's menu procedure is started.
void t_MenuEventHandler(const PlatformMenuItem& item)
{
    t_MenuEvent e;
    bool callProgram = true;
    if (item.HasMenu) {
        e.Kind = t_MenuEventKind;
        e.MenuTitle = item.MenuTitle;
        e.ItemTitle = item.Title;
        e.ItemKeyChar = item.KeyEquivalent;
        e.ItemKeyMods = item.KeyModifiers;
        if (!item.KeyEquivalent.empty()) {
            size_t len = 0;
            e.ItemKeyAsc = utf8::decodeat(item.KeyEquivalent, 0, len);
        }
        e.ItemAction = item.Tag;
        e.Time = absolutemilliseconds();
        const int64_t index = t_MenuActionIndex(item.Tag);
        if (index >= 0) {
            // A row in the table is enough to keep the program's procedure from starting, even if
            // carryOut knows no command for its action.
            callProgram = false;
            carryOut(index);
        }
    }
    // The append sets the menu queue's pending flag.
    t_QueueAppend(t_MenuEventQueue, e);
    // Started after the append, so the procedure can find the event in the queue.
    if (callProgram) startbackgroundprocess(t_EventMenu);
}
