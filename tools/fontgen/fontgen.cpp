// Makes the two built-in fonts of the workbench, "MenloRegular 16x32.font"
// and "MenloBold 16x32.font": grey glyphs (one coverage byte a pixel) in
// 16 x 32 cells for all 256 codes, rendered from DejaVu Sans Mono (a freely
// licensed fixed-width face) and written with t_SaveFont, the system's own
// font writer.
//
//   fontgen REGULAR.ttf BOLD.ttf OUTPUT-FOLDER
//
// Layout of the 256 codes:
//   0 ... 31     the letters of 64 ... 95 in inverse video (the text terminal
//                shows upper-case letters this way in its display mode 2)
//   32 ... 126   ASCII
//   127 ... 160  block, arrow and box-drawing symbols drawn as lines and
//                shapes; each looks like the plain character that copying a
//                screen's text puts in its place (checkerboard "#", star "*",
//                arrows "<" ">", circle "O", corners and junctions "+",
//                vertical lines "|", horizontal lines "-", a double line "=",
//                and the open box of the no-break space "˽")
//   161 ... 255  the Latin-1 characters
//
// The fonts are committed in resources/; run this only to remake them.
// Qt renders without a display through its offscreen platform.

#include <QGuiApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/font.h"
#include "text/font_file.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 32;
// The pixel size at which a DejaVu Sans Mono cell (advance 0.602 em, ascent
// plus descent 1.164 em) fills 16 x 32 pixels without clipping.
constexpr int kPixelSize = 26;
// The baseline, in pixels from the top of the cell.
constexpr double kBaseline = 24.5;

using Cell = std::array<uint8_t, kWidth * kHeight>;

Cell FromImage(const QImage& image)
{
    Cell cell{};
    for (int y = 0; y < kHeight; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < kWidth; ++x) cell[y * kWidth + x] = row[x];
    }
    return cell;
}

QImage BlankCell()
{
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(0);
    return image;
}

Cell RenderCharacter(const QFont& font, char32_t code)
{
    QImage image = BlankCell();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    const QString text = QString::fromUcs4(&code, 1);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    p.drawText(QPointF((kWidth - advance) / 2.0, kBaseline), text);
    p.end();
    return FromImage(image);
}

// The symbols of 127 ... 160, drawn with lines of the given weight.
Cell RenderSymbol(int code, double weight)
{
    QImage image = BlankCell();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(255, 255, 255);
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double heavy = weight * 2;
    auto hline = [&](double x1, double x2, double y, double w) { p.fillRect(QRectF(x1, y - w / 2, x2 - x1, w), ink); };
    auto vline = [&](double y1, double y2, double x, double w) { p.fillRect(QRectF(x - w / 2, y1, w, y2 - y1), ink); };
    // Lines from the centre to the edges: left, right, up, down.
    auto arms = [&](bool l, bool r, bool u, bool d, double w) {
        if (l) hline(0, cx + w / 2, cy, w);
        if (r) hline(cx - w / 2, kWidth, cy, w);
        if (u) vline(0, cy + w / 2, cx, w);
        if (d) vline(cy - w / 2, kHeight, cx, w);
    };
    switch (code) {
    case 127:  // checkerboard
        for (int y = 0; y < kHeight; y += 2)
            for (int x = (y / 2) % 2 * 2; x < kWidth; x += 4) p.fillRect(QRectF(x, y, 2, 2), ink);
        break;
    case 128: {  // six-armed star
        QPen pen(ink, weight * 1.5);
        p.setPen(pen);
        for (int i = 0; i < 3; ++i) {
            const double a = i * 3.14159265 / 3;
            p.drawLine(QPointF(cx - 6 * std::cos(a), cy - 6 * std::sin(a)), QPointF(cx + 6 * std::cos(a), cy + 6 * std::sin(a)));
        }
        break;
    }
    case 129:  // full block
        p.fillRect(QRectF(0, 0, kWidth, kHeight), ink);
        break;
    case 130: case 132: {  // left and right pointing triangles
        QPainterPath path;
        const double l = 3, r = 13;
        if (code == 130) {
            path.moveTo(r, cy - 6); path.lineTo(l, cy); path.lineTo(r, cy + 6);
        } else {
            path.moveTo(l, cy - 6); path.lineTo(r, cy); path.lineTo(l, cy + 6);
        }
        path.closeSubpath();
        p.fillPath(path, ink);
        break;
    }
    case 131:  // three bars
        for (double y : {cy - 5, cy, cy + 5}) hline(2, 14, y, weight);
        break;
    case 133: {  // circle
        p.setPen(QPen(ink, weight * 1.5));
        p.drawEllipse(QPointF(cx, cy), 5.5, 5.5);
        break;
    }
    case 134: arms(false, true, false, true, weight); break;   // corner down and right
    case 135: arms(true, false, false, true, weight); break;   // corner down and left
    case 136: arms(false, true, true, false, weight); break;   // corner up and right
    case 137: arms(true, false, true, false, weight); break;   // corner up and left
    case 138: vline(0, kHeight, cx, weight); break;            // vertical line
    case 139: vline(0, kHeight, cx, heavy); break;             // heavy vertical line
    case 140: hline(0, kWidth, cy, weight); break;             // horizontal line
    case 141: hline(0, kWidth, cy, heavy); break;              // heavy horizontal line
    case 142: arms(false, true, true, true, weight); break;    // junction to the right
    case 143: arms(true, false, true, true, weight); break;    // junction to the left
    case 144: arms(true, true, false, true, weight); break;    // junction down
    case 145: arms(true, true, true, false, weight); break;    // junction up
    case 146: arms(true, true, true, true, weight); break;     // cross
    case 147: arms(false, true, false, true, heavy); break;    // heavy corners and junctions
    case 148: arms(true, false, false, true, heavy); break;
    case 149: arms(false, true, true, false, heavy); break;
    case 150: arms(true, false, true, false, heavy); break;
    case 151: arms(false, true, true, true, heavy); break;
    case 152: arms(true, false, true, true, heavy); break;
    case 153: arms(true, true, true, true, heavy); break;
    case 154: hline(0, kWidth, weight / 2, weight); break;             // line along the top edge
    case 155: hline(0, kWidth, kHeight - weight / 2, weight); break;   // line along the bottom edge
    case 156: vline(0, kHeight, weight / 2, weight); break;            // line along the left edge
    case 157: vline(0, kHeight, kWidth - weight / 2, weight); break;   // line along the right edge
    case 158: arms(true, true, false, true, heavy); break;             // heavy junction down
    case 159:  // double horizontal line
        hline(0, kWidth, cy - 2.5, weight);
        hline(0, kWidth, cy + 2.5, weight);
        break;
    case 160:  // the open box that marks a no-break space
        hline(3, 13, kBaseline, weight);
        vline(kBaseline - 4, kBaseline + weight / 2, 3 + weight / 2, weight);
        vline(kBaseline - 4, kBaseline + weight / 2, 13 - weight / 2, weight);
        break;
    default:
        break;
    }
    p.end();
    return FromImage(image);
}

t_Font MakeFont(const QFont& font, double weight)
{
    std::array<Cell, 256> cells{};
    for (int c = 32; c <= 126; ++c) cells[c] = RenderCharacter(font, static_cast<char32_t>(c));
    for (int c = 127; c <= 160; ++c) cells[c] = RenderSymbol(c, weight);
    for (int c = 161; c <= 255; ++c) cells[c] = RenderCharacter(font, static_cast<char32_t>(c));
    for (int c = 0; c <= 31; ++c) {
        for (size_t i = 0; i < cells[c].size(); ++i) cells[c][i] = static_cast<uint8_t>(255 - cells[c + 64][i]);
    }
    t_Font result = t_EmptyFont();
    result.Format = 2;
    result.Start = 0;
    result.End = 255;
    result.Width = kWidth;
    result.Height = kHeight;
    for (const Cell& cell : cells) result.Data.insert(result.Data.end(), cell.begin(), cell.end());
    result.Size = static_cast<int64_t>(result.Data.size());
    return result;
}

QFont LoadFace(const char* path)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    if (id < 0) {
        std::fprintf(stderr, "fontgen: cannot load %s\n", path);
        std::exit(1);
    }
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(kPixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: fontgen REGULAR.ttf BOLD.ttf OUTPUT-FOLDER [SHEET.png]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFont regular = LoadFace(argv[1]);
    QFont bold = LoadFace(argv[2]);
    bold.setBold(true);
    const std::string folder = argv[3];
    const t_Font regularFont = MakeFont(regular, 2.0);
    const t_Font boldFont = MakeFont(bold, 3.0);
    t_SaveFont(folder + "/MenloRegular 16x32.font", regularFont);
    t_SaveFont(folder + "/MenloBold 16x32.font", boldFont);
    if (argc == 5) {
        // A sheet for looking the glyphs over: both faces, 16 codes a row,
        // regular on the left, bold on the right.
        QImage sheet(2 * 16 * (kWidth + 2), 16 * (kHeight + 2), QImage::Format_Grayscale8);
        sheet.fill(64);
        for (int face = 0; face < 2; ++face) {
            const t_Font& f = face == 0 ? regularFont : boldFont;
            for (int c = 0; c < 256; ++c) {
                const int ox = face * 16 * (kWidth + 2) + (c % 16) * (kWidth + 2) + 1;
                const int oy = (c / 16) * (kHeight + 2) + 1;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        sheet.scanLine(oy + y)[ox + x] = f.Data[static_cast<size_t>(c * kWidth * kHeight + y * kWidth + x)];
            }
        }
        sheet.save(QString::fromUtf8(argv[4]));
    }
    return 0;
}
