// vorelin-cli end to end, on the built-in demo style and small fixtures: the same results as the
// core calls the window makes, an exit status that tells a style from what is not one, and JSON
// that parses whatever the file names hold.
#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "convert/KeyboardReadiness.h"
#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "demo/StyleBuilder.h"
#include "platform/FileIo.h"
#include "style/EventListing.h"
#include "style/StyleLoader.h"
#include "tests/cli/CliRun.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

// Drums on channel 9 of "Main A", and whatever the case adds; EndOfTrack and Group are the case's.
StyleBuilder MainADrums(std::uint8_t numerator = 4, std::uint8_t denominatorPower = 2) {
    StyleBuilder style(480);
    // The denominator is a power of two, as in a MIDI time signature: 4 and 2 give 4/4, 3 and 2
    // give 3/4. Times are counted from the event before, so the note ends 480 ticks, one quarter,
    // after it starts; a case that adds EndOfTrack(1440) ends the track at 1920, one full 4/4 bar.
    style.TimeSignature(0, numerator, denominatorPower)
        .Marker(0, "Main A")
        .NoteOn(0, 9, 36, 100)
        .NoteOff(480, 9, 36);
    return style;
}

// The seed is fixed and the standard defines mt19937's sequence, so each run gets the same bytes.
// The tests that use them expect a particular load error, which other bytes might not give.
Bytes RandomBytes(std::size_t count) {
    std::mt19937 random(5000);
    Bytes bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST_F(Cli, InfoJsonShowsWhatTheLoadFound) {
    const CliRun run = Run({"info", "--json", m_demo});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    // The reference: the same file loaded in this process, with RecordingUi in place of the
    // window. The JSON is then compared field by field with the workspace the load filled.
    LoadStyle(*ws, ui, m_demo);
    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 1u);
    const json& info = lines[0];
    EXPECT_EQ(info["file"], m_demo);
    EXPECT_EQ(info["time_signature"], "4/4");
    EXPECT_EQ(info["ppqn"], 480);
    EXPECT_EQ(info["tempo_bpm"], ws->TempoBpm);
    EXPECT_EQ(info["section_count"], ws->SectionCount);
    EXPECT_EQ(info["messages"], json::array());
    EXPECT_EQ(info["warnings"], json::array());
    EXPECT_TRUE(info["error"].is_null());
    ASSERT_EQ(info["sections"].size(), ws->SectionCount);
    // The JSON array and SectionLines count sections from 0, while SectionNames, SectionBars and
    // NoteOnCounts count from 1: the fourth section is index 3 in the first two and index 4 in the
    // others.
    const json& fourth = info["sections"][3];
    EXPECT_EQ(fourth["line"], ws->SectionLines[3]);
    EXPECT_EQ(fourth["name"], ws->SectionNames[4]);
    EXPECT_EQ(fourth["bars"], ws->SectionBars[4]);
    EXPECT_EQ(fourth["note_on_counts"][9], ws->NoteOnCounts[4][9]);
    ASSERT_EQ(fourth["channels"].size(), std::size_t{MidiChannels});
    EXPECT_EQ(fourth["channels"][9], ws->ChannelLines[9]); // the fourth section is the one listed
}

// What the window keeps hidden, printed on request: the same rows and lines as the core's.
TEST_F(Cli, InfoShowsTheEventListingAndTheLoadLogOnRequest) {
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, m_demo);
    json rows = json::array();
    // Row 0 is not part of what the command prints, so the expected rows start at 1.
    for (std::size_t row = 1; row < EventListingRowCount(*ws); ++row) {
        const ListingRow texts = EventListingRow(*ws, row);
        rows.push_back(std::vector<std::string>(texts.begin(), texts.end()));
    }
    // Keeps the comparison below from passing on two empty or nearly empty listings.
    ASSERT_GT(rows.size(), 100u);

    const CliRun run = Run({"info", "--json", "--listing", "--log", m_demo});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["listing"], rows);
    EXPECT_EQ(lines[0]["log"], ws->LoadLog);
    EXPECT_EQ(lines[0]["memo1"], ws->LoadLog); // the old name, for scripts that read it

    // Without the options the keys are absent altogether, not present with null or an empty value.
    const CliRun plain = Run({"info", "--json", m_demo});
    for (const char* key : {"listing", "log", "memo1"})
        EXPECT_FALSE(plain.Json().at(0).contains(key)) << key;
    const CliRun text = Run({"info", "--listing", m_demo});
    EXPECT_TRUE(Contains(text.Out, "event:\t1\t001:1:0000\t"));
}

TEST_F(Cli, UnreadableFileIsReportedAndTheOthersStillRun) {
    const std::string missing = (m_folder / "missing.sty").string();
    // The missing file comes first, so the demo's output shows that the run went on after the
    // failure; the exit status still reports it.
    const CliRun run = Run({"info", missing, m_demo});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_TRUE(Contains(run.Err, missing + ": " + MissingFileReason())) << run.Err;
    EXPECT_TRUE(Contains(run.Out, "file: " + m_demo + "\n")) << run.Out;
    EXPECT_FALSE(Contains(run.Out, missing));
}

TEST_F(Cli, ConvertWritesWhatTheWindowsCoreCallsWrite) {
    const CliRun run = Run({"convert", "--json", m_demo});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    const fs::path output = m_folder / "Demo.ckf";
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, m_demo);
    // Each call works on what the one before left in the workspace: the load fills it, the
    // conversion places the parts, and BuildCkfImage makes the bytes from that. It may give no
    // image, hence the check before the comparison.
    ConvertStyle(*ws, ui);
    const auto image = BuildCkfImage(*ws, ui);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(ReadWholeFile(output.string()), *image);

    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 1u);
    const json& result = lines[0];
    EXPECT_EQ(result["file"], m_demo);
    EXPECT_EQ(result["output"], output.string());
    EXPECT_EQ(result["size"], image->size());
    EXPECT_TRUE(result["error"].is_null());
    EXPECT_EQ(result["problems"], json::array());
    // PatternBars counts sections from 0 like the JSON, but GridCells keeps its sections and parts
    // from 1: the JSON's grid[2][0] is GridCells[3][1].
    for (int j = 0; j < CkfSections; ++j) {
        EXPECT_EQ(result["pattern_bars"][static_cast<std::size_t>(j)], ws->PatternBars[j]);
        for (int p = 0; p < CkfParts; ++p)
            EXPECT_EQ(result["grid"][static_cast<std::size_t>(j)][static_cast<std::size_t>(p)],
                      ws->GridCells[j + 1][p + 1]);
    }
    // A literal for one cell, so that the test does not rest only on the command and the core
    // agreeing: CKF section 2 is Main A, its part 0 is DRUMS, and the source is channel 9 of the
    // style.
    EXPECT_EQ(result["grid"][2][0], "Main A(9)");

    // What was written can also be read back by the program's own reader.
    EXPECT_EQ(Run({"ckf-info", output.string()}).Status, ExitOk);
}

TEST_F(Cli, ExistingOutputIsReplacedOnlyWithForce) {
    const fs::path output = m_folder / "out" / "kept.ckf";
    fs::create_directories(output.parent_path());
    // Three bytes that no conversion would give, so that both a replaced file and a damaged one
    // show in the comparison after the refusal.
    WriteFileAtomically(output.string(), {1, 2, 3});
    const CliRun refused = Run({"convert", m_demo, "-o", output.string()});
    EXPECT_EQ(refused.Status, ExitFailed);
    EXPECT_TRUE(Contains(refused.Err, "--force")) << refused.Err;
    EXPECT_EQ(ReadWholeFile(output.string()), (std::vector<std::uint8_t>{1, 2, 3}));

    // The long spellings are the same options.
    const CliRun forced = Run({"convert", m_demo, "--output=" + output.string(), "--force"});
    EXPECT_EQ(forced.Status, ExitOk) << forced.Err;
    EXPECT_GT(fs::file_size(output), 604u);
}

TEST_F(Cli, BatchIntoAFolderKeepsGoingPastAFailure) {
    const fs::path second = m_folder / "Second.sty";
    fs::copy_file(m_demo, second);
    const fs::path outDir = m_folder / "new" / "ckf"; // made when missing
    // The missing file stands between two good ones. Both must be written, and the status is still
    // that of a failure: one bad input decides it for the whole batch.
    const CliRun run = Run({"convert", "-j", "2", "-d", outDir.string(), m_demo,
                            (m_folder / "none.sty").string(), second.string()});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_TRUE(fs::exists(outDir / "Demo.ckf"));
    EXPECT_TRUE(fs::exists(outDir / "Second.ckf"));
    EXPECT_TRUE(Contains(run.Err, "none.sty")) << run.Err;
}

// A batch of either format reports each file in the order given, with what a run of its own
// reports and writes, failures among them; the files are synced together, each put in place.
// Different styles follow each other, so that a thread that converts one after another in the same
// workspace would show what the one before left behind, also after a file that cannot be read.
TEST_F(Cli, ABatchReportsInInputOrderWhatEachFileAloneGives) {
    // Differs from the demo in its time signature and its notes, so anything left over from the
    // style before it would change the result of either one.
    StyleBuilder odd = MainADrums(3, 2);
    odd.NoteOn(0, 10, 40, 100).NoteOff(1440, 10, 40).EndOfTrack().Group("Main A", {Ctab(9, "Drums", 9)});
    const Bytes oddStyle = odd.Build();
    constexpr int Styles = 40;
    std::vector<std::string> inputs;
    for (int i = 0; i < Styles; ++i) {
        const std::string name = "Style" + std::to_string(i);
        // The branches are tried in order. 3, 10, 17, 24, 31 and 38 become two-byte files that are
        // no style; of the other numbers, those that leave 1 when divided by 3 take the odd style.
        // 16 and 38 also leave 5 when divided by 11, but an earlier branch has taken them, so only
        // 5 and 27 stay without a file.
        if (i % 7 == 3)
            Write(name + ".sty", Bytes{'n', 'o'});
        else if (i % 3 == 1)
            Write(name + ".sty", oddStyle);
        else if (i % 11 != 5) // Style5 and Style27 are not there
            fs::copy_file(m_demo, m_folder / (name + ".sty"));
        // Added even when no file was made, so that the missing styles take their place in the
        // batch and in its report.
        inputs.push_back(PathUtf8(m_folder / (name + ".sty")));
    }
    for (const std::string format : {"ckf", "ac7"}) {
        std::vector<json> alone;
        for (const std::string& input : inputs) {
            const CliRun run =
                Run({"convert", "--format", format, "--json", "-d", PathUtf8(m_folder / "alone"), input});
            // A run with one input prints one JSON line; its place in this list is the input's
            // index, which the batch's lines are matched against below.
            alone.push_back(run.Json().at(0));
        }
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(format + " -j " + jobs);
            const fs::path out = m_folder / (format + jobs);
            std::vector<std::string> args = {"convert", "--format", format, "--json", "-j", jobs};
            args.insert(args.end(), {"-d", PathUtf8(out)});
            args.insert(args.end(), inputs.begin(), inputs.end());
            const CliRun batch = Run(args);
            // Some inputs always fail, so the status cannot show which ones; the comparison of
            // each line does.
            EXPECT_EQ(batch.Status, ExitFailed);
            const std::vector<json> lines = batch.Json();
            ASSERT_EQ(lines.size(), inputs.size());
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                SCOPED_TRACE(inputs[i]);
                // Copies, because the output path is erased from them before the rest is compared:
                // the batch writes to another folder than the single runs, so that one field has
                // to differ.
                json one = alone[i], line = lines[i];
                EXPECT_EQ(line["file"], one["file"]);
                EXPECT_EQ(line["error"], one["error"]);
                line.erase("output");
                one.erase("output");
                EXPECT_EQ(line, one);
                const std::string name = fs::path(inputs[i]).stem().string() + "." + format;
                // Only a style that converted has a file in both folders to compare.
                if (one["error"].is_null()) {
                    EXPECT_EQ(ReadWholeFile(PathUtf8(out / name)),
                              ReadWholeFile(PathUtf8(m_folder / "alone" / name)));
                }
            }
        }
    }
}

TEST_F(Cli, TwoStylesOfOneNameDoNotOverwriteEachOther) {
    const fs::path other = m_folder / "other" / "Demo.sty";
    fs::create_directories(other.parent_path());
    fs::copy_file(m_demo, other);
    const fs::path outDir = m_folder / "ckf";
    // Both styles would give ckf/Demo.ckf. The first in the order given keeps the name, and the
    // second is refused with an error that names the first one.
    const CliRun run = Run({"convert", "-d", outDir.string(), m_demo, other.string()});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_TRUE(Contains(run.Err, "also the output of " + m_demo)) << run.Err;
    EXPECT_TRUE(fs::exists(outDir / "Demo.ckf"));
}

TEST_F(Cli, ConvertWarnsOfWhatAKeyboardWouldPlayWrongly) {
    // Only two sections: a fill of two bars, and a main section whose bass is written on E.
    StyleBuilder style(480);
    // At 480 ticks a quarter, a 4/4 bar is 1920 ticks. The bass note fills one bar; the fill's
    // marker follows at its end, and the fill's note lasts 3840 ticks, which makes the two bars
    // the warning speaks of. The 4 in the bass part's table entry is E, four semitones above C.
    style.TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .NoteOn(0, 10, 40, 100)
        .NoteOff(1920, 10, 40)
        .Marker(0, "Fill In AA")
        .NoteOn(0, 9, 38, 100)
        .NoteOff(3840, 9, 38)
        .EndOfTrack()
        .Group("Main A", {Ctab(10, "Bass", 10, 4)})
        .Group("Fill In AA", {Ctab(9, "Drums", 9)});
    const std::string path = Write("Odd.sty", style.Build());
    // This run leaves a CKF file beside the style, which is why the text run below needs --force.
    const CliRun run = Run({"convert", "--json", path});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 1u);
    // The core's warnings for the same conversion, each printed as it stands.
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, path);
    ConvertStyle(*ws, ui);
    json expected = json::array();
    for (const ReadinessWarning& warning : KeyboardReadiness(*ws))
        expected.push_back(warning.Text);
    // Pins the number of warnings, so that a core that stopped giving some of them would not pass
    // merely because the command prints equally few.
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(lines[0]["warnings"], expected);

    // The text output prints the same warnings, one to a line.
    const CliRun text = Run({"convert", "--force", path});
    // The line breaks at both ends make this match a complete line and not a part of a longer one.
    EXPECT_TRUE(
        Contains(text.Out, "\nwarning: Fill In AA: a fill of 2 bars; keyboards expect fills of one bar\n"))
        << text.Out;
}

TEST_F(Cli, HelpAndVersionForTheProgramAndEveryCommand) {
    // The first entry is the program without a command: args then passes the flag alone, and the
    // usage line names no command.
    const std::vector<std::string> commands = {"",      "info", "convert",  "ckf-info",
                                               "ports", "play", "audition", "render"};
    for (const std::string& command : commands) {
        SCOPED_TRACE("command '" + command + "'");
        auto args = [&](const char* flag) {
            std::vector<std::string> list;
            if (!command.empty())
                list.push_back(command);
            list.push_back(flag);
            return list;
        };
        const CliRun help = Run(args("--help"));
        EXPECT_EQ(help.Status, ExitOk) << help.Err;
        const std::string usage = "Usage: vorelin-cli" + (command.empty() ? "" : " " + command);
        EXPECT_TRUE(Contains(help.Out, usage)) << help.Out;
        EXPECT_TRUE(Contains(help.Out, "--version")) << help.Out;
        EXPECT_EQ(Run(args("-h")).Out, help.Out);

        const CliRun version = Run(args("--version"));
        EXPECT_EQ(version.Status, ExitOk) << version.Err;
        // The version text is the same after every command here and never names the command.
        EXPECT_EQ(version.Out, std::string("vorelin-cli ") + VORELIN_VERSION + "\n");
    }
    EXPECT_TRUE(Contains(Run({"--help"}).Out, "ckf-info"));
    EXPECT_TRUE(Contains(Run({"convert", "--help"}).Out, "--jobs"));
}

TEST_F(Cli, BadUsageExitsWithTwo) {
    // None of the files named here exists, so a command that opened its inputs before checking its
    // options would end with the status of a failure instead of the one for bad usage.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"info"},
        {"convert"},
        {"ckf-info"},
        {"convert", "a.sty", "b.sty", "-o", "x.ckf"},
        {"convert", "a.sty", "-o", "x.ckf", "-d", "dir"},
        {"convert", "-j", "0", "a.sty"},
        {"convert", "-j", "many", "a.sty"},
        {"convert", "a.sty", "-o"},
        {"frobnicate"},
        {"--bogus"},
        {"info", "--bogus", "x.sty"},
        {"ckf-info", "--verbose", "x.ckf"},
        {"info", "-odd.sty"}, // a file name that begins with '-' needs "--" before it
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& arg : args)
            line += arg + " ";
        SCOPED_TRACE(line);
        const CliRun run = Run(args);
        EXPECT_EQ(run.Status, ExitUsage);
        // Bad usage is reported on the error stream only, so a script that reads the output does
        // not take the hint for a result.
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_TRUE(Contains(run.Err, "--help")) << run.Err;
    }
    EXPECT_TRUE(CkfFiles().empty());
}

TEST_F(Cli, DoubleDashBeforeAFileNameThatBeginsWithADash) {
    // The name is passed relative to the test's folder on purpose: a full path would not begin
    // with a dash and would need no \"--\".
    fs::rename(m_demo, m_folder / "-odd.sty");
    EXPECT_EQ(Run({"info", "--", "-odd.sty"}).Status, ExitOk);
    const CliRun convert = Run({"convert", "--json", "--", "-odd.sty"});
    EXPECT_EQ(convert.Status, ExitOk) << convert.Err;
    // The output takes over the dash from the style's name, so ckf-info needs the double dash for
    // it as well.
    EXPECT_TRUE(fs::exists(m_folder / "-odd.ckf"));
    EXPECT_EQ(Run({"ckf-info", "--", "-odd.ckf"}).Status, ExitOk);
}

TEST_F(Cli, WhatIsNotAStyleFailsAndWritesNothing) {
    // The cases fail at different stages. The first two cannot be read to the end of the track,
    // the second because it is built without EndOfTrack. The other two can be read but place
    // nothing: one has a CKF section name and no notes, the other has notes and a part table but a
    // section called Verse.
    const struct {
        const char* Name;
        Bytes File;
        const char* Why;
    } cases[] = {
        {"random bytes", RandomBytes(5000), "its track cannot be read to its end (\"Error llegint fitxer\")"},
        {"a track cut short", MainADrums().Build(), "its track cannot be read to its end"},
        {"markers without notes",
         StyleBuilder(480)
             .TimeSignature(0, 4, 2)
             .Marker(0, "Main A")
             .EndOfTrack(1920)
             .Group("Main A", {})
             .Build(),
         "no style part was found for any CKF part: its sections named like CKF sections hold no notes"},
        {"no section named like a CKF section",
         StyleBuilder(480)
             .TimeSignature(0, 4, 2)
             .Marker(0, "Verse")
             .NoteOn(0, 9, 36, 100)
             .NoteOff(480, 9, 36)
             .EndOfTrack(1440)
             .Group("Verse", {Ctab(9, "Drums", 9)})
             .Build(),
         "no style part was found for any CKF part: none of its sections is named like a CKF section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Write("Odd.sty", c.File);
        const CliRun convert = Run({"convert", "--json", path});
        EXPECT_EQ(convert.Status, ExitFailed);
        EXPECT_TRUE(Contains(convert.Err, path + ": ")) << convert.Err;
        EXPECT_TRUE(Contains(convert.Err, c.Why)) << convert.Err;
        EXPECT_TRUE(CkfFiles().empty());
        const std::vector<json> lines = convert.Json();
        ASSERT_EQ(lines.size(), 1u);
        // A failed style still gets its JSON line, with a null output, a size of 0 and the same
        // reason as the error stream, so the lines can be matched with the inputs.
        EXPECT_TRUE(lines[0]["output"].is_null());
        EXPECT_EQ(lines[0]["size"], 0);
        EXPECT_TRUE(Contains(lines[0]["error"].get<std::string>(), c.Why));
    }
}

TEST_F(Cli, InfoFailsForAFileWhoseTrackCannotBeRead) {
    const std::string path = Write("Random.sty", RandomBytes(5000));
    const CliRun run = Run({"info", "--json", path, m_demo});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_TRUE(Contains(run.Err, path + ": not a readable style")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "Error llegint fitxer")) << run.Err;
    // One line for each input in the order given: the unreadable file does not keep the demo after
    // it from being reported.
    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 2u);
    // What was read is still shown, with the messages of the load.
    EXPECT_EQ(lines[0]["messages"][0], "Error llegint fitxer");
    EXPECT_TRUE(Contains(lines[0]["error"].get<std::string>(), "not a readable style"));
    EXPECT_TRUE(lines[1]["error"].is_null());
}

// Without a part table no channel is assigned to a CKF part, so "Convert now!" places nothing;
// info reads it as a style with a warning.
TEST_F(Cli, AStyleWithoutAPartTableIsAWarningForInfoAndNothingToConvert) {
    // The note's 480 ticks and these 1440 make one whole bar, so the track itself is in order. No
    // Group is called, and that is what leaves the part table out.
    const std::string path = Write("NoCasm.sty", MainADrums().EndOfTrack(1440).Build());
    const CliRun info = Run({"info", "--json", path});
    EXPECT_EQ(info.Status, ExitOk) << info.Err;
    const std::vector<json> lines = info.Json();
    ASSERT_EQ(lines.size(), 1u);
    // An array of exactly one text: any further warning would fail the comparison.
    EXPECT_EQ(lines[0]["warnings"], json({"the style has no part table (\"CASM section not found!\")"}));
    EXPECT_TRUE(lines[0]["error"].is_null());
    EXPECT_TRUE(Contains(Run({"info", path}).Out, "\nwarning: the style has no part table"));

    const CliRun convert = Run({"convert", path});
    // The same style that info accepts is a failure here, because without a part table there is
    // nothing to write. The warning stays on the output stream and the error goes to the other
    // one.
    EXPECT_EQ(convert.Status, ExitFailed);
    EXPECT_TRUE(
        Contains(convert.Out, "\nwarning: the style has no part table (\"CASM section not found!\")\n"))
        << convert.Out;
    EXPECT_TRUE(
        Contains(convert.Err, "no style part was found for any CKF part: the style has no part table"))
        << convert.Err;
    EXPECT_TRUE(CkfFiles().empty());
}

// Damaged styles that load and convert, but whose CKF a keyboard would not play right.
TEST_F(Cli, AnImageTheCheckerRejectsIsNotWritten) {
    // The first case gives a bar of no beats. In the second the denominator is 2 to the power 8,
    // or 256, so a bar of 4/256 is 4 * 4 * 480 / 256 = 30 ticks of the style, and the pattern made
    // from it comes out with length 0.
    const struct {
        const char* Name;
        std::uint8_t Numerator;
        std::uint8_t DenominatorPower;
        const char* Problem;
    } cases[] = {
        {"a time signature of 0", 0, 2, "time signature byte 0x02 gives 0/4, a bar without beats"},
        {"a note value too short for the time signature", 4, 8,
         "Intro A / DRUMS: pattern length 0 ticks, its 1 bar needs 1536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Write("Damaged.sty", MainADrums(c.Numerator, c.DenominatorPower)
                                                          .EndOfTrack(1440)
                                                          .Group("Main A", {Ctab(9, "Drums", 9)})
                                                          .Build());
        const CliRun run = Run({"convert", "--json", path});
        EXPECT_EQ(run.Status, ExitFailed);
        EXPECT_TRUE(Contains(run.Err, path + ": the CKF file it gives has ")) << run.Err;
        EXPECT_TRUE(CkfFiles().empty());
        const std::vector<json> lines = run.Json();
        ASSERT_EQ(lines.size(), 1u);
        const json& problems = lines[0]["problems"];
        // Looks for the one problem among all that are reported, because the same damage may lead
        // to others.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.Problem), problems.end()) << problems.dump();
        EXPECT_TRUE(lines[0]["output"].is_null());

        // Needs no --force, because the run before it was refused and left no file.
        const CliRun text = Run({"convert", path});
        EXPECT_TRUE(Contains(text.Out, std::string("\nproblem: ") + c.Problem + "\n")) << text.Out;
    }
}

TEST_F(Cli, JsonStaysValidForAnyFileName) {
    const struct {
        const char* Name;
        std::string Style;
        std::string InJson; // the style's name as the JSON says it
        std::string CkfInJson;
        bool WindowsName; // Windows allows only UTF-8 names without quotes or control characters
    } cases[] = {
        {"a quote", "say \"hi\".sty", "say \"hi\".sty", "say \"hi\".ckf", false},
        // On POSIX systems a backslash is a letter of the name like any other.
        {"a backslash", "back\\slash.sty", "back\\slash.sty", "back\\slash.ckf", false},
        {"control characters", "tab\there\x01.sty", "tab\there\x01.sty", "tab\there\x01.ckf", false},
        {"UTF-8", "caf\xC3\xA9.sty", "caf\xC3\xA9.sty", "caf\xC3\xA9.ckf", true},
        {"bytes that are not UTF-8", "caf\xE9\xFF.sty", "caf\xEF\xBF\xBD\xEF\xBF\xBD.sty", // each as U+FFFD
         "caf\xEF\xBF\xBD\xEF\xBF\xBD.ckf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
#ifdef _WIN32
        // Such a name cannot be created on Windows, so the copy below would fail before anything
        // was tested.
        if (!c.WindowsName)
            continue;
#endif
        fs::remove_all(m_folder / "out");
        fs::copy_file(m_demo, m_folder / Utf8Path(c.Style), fs::copy_options::overwrite_existing);
        // The CKF file's real name, made by the core from the style's own bytes. CkfInJson is how
        // the JSON spells it, and the two differ where the bytes are not UTF-8.
        const std::string ckf = "out/" + PresetCkfFileName(c.Style);

        const CliRun convert = Run({"convert", "--json", "-d", "out", c.Style});
        ASSERT_EQ(convert.Status, ExitOk) << convert.Err;
        const CliRun info = Run({"info", "--json", c.Style});
        const CliRun ckfInfo = Run({"ckf-info", "--json", ckf});
        for (const CliRun* run : {&convert, &info, &ckfInfo}) {
            const std::vector<json> lines = run->Json();
            ASSERT_EQ(lines.size(), 1u);
            // Json() has already parsed the line here; what is left to check is the name. ckf-info
            // was given the CKF file in out/, the other two commands the style.
            EXPECT_EQ(lines[0]["file"].get<std::string>(), run == &ckfInfo ? "out/" + c.CkfInJson : c.InJson);
        }
        EXPECT_EQ(convert.Json()[0]["output"], PathUtf8(fs::path("out") / Utf8Path(c.CkfInJson)));
    }
}

// A backslash ends no folder's name on POSIX systems: the CKF of "My\\victim.sty" is
// "My\\victim.ckf" beside it, named "My\\victi" inside, and an unrelated victim.ckf stays as it was.
TEST_F(Cli, ABackslashInAPosixNameIsPartOfTheName) {
#ifdef _WIN32
    GTEST_SKIP() << "a backslash separates folders on Windows";
#endif
    fs::copy_file(m_demo, m_folder / "My\\victim.sty");
    WriteFileAtomically(PathUtf8(m_folder / "victim.ckf"), {'k', 'e', 'e', 'p'});
    // With --force nothing would hold back a conversion that took the backslash for a folder
    // separator: it would replace victim.ckf, and the check for \"keep\" below would fail.
    const CliRun run = Run({"convert", "--force", "--json", "--", "My\\victim.sty"});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    EXPECT_EQ(run.Json().at(0)["output"], "My\\victim.ckf");
    EXPECT_EQ(ReadText(m_folder / "victim.ckf"), "keep");
    const CliRun info = Run({"ckf-info", "--json", "My\\victim.ckf"});
    ASSERT_EQ(info.Status, ExitOk) << info.Err;
    // The name inside the file is cut to eight characters, and the backslash counts as one: M, y,
    // the backslash, v, i, c, t, i.
    EXPECT_EQ(info.Json().at(0)["style_name"], "My\\victi");
}

// A style too large for the memory the program may use is reported; the others are written.
TEST_F(Cli, OutOfMemoryInOneStyleLetsTheOthersFinish) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer maps more memory than the limit allows";
    if (!CanLimitAddressSpace)
        GTEST_SKIP() << "the system cannot limit the memory of one program";
    constexpr std::uint64_t AddressSpace = 64u << 20;
    // A header and 30 MB of zeros, as large as a style may be: the track reader takes each three
    // bytes as a note, and their streams alone need more than the limit. A sparse file: no disk.
    const std::string bigPath = Write("Big.sty", StyleBuilder(480).Build());
    // Grows the file with zeros to 31457280 bytes. At three bytes a note that is about 10 million
    // notes, for which the limit of 64 MiB leaves little more than 6 bytes each, even if nothing
    // else used memory.
    fs::resize_file(bigPath, 30u << 20);
    fs::copy_file(m_demo, m_folder / "Second.sty");
    // A good style stands on each side of the large one and two jobs share the work, so both must
    // be written although a conversion beside or before them ran out of memory.
    const CliRun run = Run({"convert", "-j", "2", "-d", "out", m_demo, bigPath, "Second.sty"}, AddressSpace);
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_TRUE(Contains(run.Err, bigPath + ": not enough memory")) << run.Err;
    EXPECT_TRUE(fs::exists(m_folder / "out" / "Demo.ckf"));
    EXPECT_TRUE(fs::exists(m_folder / "out" / "Second.ckf"));
    // The style that failed leaves no file under its output name, not even a partial one.
    EXPECT_FALSE(fs::exists(m_folder / "out" / "Big.ckf"));
}

} // namespace
