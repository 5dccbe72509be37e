#pragma once
// Runs the batch program in the test process: one program per process,
// started by the first use with a clock that stands still (every printed
// duration is 0), and steps against it.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/graphic_file.h"
#include "platform/headless/headless_platform.h"
#include "codecs/picture_decode.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "tools/files.h"

#include "app/batch_program.h"
#include "app/rasterbench.h"
#include "entry/batch.h"
#include "graphics/graphic.h"
#include "support/testing.h"

namespace apptest {

inline int64_t StillClock() { return 1000; }

inline BatchStep Open(const std::string& path) { return {BatchStep::Kind::Open, path}; }
inline BatchStep Menu(const std::string& item) { return {BatchStep::Kind::Menu, item}; }
inline BatchStep Answer(const std::string& text) { return {BatchStep::Kind::Answer, text}; }
inline BatchStep Keys(const std::string& text) { return {BatchStep::Kind::Keys, text}; }

// Starts the program once per process, with a clock that stands still so
// that every printed duration is 0. Returns window 0's text right after
// the start (the banner).
inline const std::string& StartScreen();

// The titles of windows 0 to 3 right after the start. Tests that run
// earlier in the same process may change them for good: a window set up
// anew with another size keeps the runtime's plain title.
inline std::array<std::string, 4>& StartTitles()
{
    static std::array<std::string, 4> titles;
    return titles;
}

inline const std::string& StartScreen()
{
    static std::string screen;
    static std::once_flag once;
    std::call_once(once, [] {
        RasterbenchClock = &StillClock;
        StartBatchProgram();
        screen = BatchScreenText();
        BatchHeadlessPlatform().drainMainQueue();
        for (int n = 0; n < 4; ++n) StartTitles()[n] = BatchHeadlessPlatform().windowStateOf(n).Title;
    });
    return screen;
}

// Runs the steps and returns window 0's text afterwards.
inline std::string Batch(const std::vector<BatchStep>& steps)
{
    StartScreen();
    BatchOptions options;
    options.Steps = steps;
    EXPECT_EQ(RunBatch(options), 0);
    return BatchScreenText();
}

// Starts the program and empties its data with "Ablage/Neu".
inline void Fresh() { Batch({Menu("Ablage/Neu")}); }

// Runs a procedure on the program thread and waits until it is done.
inline void OnProgramThread(std::function<void()> call)
{
    StartScreen();
    RasterbenchPostCall(std::move(call));
    WaitForBatchProgram();
}

// A copy of the program's state, taken on the program thread.
inline RasterbenchState State()
{
    RasterbenchState copy;
    OnProgramThread([&copy] { copy = RasterbenchData(); });
    return copy;
}

inline std::string Title(int n) { return BatchHeadlessPlatform().windowStateOf(n).Title; }

inline g_Graphic MakeGraphic(int64_t format, int64_t width, int64_t height, const ByteArray& data)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = width;
    g.Height = height;
    g.Size = width * height;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data = data;
    return g;
}

inline std::string WriteGraphic(const std::string& folder, const std::string& name, const g_Graphic& graphic)
{
    const std::string path = folder + "/" + name;
    g_SaveGraphic(path, graphic);
    return path;
}

// A 4 x 2 picture: red, green, blue, white over black, grey, yellow, cyan.
inline std::string WritePicture(const std::string& folder, const std::string& name, bool tiff)
{
    PlatformPicture p;
    p.Width = 4;
    p.Height = 2;
    p.Pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0xFFFFFF00u, 0xFF00FFFFu};
    const std::string path = folder + "/" + name;
    EXPECT_EQ(setbinarytofile(path, tiff ? platformencodetiff(p) : platformencodepng(p)), 0);
    return path;
}

// A Windows BMP of 8 x 2 pixels with 4 bits a pixel and a full table of 16
// colours; the pixels count 0 to 15.
inline std::string WriteBmp4(const std::string& folder, const std::string& name)
{
    ByteArray b;
    auto u16 = [&b](uint32_t v) {
        b.push_back(v & 0xFF);
        b.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&b, &u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const uint32_t offBits = 14 + 40 + 16 * 4;
    const uint32_t fileSize = offBits + 2 * 4;
    b.push_back('B');
    b.push_back('M');
    u32(fileSize);
    u32(0);
    u32(offBits);
    u32(40);
    u32(8);
    u32(2);
    u16(1);
    u16(4);
    u32(0);
    u32(8);
    u32(2835);
    u32(2835);
    u32(16);
    u32(0);
    for (uint32_t i = 0; i < 16; ++i) u32(i * 0x00111111u);
    for (uint8_t row : {0, 1}) {
        for (uint8_t i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(((row * 8 + 2 * i) << 4) | (row * 8 + 2 * i + 1)));
    }
    const std::string path = folder + "/" + name;
    EXPECT_EQ(setbinarytofile(path, b), 0);
    return path;
}

inline std::string CopyAs(const std::string& relative, const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    EXPECT_EQ(setbinarytofile(path, readTestData(relative)), 0);
    return path;
}

inline std::string WritePart(const std::string& relative, size_t offset, size_t length, const std::string& folder,
                             const std::string& name)
{
    const ByteArray all = readTestData(relative);
    const std::string path = folder + "/" + name;
    EXPECT_EQ(setbinarytofile(path, ByteArray(all.begin() + offset, all.begin() + offset + length)), 0);
    return path;
}

// The lines of a screen text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

inline std::string LastLine(const std::string& text)
{
    const auto lines = Lines(text);
    return lines.empty() ? std::string() : lines.back();
}

}  // namespace apptest
