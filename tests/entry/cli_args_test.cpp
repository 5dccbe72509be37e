// The command line of convert and info: the usage errors the parser
// refuses, each with its reason, and names that begin with a dash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/cli.h"

namespace {

// Runs ParseCliArguments over a table of bad command lines, then over one good line whose file
// names begin with a dash. A refusal has to return false and leave one exact sentence in the error
// string. The accepted line has to fill In, Out and Format of the CliRequest.
TEST(CliArguments, UsageErrorsAreRefusedWithTheirReason)
{
    // Each row breaks one rule and gives the message for it. --dither depends on a --format that
    // allows it: leaving --format out is refused with the same words as --format grey. An option
    // that ends the line has no value to take, which is a different error from a value outside its
    // list.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"convert", "a.png"}, "convert needs IN and OUT"},
        {{"convert", "a.png", "b.gr", "c.gr"}, "convert needs IN and OUT, not 3 names"},
        {{"info"}, "info needs one FILE"},
        {{"convert", "a.png", "b.jpg"},
         "OUT \"b.jpg\": no command writes this kind of file (.gr, .png, .bmp, .tif, .tiff, .hgr, .dhr, .font, .bdf, "
         ".psf)"},
        {{"convert", "a.png", "b.gr", "--format", "sepia"},
         "--format sepia: not one of mono-white, mono-black, mono-threshold, 16, grey, agrey, rgb, argb, green-grey"},
        {{"convert", "a.png", "b.gr", "--format"}, "--format needs a value"},
        {{"convert", "a.png", "b.gr", "--format", "16", "--format", "grey"}, "--format is given twice"},
        {{"convert", "a.png", "b.gr", "--format", "grey", "--dither", "fs"},
         "--dither goes with --format mono-threshold or --format 16"},
        {{"convert", "a.png", "b.gr", "--dither", "fs"}, "--dither goes with --format mono-threshold or --format 16"},
        {{"convert", "a.png", "b.gr", "--format", "16", "--dither", "random"},
         "--dither random: not one of fs, atkinson, ordered"},
        {{"convert", "a.png", "b.gr", "--compress", "zip"}, "--compress zip: not one of none, pack, rle, lzw, best"},
        {{"convert", "a.png", "b.png", "--compress", "rle"}, "--compress applies to a .gr OUT only"},
        {{"convert", "a.png", "b.gr", "--glyphs", "96"}, "--glyphs applies to a font OUT only (.font, .bdf, .psf)"},
        {{"convert", "a.png", "b.font", "--glyphs", "64"}, "--glyphs 64: not one of 96, 128, 256"},
        {{"convert", "a.png", "b.gr", "--analyse"}, "unknown option \"--analyse\" of convert"},
        {{"info", "a.png", "--format", "16"}, "unknown option \"--format\" of info"},
        {{"info", "a.png", "--analyse=yes"}, "unknown option \"--analyse=yes\" of info"},
        {{"info", "a.dhr", "--display", "pal"}, "--display pal: not one of rgb, composite"},
        {{"convert", "a.png", "b.dhr", "--display"}, "--display needs a value"},
    };
    // Every row gets a new request and a new error string, so a value or message left by one
    // refusal cannot make the next row pass.
    for (const auto& c : cases) {
        CliRequest request;
        std::string error;
        EXPECT_FALSE(ParseCliArguments(c.arguments, request, error)) << c.error;
        // The whole text is compared, including the lists of allowed values and file endings, so a
        // new format or ending means changing the rows that spell out the list.
        EXPECT_EQ(error, c.error);
    }
    // Names that begin with a dash come after "--".
    CliRequest request;
    std::string error;
    // --format stands before the "--" and is still read as an option, while the two words after it
    // become IN and OUT in that order. Without the separator, -in.png would be open to being read
    // as an option.
    ASSERT_TRUE(ParseCliArguments({"convert", "--format", "rgb", "--", "-in.png", "-out.gr"}, request, error)) << error;
    EXPECT_EQ(request.In, "-in.png");
    EXPECT_EQ(request.Out, "-out.gr");
    EXPECT_EQ(request.Format, "rgb");
}

}  // namespace
