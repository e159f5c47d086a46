// What vorelin-cli's text output gives the terminal of a file's own texts: a control character
// shows as \xNN wherever a style's copyright, section or channel names reach it, JSON keeps them
// as its own escapes, and the tone map's wrong lines come short and few.
#include "cli/CliSupport.h"
#include "cli/Output.h"
#include "demo/StyleBuilder.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

TEST(TerminalText, ControlCharactersButTabShowAsEscapes) {
    const struct {
        const char* Name;
        std::string Text; // UTF-8
        std::string Shown;
    } cases[] = {
        {"plain text and tab", "Main A\tBass", "Main A\tBass"},
        {"a title sequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a screen clear", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"NUL, DEL and line breaks", std::string("\0\x7f\r\n", 4), "\\x00\\x7f\\x0d\\x0a"},
        {"the C1 range as UTF-8", "\xc2\x80\xc2\x9b\xc2\x9f", "\\x80\\x9b\\x9f"},
        {"letters beside it", "\xc2\xa0\xc2\xa9\xe2\x82\xac", "\xc2\xa0\xc2\xa9\xe2\x82\xac"},
        {"a lead byte at the end", "x\xc2", "x\xc2"},
        {"bytes that are not UTF-8", "\x9b\xff", "\x9b\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(cli::TerminalText(c.Text), c.Shown);
    }
    EXPECT_EQ(cli::TerminalLine("Caution!\r\n\x1b[2J\nx\ry"), "Caution! / \\x1b[2J / x / y");
}

// The five bytes Windows-1252 leaves undefined become C1 controls in UTF-8; every other byte is a
// letter or sign but for the C0 range and DEL.
TEST(TerminalText, NoWindows1252ByteReachesTheTerminalAsAControl) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string shown = cli::TerminalText(cli::Utf8(std::string(1, static_cast<char>(byte))));
        const bool control = byte < 0x20 || byte == 0x7f || byte == 0x81 || byte == 0x8d || byte == 0x8f ||
                             byte == 0x90 || byte == 0x9d;
        if (control && byte != '\t') {
            constexpr const char* Digits = "0123456789abcdef";
            EXPECT_EQ(shown, std::string("\\x") + Digits[byte >> 4] + Digits[byte & 0xf]);
        } else {
            EXPECT_EQ(shown, cli::Utf8(std::string(1, static_cast<char>(byte))));
        }
    }
}

// The bytes a text must never give a terminal: C0 but tab and line feed, DEL, and C1 as UTF-8.
std::string RawControls(const std::string& output) {
    std::string found;
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        const auto next = i + 1 < output.size() ? static_cast<unsigned char>(output[i + 1]) : 0u;
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f ||
            (byte == 0xc2 && next >= 0x80 && next <= 0x9f))
            found += std::to_string(byte) + " at " + std::to_string(i) + "; ";
    }
    return found;
}

// A style whose copyright, second section and channel names hold escape sequences, BEL and C1's
// OSC (0x9D in Windows-1252).
Bytes HostileStyle() {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Text(0, 0x02, "Me\x1b]0;owned\x07\x9d");
    for (const char* name : {"Main A", "Main B\x1b[2J"})
        style.Marker(0, name)
            .NoteOn(0, 9, 36, 100)
            .NoteOn(0, 10, 38, 100)
            .NoteOn(0, 5, 60, 100)
            .NoteOff(480, 9, 36)
            .NoteOff(0, 10, 38)
            .NoteOff(0, 5, 60)
            .NoteOn(1440, 9, 36, 0);
    return style.EndOfTrack()
        .Group("Main A,Main B\x1b[2J",
               {Ctab(9, "Dr\x1b[5m", 9), Ctab(10, "Bass\x07", 10), Ctab(5, "Ph\x1b[H", 3)})
        .Build();
}

TEST_F(Cli, TextOutputShowsAStylesControlCharactersAsEscapes) {
    const std::string style = Write("Hostile.sty", HostileStyle());
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Shown; // on standard output or standard error
    } cases[] = {
        {{"info", style}, {"Me\\x1b]0;owned\\x07\\x9d", "Main B\\x1b[2J"}},
        {{"info", "--log", "--listing", style}, {"Me\\x1b]0;owned\\x07\\x9d", "Main B\\x1b[2J"}},
        {{"convert", "--force", style}, {"Me\\x1b]0;owned\\x07\\x9d"}},
        {{"convert", "--force", "--format", "ac7", style},
         {"Me\\x1b]0;owned\\x07\\x9d", "Main B\\x1b[2J", "Ph\\x1b[H"}},
        {{"audition", "--channel", "2", "10", style}, {"Main B\\x1b[2J"}},
        {{"audition", "--channel", "2", "11", style}, {"Main B\\x1b[2J"}}, // EMPTY: refused, on err
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
        const CliRun run = Run(c.Args);
        EXPECT_EQ(RawControls(run.Out), "");
        EXPECT_EQ(RawControls(run.Err), "");
        for (const std::string& shown : c.Shown)
            EXPECT_TRUE(Contains(run.Out + run.Err, shown)) << shown << " not in:\n" << run.Out << run.Err;
    }
    // JSON escapes them its own way: the parsed texts are the style's own.
    const CliRun json = Run({"info", "--json", style});
    ASSERT_EQ(json.Status, ExitOk) << json.Err;
    EXPECT_EQ(json.Json().at(0)["sections"][1]["name"], "Main B\x1b[2J");
    EXPECT_EQ(json.Json().at(0)["messages"][0],
              "Caution! this style is copyrighted by:\r\nMe\x1b]0;owned\x07\xc2\x9d\r\n"
              "Use it only if you have permission!");
}

TEST_F(Cli, AToneMapsWrongLinesComeShortAndFew) {
    std::string text = "x\x1b[2J 1 = 0 0\n1 2 = 3 " + std::string(10'000'000, '7') + "\n";
    for (int i = 0; i < 100'000; ++i)
        text += "0 0 = 0\n";
    const std::string map = Write("tones.txt", Bytes(text.begin(), text.end()));
    const CliRun run = Run({"convert", "--format", "ac7", "--tone-map", map, m_demo});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_EQ(RawControls(run.Err), "");
    EXPECT_LT(run.Err.size(), 3000u);
    const std::string prefix = std::string(cli::ProgramName) + ": " + map + ": ";
    EXPECT_TRUE(Contains(run.Err, prefix + "line 1: \"x\\x1b[2J 1 = 0 0\" is not")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "\"1 2 = 3 " + std::string(52, '7') + "\xe2\x80\xa6\" is not")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, prefix + "line 10: \"0 0 = 0\"")) << run.Err;
    EXPECT_FALSE(Contains(run.Err, "line 11:")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, prefix + "and 99992 more wrong lines\n")) << run.Err;
    EXPECT_FALSE(fs::exists(m_folder / "Demo.ac7"));
}

} // namespace
