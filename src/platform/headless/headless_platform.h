#pragma once
// The headless platform: every interface object lives in memory. It has a
// main thread of its own that runs queued work (so hand-over paths are
// exercised as on the desktop), answers panels from a script, keeps an
// in-memory pasteboard, shows windows on a fixed 1920 x 1080 screen and
// records what was done to windows, views, text views and menus so tests
// can inspect it.
//
// All recorded state is guarded by one mutex; inspection calls may be made
// from any thread. A test usually does:
//
//     HeadlessPlatform hp;            // starts its main thread
//     installplatform(&hp);
//     ... run the code under test ...
//     installplatform(nullptr);       // before hp goes away
//
// The eight program windows (each with its view), the five named windows,
// the three text views with their scroll views and rulers and a menu bar
// ("Ablage", "Bearbeiten", "Fenster") exist from the start; tests may
// remove outlets or menus to exercise the failure paths.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "seam/platform.h"

class HeadlessPlatform : public Platform {
public:
    // What is known about one platform window.
    struct WindowState {
        PlatformRect Frame{100, 100, 400, 300};
        std::string Title;
        int64_t Style = kPlatformStyleTitled;
        bool Visible = false;
        double Background[4] = {1, 1, 1, 1};  // red, green, blue, alpha
        int64_t FrameChanges = 0;
        int64_t OrderFrontCount = 0;
        int64_t OrderOutCount = 0;
        int64_t MakeKeyCount = 0;
        bool OnScreen = true;  // false: screenFrameOfWindow answers none
    };
    struct ViewState {
        uint64_t WindowId = 0;  // 0: in no window
        PlatformRect Frame{0, 0, 400, 300};
        int64_t NeedsDisplayCount = 0;
        int64_t DisplayNowCount = 0;
    };
    struct TextViewState {
        bool Exists = true;
        std::string Text;
        std::string FontName;
        double FontSize = 0;
        bool Configured = false;
        int64_t NeedsDisplayCount = 0;
        int64_t ScrollToEndCount = 0;
        PlatformRect ScrollFrame;
        bool HasRuler = false;
        std::string Ruler;
        PlatformRect RulerFrame;
    };

    // Where the work for the main thread runs. OwnThread: on a main thread
    // of the platform's own, as on a desktop; tests and the batch mode see
    // the hand-overs a desktop makes. Inline: on the thread that hands it
    // over, one work at a time (a lock keeps them apart, and a work that
    // hands over again runs at once), for a program that shows nothing: a
    // start and one command make hundreds of hand-overs, and each costs
    // two thread switches on a main thread of its own, a wait in the
    // processor queue each on a busy machine.
    enum class MainWork { OwnThread, Inline };

    explicit HeadlessPlatform(MainWork mainWork = MainWork::OwnThread);
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // --- Platform -------------------------------------------------------------
    bool isMainThread() const override;
    void runOnMainSync(const std::function<void()>& work) override;
    void runOnMainAsync(std::function<void()> work) override;
    void startBackground(std::function<void()> work) override;

    std::optional<PlatformPicture> pasteboardPicture() override;
    void setPasteboardPicture(const PlatformPicture& picture) override;
    std::string pasteboardText() override;
    void setPasteboardText(const std::string& text) override;
    void clearPasteboard() override;

    std::string preference(const std::string& key) override;
    bool setPreference(const std::string& key, const std::string& value) override;

    std::string applicationPath() const override;
    std::string resourcesPath() const override;
    std::string applicationName() const override;
    std::string desktopPath() const override;

    PlatformView programView(int n) override;
    PlatformWindow windowOfView(PlatformView view) override;
    PlatformWindow namedWindow(PlatformNamedWindow which) override;
    PlatformWindow mainWindow() override;

    PlatformRect windowFrame(PlatformWindow window) override;
    void setWindowFrame(PlatformWindow window, const PlatformRect& frame, bool display) override;
    std::string windowTitle(PlatformWindow window) override;
    void setWindowTitle(PlatformWindow window, const std::string& title) override;
    int64_t windowStyle(PlatformWindow window) override;
    void setWindowStyle(PlatformWindow window, int64_t styleMask) override;
    bool windowVisible(PlatformWindow window) override;
    void orderFront(PlatformWindow window) override;
    void orderOut(PlatformWindow window) override;
    void makeKeyAndOrderFront(PlatformWindow window) override;
    void setWindowBackground(PlatformWindow window, double red, double green, double blue, double alpha) override;
    std::optional<PlatformRect> screenFrameOfWindow(PlatformWindow window) override;
    PlatformRect mainScreenFrame() override;

    PlatformRect viewFrame(PlatformView view) override;
    void setViewSize(PlatformView view, double width, double height) override;
    void setViewOrigin(PlatformView view, double x, double y) override;
    void setNeedsDisplay(PlatformView view) override;
    void displayNow(PlatformView view) override;

    bool hasTextView(PlatformTextWindow which) override;
    std::string textViewText(PlatformTextWindow which) override;
    void setTextViewText(PlatformTextWindow which, const std::string& text) override;
    void configureTextView(PlatformTextWindow which, const std::string& fontName, double fontSize) override;
    void setTextViewNeedsDisplay(PlatformTextWindow which) override;
    void scrollTextViewToEnd(PlatformTextWindow which) override;
    PlatformRect scrollViewFrame(PlatformTextWindow which) override;
    void setScrollViewFrame(PlatformTextWindow which, const PlatformRect& frame) override;
    bool hasRuler(PlatformTextWindow which) override;
    std::string rulerText(PlatformTextWindow which) override;
    void setRulerText(PlatformTextWindow which, const std::string& text) override;
    PlatformRect rulerFrame(PlatformTextWindow which) override;
    void setRulerFrame(PlatformTextWindow which, const PlatformRect& frame) override;

    bool hasMenu(const std::string& menuTitle) override;
    std::vector<PlatformMenuItem> menuItems(const std::string& menuTitle) override;
    bool removeMenuItem(const std::string& menuTitle, int64_t position) override;
    // Records the state in the item, where menuItems shows it.
    bool setMenuItemEnabled(const std::string& menuTitle, const std::string& itemTitle, bool enabled) override;
    bool setMenuItemChecked(const std::string& menuTitle, int64_t position, bool checked) override;

    PanelAnswer runOpenPanel(const OpenPanelRequest& request) override;
    PanelAnswer runSavePanel(const SavePanelRequest& request) override;

    PlatformSound loadSound(const std::string& name) override;
    bool soundIsPlaying(PlatformSound sound) override;
    void playSound(PlatformSound sound) override;
    void beep() override;

    // --- Set-up for tests (any thread) -----------------------------------------
    // The window ids: program window n has id n + 1, named window k (8 ... 12)
    // id k + 1. An extra window that belongs to no outlet can be made.
    PlatformWindow addStrayWindow();
    // Removes the view outlet of program window n (0 ... 7).
    void removeProgramView(int n);
    // Removes a named window outlet.
    void removeNamedWindow(PlatformNamedWindow which);
    // Removes a text view outlet (8, 9, 10).
    void removeTextView(PlatformTextWindow which);
    void setMainWindow(PlatformWindow window);
    // Replaces the menu bar: menus in order, each a title and its items.
    void setMenuBar(std::vector<std::pair<std::string, std::vector<PlatformMenuItem>>> menus);
    // Queues scripted panel answers (used first in, first out; an empty
    // script answers "cancelled").
    void queueOpenPanelAnswer(PanelAnswer answer);
    void queueSavePanelAnswer(PanelAnswer answer);
    // Whether the sound "sysbeep.aif" exists, and how long a play lasts
    // (while it lasts, soundIsPlaying answers true).
    void setSoundAvailable(bool available);
    void setSoundPlaying(bool playing);
    void setApplicationPath(const std::string& path);
    void setDesktopPath(const std::string& path);
    void setResourcesPath(const std::string& path);
    // A hook run (on the main thread) for every displayNow and setNeedsDisplay
    // of a view; receives the program window number of the view.
    void setDisplayHook(std::function<void(int n, bool now)> hook);

    // --- Inspection (any thread) --------------------------------------------------
    WindowState windowState(PlatformWindow window) const;
    // State of the window of window number n (0 ... 12).
    WindowState windowStateOf(int n) const;
    ViewState viewState(int n) const;
    TextViewState textViewState(PlatformTextWindow which) const;
    std::vector<OpenPanelRequest> openPanelRequests() const;
    std::vector<SavePanelRequest> savePanelRequests() const;
    int64_t soundPlayCount() const;
    int64_t beepCount() const;
    // Calls that must run on the main thread but were made elsewhere.
    int64_t offMainThreadCalls() const;
    // Runs until the main thread's queue is empty (waits from another thread).
    void drainMainQueue();

private:
    void mainLoop();
    void checkMain() const;
    WindowState* findWindow(uint64_t id);
    const WindowState* findWindow(uint64_t id) const;
    TextViewState& text(PlatformTextWindow which);
    std::vector<PlatformMenuItem>* findMenu(const std::string& title);

    mutable std::mutex m_;
    std::map<uint64_t, WindowState> windows_;
    uint64_t nextWindowId_ = 100;
    std::map<int, ViewState> views_;  // by program window number; absent: no outlet
    std::map<int, uint64_t> named_;   // by window number 8 ... 12; absent: no outlet
    std::map<int, TextViewState> textViews_;
    uint64_t mainWindow_ = 0;
    std::vector<std::pair<std::string, std::vector<PlatformMenuItem>>> menus_;
    std::deque<PanelAnswer> openAnswers_;
    std::deque<PanelAnswer> saveAnswers_;
    std::vector<OpenPanelRequest> openRequests_;
    std::vector<SavePanelRequest> saveRequests_;
    std::optional<PlatformPicture> pastePicture_;
    std::string pasteText_;
    std::map<std::string, std::string> preferences_;  // for this run only
    bool soundAvailable_ = true;
    bool soundPlaying_ = false;
    int64_t soundPlays_ = 0;
    int64_t beeps_ = 0;
    mutable std::atomic<int64_t> offMain_{0};
    std::string applicationPath_ = "/opt/Pictoframe/Pictoframe.app";
    std::string desktopPath_ = "/tmp";
    std::string resourcesPath_;
    std::function<void(int, bool)> displayHook_;

    // Main thread and its queue.
    std::mutex qm_;
    std::condition_variable qcv_;
    // Wakes the callers of runOnMainSync when a handed-over work has run.
    std::condition_variable doneCv_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    int64_t busy_ = 0;
    std::thread main_;
    std::thread::id mainId_;
    // Inline main work: the lock that keeps the works apart.
    bool inline_ = false;
    std::mutex inlineMain_;

    // Background tasks still running, shared with their threads.
    struct BackgroundCount {
        std::atomic<int64_t> Running{0};
    };
    std::shared_ptr<BackgroundCount> background_ = std::make_shared<BackgroundCount>();
};
