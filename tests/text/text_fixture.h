#pragma once
// The runtime fixture with a text window set up on demand, a small grey
// test font and an independent reference renderer of one cell, for the
// tests of the text terminal.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "events/queues.h"
#include "records/font.h"
#include "records/palette.h"
#include "text/cells.h"
#include "support/runtime_fixture.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_init.h"

class TextWindowTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        LogCapture quiet;
        t_MemoryReady();
    }

    // A grey font of all 256 codes in w x h cells. Glyph c has coverage
    // values that differ from code to code and from pixel to pixel, with
    // full ink in its top left pixel and full paper in its bottom right one;
    // the space is pure paper.
    static t_Font testFont(int64_t w = 8, int64_t h = 8)
    {
        t_Font f = t_EmptyFont();
        f.Format = 2;
        f.Width = w;
        f.Height = h;
        f.Start = 0;
        f.End = 255;
        f.Data.assign(static_cast<size_t>(256 * w * h), 0);
        for (int64_t c = 0; c < 256; ++c) {
            if (c == 32) continue;
            for (int64_t r = 0; r < h; ++r)
                for (int64_t k = 0; k < w; ++k)
                    f.Data[static_cast<size_t>(c * w * h + r * w + k)] =
                        static_cast<uint8_t>((c * 37 + k * 29 + r * 53 + 11) & 0xFF);
            f.Data[static_cast<size_t>(c * w * h)] = 255;
            f.Data[static_cast<size_t>(c * w * h + w * h - 1)] = 0;
        }
        f.Size = static_cast<int64_t>(f.Data.size());
        return f;
    }

    // Sets up window n as a text window of columns x lines cells.
    void openText(uint8_t n, int64_t depth, int64_t columns, int64_t lines, const t_Font& font = testFont())
    {
        LogCapture quiet;
        t_InitWindow(n, depth, false, columns * font.Width, lines * font.Height, 0, 0, font, true);
        ASSERT_TRUE(t_WindowRecord(n).Initialized);
        ASSERT_EQ(t_WindowRecord(n).TextWidth, columns);
        ASSERT_EQ(t_WindowRecord(n).TextHeight, lines);
    }
    t_Window& win(uint8_t n) { return t_WindowRecord(n); }

    // The captured lines without those of the window update process, which
    // the first window set-up starts on a thread of its own and which may
    // log at any moment.
    static std::vector<std::string> ownLines(const LogCapture& log) { return withoutUpdateProcess(log.lines()); }

    std::vector<uint8_t> block(uint8_t n)
    {
        const t_Window& w = t_WindowRecord(n);
        std::vector<uint8_t> b(static_cast<size_t>(t_RowBytes(w.BitDepth, w.Width) * w.Height));
        t_MemoryRead(w.MemoryStart, b.data(), b.size());
        return b;
    }
    void setBlock(uint8_t n, const std::vector<uint8_t>& b)
    {
        t_MemoryWrite(t_WindowRecord(n).MemoryStart, b.data(), b.size());
    }
    uint8_t charat(uint8_t n, int64_t c, int64_t l) { return textcells::charat(win(n), c, l); }
    uint8_t colorat(uint8_t n, int64_t c, int64_t l) { return textcells::colorat(win(n), c, l); }
    // The character plane of one line as text (Latin-1 codes as bytes).
    std::string lineText(uint8_t n, int64_t l)
    {
        std::string s;
        for (int64_t c = 1; c <= win(n).TextWidth; ++c) s += static_cast<char>(charat(n, c, l));
        return s;
    }

    static int mix(int p, int a, int b) { return p * a / 255 + (255 - p) * b / 255; }

    // Reference rendering of one cell into a copy of the graphic block,
    // written straight from the pixel rules, pixel by pixel.
    static void referenceCell(std::vector<uint8_t>& b, const t_Window& w, const t_Font& f, uint8_t code, int ink,
                              int paper, int64_t column, int64_t line)
    {
        const int64_t rowBytes = t_RowBytes(w.BitDepth, w.Width);
        const int ri = g_PaletteRed[ink], gi = g_PaletteGreen[ink], bi = g_PaletteBlue[ink];
        const int rp = g_PaletteRed[paper], gp = g_PaletteGreen[paper], bp = g_PaletteBlue[paper];
        for (int64_t r = 0; r < f.Height; ++r)
            for (int64_t k = 0; k < f.Width; ++k) {
                const int p = f.Data[static_cast<size_t>(code * f.Width * f.Height + r * f.Width + k)];
                const int64_t x = f.Width * (column - 1) + k, y = f.Height * (line - 1) + r;
                uint8_t* row = b.data() + y * rowBytes;
                const int R = mix(p, ri, rp), G = mix(p, gi, gp), B = mix(p, bi, bp);
                const int grey = mix(p, (ri + gi + bi) / 3, (rp + gp + bp) / 3);
                switch (w.BitDepth) {
                case 1: {
                    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
                    if ((R + G + B) / 3 >= 128)
                        row[x / 8] |= mask;
                    else
                        row[x / 8] &= static_cast<uint8_t>(~mask);
                    break;
                }
                case 4: {
                    const uint8_t v = static_cast<uint8_t>(g_PaletteIndex(R, G, B));
                    row[x / 2] = x % 2 == 0 ? static_cast<uint8_t>((row[x / 2] & 0x0F) | (v << 4))
                                            : static_cast<uint8_t>((row[x / 2] & 0xF0) | v);
                    break;
                }
                case 8: row[x] = static_cast<uint8_t>(grey); break;
                case 16: row[2 * x + 1] = static_cast<uint8_t>(grey); break;
                case 24:
                    row[3 * x] = static_cast<uint8_t>(R);
                    row[3 * x + 1] = static_cast<uint8_t>(G);
                    row[3 * x + 2] = static_cast<uint8_t>(B);
                    break;
                case 32:
                    row[4 * x + 1] = static_cast<uint8_t>(R);
                    row[4 * x + 2] = static_cast<uint8_t>(G);
                    row[4 * x + 3] = static_cast<uint8_t>(B);
                    break;
                }
            }
    }

    // The bytes of one cell's pixels, row after row (whole bytes covering it).
    std::vector<uint8_t> cellBytes(uint8_t n, int64_t column, int64_t line)
    {
        const t_Window& w = win(n);
        const std::vector<uint8_t> b = block(n);
        const int64_t rowBytes = t_RowBytes(w.BitDepth, w.Width);
        const int64_t fw = w.Font.Width, fh = w.Font.Height;
        const int64_t first = fw * (column - 1) * w.BitDepth / 8;
        const int64_t end = (fw * column * w.BitDepth + 7) / 8;
        std::vector<uint8_t> out;
        for (int64_t r = 0; r < fh; ++r) {
            const int64_t y = fh * (line - 1) + r;
            out.insert(out.end(), b.begin() + y * rowBytes + first, b.begin() + y * rowBytes + end);
        }
        return out;
    }

    // Queues key events as the key handler would (Value = the code).
    static void queueKeys(const std::vector<int64_t>& values)
    {
        for (int64_t v : values) {
            t_Event e;
            e.Kind = t_KeyEventKind;
            e.Value = v;
            t_QueueAppend(t_EventQueue, e);
        }
    }
};
