// vorelin-cli ports, audition and play as a user runs them: the device list, the streams the
// window's commands would play (and the waits the player would give them) for a style and for the
// CKF file convert writes of it, one set of answers to a wrong selection, and a play that fails.
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "playback/Audition.h"
#include "playback/MidiFileWriter.h"
#include "playback/Player.h"
#include "style/StyleLoader.h"
#include "tests/cli/CliRun.h"
#include "tests/support/RecordingUi.h"
#include "workspace/ChannelListing.h"
#include "workspace/MidiBytes.h"
#include "workspace/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// No MIDI system to be found: no JACK server of that name, and no sound card for the synthesizer
// (an ALSA without devices, no PulseAudio or PipeWire server).
Environment NoMidiSystem(const fs::path& folder) {
    // An empty configuration defines no ALSA device. The two socket paths below are names in the
    // test's folder that nothing here creates, and the process number in the JACK name keeps it
    // apart from that of other test processes.
    WriteFileAtomically((folder / "empty-alsa.conf").string(), {});
    return {{"JACK_DEFAULT_SERVER", "vorelin-no-server-" + std::to_string(vorelin::testing::ProcessId())},
            {"JACK_NO_START_SERVER", "1"},
            {"ALSA_CONFIG_PATH", (folder / "empty-alsa.conf").string()},
            {"PULSE_SERVER", "unix:" + (folder / "no-pulse").string()},
            {"PIPEWIRE_REMOTE", (folder / "no-pipewire").string()}};
}

// The stream as the audition's JSON gives it.
struct Listed {
    // Both lists start as empty arrays, since a default json is null and would not equal the [] of
    // an audition without records.
    json Records = json::array();
    // One wait for each record, at the same index.
    json Waits = json::array();
    // Counted by status alone, so a note-on with velocity 0 counts too.
    std::uint64_t Notes = 0;
};

// Works out from a stream of the core what the command should list. It rewinds first and reads to
// the end, so it does not matter where the caller left the stream, but the stream is left at its
// end. The ppqn and bpm only affect the waits; the records hold the times as they are stored.
Listed ListStream(MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm) {
    Listed listed;
    stream.Seek(0);
    for (TimedEvent event; ReadTimedEvent(stream, event);) {
        listed.Records.push_back({event.Time, event.Status, event.Data1, event.Data2});
        listed.Waits.push_back(WaitMs(DelayTicks(event), ppqn, bpm));
        // The channel is masked off: 0x99 gives 0x90 and counts, 0x89 gives 0x80 and does not.
        if (IsNoteOn(event.Status))
            ++listed.Notes;
    }
    return listed;
}

// Gives the tests both sides of each comparison. Audition runs the command and returns its JSON,
// while Demo loads the same style in this process, so that a test can build the expected stream
// from its workspace and pass it through ListStream. ConvertedCkf makes the CKF file for tests
// that need one as input.
class CliAudition : public Cli {
protected:
    // The one JSON object of an audition that went well.
    json Audition(std::vector<std::string> args) {
        // The command name goes in front and --json at the end, so a caller passes just the file
        // and its selection.
        args.insert(args.begin(), "audition");
        args.push_back("--json");
        const CliRun run = Run(args);
        // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, which a
        // function that returns json cannot do.
        EXPECT_EQ(run.Status, ExitOk) << run.Err;
        const std::vector<json> lines = run.Json();
        EXPECT_EQ(lines.size(), 1u);
        // With no line of output the caller gets a null json, and its comparisons fail instead of
        // reading past the end of the list.
        return lines.empty() ? json() : lines[0];
    }
    // The demo style loaded as the CLI loads it, converted when a CKF part or section is heard.
    std::unique_ptr<LoadedStyle> Demo(bool converted) const {
        auto loaded = std::make_unique<LoadedStyle>();
        LoadStyle(loaded->ws, loaded->ui, m_demo);
        // The conversion fills the pattern streams that the CKF parts and sections are played
        // from. Style channels are heard from a workspace without it.
        if (converted)
            ConvertStyle(loaded->ws, loaded->ui);
        return loaded;
    }
    // Style sections count from 1, so the result can go straight into --channel. The name has to
    // match exactly, unlike on the command line.
    int StyleSectionNamed(const Workspace& ws, const std::string& name) const {
        for (int s = 1; s <= ws.SectionCount; ++s)
            if (ws.SectionNames[s] == name)
                return s;
        // The test is marked as failed, and section 1 is returned so that the caller can run on
        // with a valid number.
        ADD_FAILURE() << "no section " << name;
        return 1;
    }
    std::string ConvertedCkf() const {
        const CliRun convert = Run({"convert", m_demo});
        EXPECT_EQ(convert.Status, ExitOk) << convert.Err;
        return (m_folder / "Demo.ckf").string();
    }
};

// Compares one audition with the listing of the stream it should have played. The total is added
// up here from the expected waits, so it is checked apart from the list of waits.
void ExpectListed(const json& audition, const Listed& listed, std::uint16_t ppqn, std::uint16_t bpm) {
    EXPECT_EQ(audition["records"], listed.Records);
    EXPECT_EQ(audition["waits_ms"], listed.Waits);
    EXPECT_EQ(audition["note_count"], listed.Notes);
    std::int64_t total = 0;
    for (const json& wait : listed.Waits)
        total += wait.get<std::int64_t>();
    EXPECT_EQ(audition["total_ms"], total);
    EXPECT_EQ(audition["ppqn"], ppqn);
    EXPECT_EQ(audition["bpm"], bpm);
}

#ifdef VORELIN_WITH_FLUIDSYNTH
// The environment hides the machine's own MIDI system, but the test asks for at least one device
// and not exactly one, and fixes only the first.
TEST_F(CliAudition, PortsListsTheBuiltInSynthesizerFirst) {
    const Environment none = NoMidiSystem(m_folder);
    const CliRun run = Run({"ports", "--json"}, none);
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 1u);
    const json& devices = lines[0]["devices"];
    ASSERT_TRUE(devices.is_array());
    ASSERT_GE(devices.size(), 1u);
    EXPECT_EQ(devices[0]["name"], "VORELIN built-in synthesizer");
    // rfind with position 0 looks only at the start of the text, so this says that the full name
    // begins with the short name.
    EXPECT_EQ(devices[0]["full_name"].get<std::string>().rfind("VORELIN built-in synthesizer", 0), 0u);

    // The text lists the same devices, a line each: number, name, full name.
    std::string text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // The number is the place in the list, counted from 0.
        EXPECT_EQ(devices[i]["number"], i);
        EXPECT_NE(devices[i]["name"], "");
        text += std::to_string(i) + "\t" + devices[i]["name"].get<std::string>() + "\t" +
                devices[i]["full_name"].get<std::string>() + "\n";
    }
    // A second run, in the same environment so that it finds the same devices, has to give exactly
    // the text put together from the JSON of the first.
    EXPECT_EQ(Run({"ports"}, none).Out, text);
}
#endif

// Needs two workspaces: style channels are compared with the style as loaded, and CKF parts and
// sections with a copy that has been converted.
TEST_F(CliAudition, ListsWhatTheWindowsCommandsWouldPlay) {
    auto style = Demo(false);
    auto converted = Demo(true);
    Workspace& ws = style->ws;
    Workspace& ckf = converted->ws;
    const auto bpm = static_cast<std::uint16_t>(ws.TempoBpm);
    const int mainA = StyleSectionNamed(ws, "Main A");
    const std::string s = std::to_string(mainA);

    ws.SectionLineIndex = mainA - 1;
    ListSectionParts(ws);
    for (const int c : {9, 10, 12}) {
        SCOPED_TRACE(c);
        MemoryStream stream = StyleChannelStream(ws, mainA, c);
        const json audition = Audition({m_demo, "--channel", s, std::to_string(c)});
        // A style channel plays at the style's own resolution, ws.Ppqn. The CKF selections further
        // down use CkfTicksPerQuarter, with the tempo of the style in both cases.
        ExpectListed(audition, ListStream(stream, ws.Ppqn, bpm), ws.Ppqn, bpm);
        EXPECT_EQ(audition["log"], json::array());
        EXPECT_EQ(audition["selection"]["text"],
                  "channel " + std::to_string(c) + " of section " + s + " (Main A)");
    }

    // Numbers and names in any letter case have to lead to the same place. CKF sections and parts
    // count from 0, so "Main A" is 2 and "BASS" is 1, while the same Main A is section 4 when
    // counted in the style.
    const struct {
        std::vector<std::string> Args;
        int Section;
        int Part; // -1: the whole section
    } cases[] = {
        {{"--part", "Main A", "BASS"}, 2, 1},
        {{"--part", "2", "1"}, 2, 1},
        {{"--part", "fill in bb", "drums"}, 6, 0},
        {{"--part", "9", "4"}, 9, 4},
        {{"--section", "Main A"}, 2, -1},
        {{"--section", "ending b"}, 9, -1},
        {{"--section", "0"}, 0, -1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {m_demo};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        SCOPED_TRACE(c.Args[1]);
        MemoryStream stream =
            c.Part < 0 ? PatternSectionStream(ckf, c.Section) : PatternPartStream(ckf, c.Section, c.Part);
        const json audition = Audition(args);
        ExpectListed(audition, ListStream(stream, CkfTicksPerQuarter, bpm), CkfTicksPerQuarter, bpm);
        // The conversion log belongs to a whole section; a single part is listed with an empty
        // one.
        EXPECT_EQ(audition["log"], c.Part < 0 ? json(ConversionLogLines(ckf)) : json::array());
        EXPECT_EQ(audition["selection"]["ckf_section"], c.Section);
        EXPECT_EQ(audition["messages"], json::array());
    }

    // The text lists the same records, one a line between a header and a summary.
    const CliRun text = Run({"audition", m_demo, "--section", "Main A"});
    ASSERT_EQ(text.Status, ExitOk) << text.Err;
    const json records = Audition({m_demo, "--section", "Main A"})["records"];
    // Besides one line for each record there are four more, so 100 records would make 104 line
    // ends.
    EXPECT_EQ(std::count(text.Out.begin(), text.Out.end(), '\n'), static_cast<long>(records.size() + 4));
    // The first record: time 0, status C9, two zero data bytes and a wait of 0 ms. C9 is a program
    // change (0xC0) on channel 10, whose low four bits are 9.
    EXPECT_TRUE(Contains(text.Out, "\n         0     C9    00    00          0\n")) << text.Out;
}

// What convert wrote plays as the converted style does: each section the same, log included; each
// part the same, but a part that was left empty, which plays the rest the save filled it with.
TEST_F(CliAudition, TheCkfConvertWritesAuditionsAsTheStyleDoes) {
    // Three sources are compared: the CKF file written by the command, a workspace that has only
    // been converted, and one that has also been through BuildCkfImage. The second still shows
    // which parts were empty, and the third holds the rests that the save put in their place, so
    // neither can stand in for the other.
    const std::string ckf = ConvertedCkf();
    auto converted = Demo(true);
    auto saved = Demo(true);
    ASSERT_TRUE(BuildCkfImage(saved->ws, saved->ui).has_value());
    const auto bpm = static_cast<std::uint16_t>(saved->ws.TempoBpm);
    int filled = 0;
    for (int j = 0; j < CkfSections; ++j) {
        SCOPED_TRACE(j);
        const std::string section = CkfSectionNames[j];
        const json fromCkf = Audition({ckf, "--section", section});
        const json fromStyle = Audition({m_demo, "--section", section});
        EXPECT_EQ(fromCkf["records"], fromStyle["records"]);
        EXPECT_EQ(fromCkf["waits_ms"], fromStyle["waits_ms"]);
        EXPECT_EQ(fromCkf["log"], fromStyle["log"]);
        // Two empty logs would be equal as well; this makes sure that there was something to
        // compare.
        EXPECT_GT(fromCkf["log"].size(), 50u);
        for (int p = 0; p < CkfParts; ++p) {
            SCOPED_TRACE(p);
            // The part is given by name for the CKF file and by number for the style, so the two
            // ways are checked against each other.
            const json part = Audition({ckf, "--part", std::to_string(j), CkfPartNames[p]})["records"];
            const json style = Audition({m_demo, "--part", std::to_string(j), std::to_string(p)})["records"];
            // Asked of the workspace that was not saved, since in the other one the empty parts
            // have been filled.
            if (converted->ws.PatternStreams[j][p]->Size() > 0) {
                EXPECT_EQ(part, style);
                continue;
            }
            ++filled;
            MemoryStream rest = PatternPartStream(saved->ws, j, p);
            // For an empty part the CKF file plays setup and rest, while the style plays the setup
            // alone. The expected records therefore come from the saved workspace, and the five
            // records at their start have to be all that the style gives.
            EXPECT_EQ(part, ListStream(rest, CkfTicksPerQuarter, bpm).Records);
            EXPECT_EQ(json(std::vector<json>(part.begin(), part.begin() + 5)), style); // the setup block
        }
    }
    // One empty part in each section: with sections 0 to 9 that makes ten.
    EXPECT_EQ(filled, CkfSections); // the demo has no fifth part
}

TEST_F(CliAudition, AWrongSelectionIsAWrongCommandLine) {
    const std::string ckf = ConvertedCkf();
    // Why is a piece of the message, not the whole. Among the cases, "-1" must be taken as a
    // section name and not as an option, "Main" must not pass as a short form of "Main A", and
    // section 12 can be refused only after the style has been read, yet still counts as a wrong
    // command line.
    const struct {
        std::vector<std::string> Args;
        const char* Why;
    } cases[] = {
        {{m_demo}, "one of --channel S C, --part J P and --section J is required"},
        {{m_demo, "--section", "10"}, "--section: '10' is not a CKF section: give 0 to 9 or one of Intro A,"},
        {{m_demo, "--section", "Main Z"}, "'Main Z' is not a CKF section"},
        {{m_demo, "--section", "-1"}, "'-1' is not a CKF section"},
        {{m_demo, "--section", ""}, "'' is not a CKF section"},
        {{m_demo, "--section", "2", "--section", "3"}, "--section: "},
        {{m_demo, "--part", "2", "5"}, "--part: '5' is not a CKF part: give 0 to 4 or one of DRUMS, BASS,"},
        {{m_demo, "--part", "2", "TOMS"}, "'TOMS' is not a CKF part"},
        {{m_demo, "--part", "Main", "BASS"}, "'Main' is not a CKF section"},
        {{m_demo, "--part", "2"}, "--part"},
        {{m_demo, "--channel", "0", "9"}, "--channel: '0' is not a style section"},
        {{m_demo, "--channel", "Main A", "9"}, "'Main A' is not a style section"},
        {{m_demo, "--channel", "4", "16"}, "--channel: '16' is not a channel: give 0 to 15"},
        {{m_demo, "--channel", "12", "9"}, "has no section 12: it has 9 (see vorelin-cli info)"},
        {{m_demo, "--channel", "4", "9", "--section", "2"}, "give only one of them"},
        {{ckf, "--channel", "4", "9"}, "is a CKF file, which has no style channels"},
    };
    // Both commands take their selection in the same way, so the table is run through each, and
    // the hint at the end has to name the command that was used.
    for (const char* command : {"audition", "play"}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = {command};
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            std::string line;
            for (const auto& arg : args)
                line += arg + " ";
            SCOPED_TRACE(line);
            const CliRun run = Run(args);
            EXPECT_EQ(run.Status, ExitUsage);
            EXPECT_TRUE(Contains(run.Err, c.Why)) << run.Err;
            EXPECT_TRUE(Contains(run.Err, std::string("Run 'vorelin-cli ") + command + " --help'"))
                << run.Err;
            // The refusal goes to standard error alone, so a script that reads the output gets
            // nothing to misread.
            EXPECT_EQ(run.Out, "");
        }
    }
}

// Here the command lines are well formed and the fault lies in the file or in what it holds, so
// the status is ExitFailed and not ExitUsage.
TEST_F(CliAudition, WhatCannotBeReadOrPlayedFails) {
    std::vector<std::uint8_t> damaged = ReadWholeFile(ConvertedCkf());
    damaged[64 + 18] = 0; // the bar count of "Intro A"
    // Written before the bytes are cut, so this file has the bar count as its one problem, as the
    // message below says.
    const std::string ckf = Write("Damaged.ckf", damaged);
    damaged.resize(100); // and no longer a CKF file by its name: by its first bytes
    const std::string cut = Write("Cut.bin", damaged);
    // 3000 equal bytes under a style's name: long enough to be read, but no style.
    const std::string random = Write("Random.sty", std::vector<std::uint8_t>(3000, 0x5A));
    // Damaged.ckf appears twice because its message has two pieces to look for: the summary with
    // the number of problems, and the line that names the problem.
    const struct {
        std::vector<std::string> Args;
        std::string Why;
    } cases[] = {
        {{"missing.sty", "--section", "2"}, "vorelin-cli: missing.sty: " + MissingFileReason()},
        {{random, "--section", "2"}, "not a readable style"},
        {{ckf, "--section", "2"}, "not a CKF file the program can play: it has 1 problem"},
        {{ckf, "--section", "2"}, "\nproblem: Intro A: bar count 0, expected 1 to 255\n"},
        {{cut, "--part", "2", "1"}, "problem: file is 100 bytes, shorter than the 604 bytes"},
        {{m_demo, "--channel", "4", "0"},
         "channel 0 of section 4 (Main A) is EMPTY in the style's part table"},
    };
    for (const char* command : {"audition", "play"}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = {command};
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            SCOPED_TRACE(std::string(command) + " " + c.Args[0]);
            const CliRun run = Run(args);
            EXPECT_EQ(run.Status, ExitFailed);
            EXPECT_TRUE(Contains(run.Err, c.Why)) << run.Err;
            EXPECT_EQ(run.Out, "");
        }
    }
}

// The built-in synthesizer can be listed and still fail to open, for want of an audio output or a
// sound font. Where no device is listed at all there is nothing to open, and the test is skipped.
TEST_F(CliAudition, APlayThatCannotOpenItsPortFails) {
    const Environment none = NoMidiSystem(m_folder);
    if (Run({"ports", "--json"}, none).Json()[0]["devices"].empty())
        GTEST_SKIP() << "no device to fail to open";
    const CliRun run = Run({"play", m_demo, "--section", "Main A"}, none);
    EXPECT_EQ(run.Status, ExitFailed);
    // The message, then why on a line of its own (no audio output, or no sound font).
    const std::string first = "vorelin-cli: ERROR OPENNING\nvorelin-cli: ";
    EXPECT_EQ(run.Err.substr(0, first.size()), first);
    // At least one character has to stand between the second prefix and the line end: a reason
    // that is empty would fail here.
    EXPECT_GT(run.Err.size(), first.size() + 1);
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << run.Err;
    // The line that says what is played is printed even though the port then fails to open. With
    // no --port given, device 0 is used.
    EXPECT_EQ(run.Out,
              "playing Main A (CKF section 2) of " + m_demo + " on device 0: " +
                  Run({"ports", "--json"}, none).Json()[0]["devices"][0]["full_name"].get<std::string>() +
                  "\n");

    // A port may be given by number or by name. One that matches no device is a wrong command
    // line, unlike a listed device that does not open.
    for (const std::string port : {"1000", "no such device"}) {
        SCOPED_TRACE(port);
        const CliRun wrong = Run({"play", m_demo, "--section", "2", "--port", port}, none);
        EXPECT_EQ(wrong.Status, ExitUsage);
        EXPECT_TRUE(Contains(wrong.Err, "vorelin-cli play: --port: no device")) << wrong.Err;
        EXPECT_TRUE(Contains(wrong.Err, "(see vorelin-cli ports)")) << wrong.Err;
    }
}

// render writes what audition lists: as a MIDI file, the writer's file of the same stream, passes
// and tempo; as a WAV file, whatever the renderer makes of it, where the build has a synthesizer,
// and otherwise nothing and a failure that says so. An existing file is kept but with --force, and
// a name that is neither is a wrong command line.
TEST_F(CliAudition, RenderWritesTheStreamAuditionLists) {
    // The expected files are made from this workspace, with the tempo of the style and the
    // resolution of the CKF.
    auto converted = Demo(true);
    const auto bpm = static_cast<std::uint16_t>(converted->ws.TempoBpm);
    const std::string mid = (m_folder / "main.mid").string();
    const CliRun run = Run({"render", m_demo, "--section", "Main A", "--passes", "2", "-o", mid});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    MemoryStream stream = PatternSectionStream(converted->ws, 2);
    // Section 2 is Main A, and the last argument is the number of passes, as asked for with
    // --passes 2.
    EXPECT_EQ(ReadWholeFile(mid), StreamToMidiFile(stream, CkfTicksPerQuarter, bpm, 2));
    EXPECT_TRUE(Contains(run.Out, "output: " + mid + " (")) << run.Out;

    // Three bytes that no rendering would give, so that a kept file can be told from one written
    // anew.
    WriteFileAtomically(mid, {1, 2, 3});
    const CliRun kept = Run({"render", m_demo, "--part", "2", "1", "-o", mid});
    EXPECT_EQ(kept.Status, ExitFailed);
    EXPECT_TRUE(Contains(kept.Err, mid + ": exists already (use --force to replace it)")) << kept.Err;
    EXPECT_EQ(ReadWholeFile(mid), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Run({"render", m_demo, "--part", "2", "1", "-o", mid, "--force"}).Status, ExitOk);
    MemoryStream part = PatternPartStream(converted->ws, 2, 1);
    // No --passes was given, so the file has to hold a single pass.
    EXPECT_EQ(ReadWholeFile(mid), StreamToMidiFile(part, CkfTicksPerQuarter, bpm, 1));

    // In order: an ending that is neither format, no passes, no output name, a section that does
    // not exist, then the level options. --gain and --normalize are refused for a MIDI file,
    // refused together for a WAV file, and a gain has to be a number.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", m_demo, "--section", "2", "-o", "out.ogg"},
          {"render", m_demo, "--section", "2", "-o", "out.mid", "--passes", "0"},
          {"render", m_demo, "--section", "2"},
          {"render", m_demo, "--section", "12", "-o", "out.mid"},
          {"render", m_demo, "--section", "2", "-o", "out.mid", "--gain", "3"},
          {"render", m_demo, "--section", "2", "-o", "out.mid", "--normalize"},
          {"render", m_demo, "--section", "2", "-o", "out.wav", "--gain", "3", "--normalize"},
          {"render", m_demo, "--section", "2", "-o", "out.wav", "--gain", "loud"}}) {
        SCOPED_TRACE(args[args.size() - 1]);
        const CliRun wrong = Run(args);
        EXPECT_EQ(wrong.Status, ExitUsage);
        EXPECT_TRUE(Contains(wrong.Err, "Run 'vorelin-cli render --help'")) << wrong.Err;
    }
    // None of the refused commands may leave a file. These names are not used earlier in the test,
    // so a file found here could only come from them.
    EXPECT_FALSE(fs::exists(m_folder / "out.mid"));
    EXPECT_FALSE(fs::exists(m_folder / "out.ogg"));
    EXPECT_FALSE(fs::exists(m_folder / "out.wav"));

#ifdef VORELIN_WITH_FLUIDSYNTH
    const std::string wav = (m_folder / "fill.wav").string();
    const CliRun rendered = Run({"render", m_demo, "--section", "Fill In AA", "-o", wav});
    EXPECT_EQ(rendered.Status, ExitOk) << rendered.Err;
    // The header of a plain PCM WAV file takes 44 bytes (12 for RIFF, 24 for the format, 8 for the
    // start of the data), so a larger file holds more than a header.
    EXPECT_GT(fs::file_size(wav), 44u);
    EXPECT_TRUE(Contains(rendered.Out, " s, peak -")) << rendered.Out;
    // --force is needed from here on, because fill.wav is there from the render before.
    // Normalizing has to bring the peak to exactly -1.0 dBFS, whatever it was.
    const CliRun normalized =
        Run({"render", m_demo, "--section", "Fill In AA", "--normalize", "--force", "-o", wav});
    EXPECT_EQ(normalized.Status, ExitOk) << normalized.Err;
    EXPECT_TRUE(Contains(normalized.Out, " s, peak -1.0 dBFS)\n")) << normalized.Out;
    // A gain large enough to drive the sound past full scale: the peak stops at 0.0 dBFS and the
    // summary says that it was clipped, while the command still succeeds.
    const CliRun clipped =
        Run({"render", m_demo, "--section", "Fill In AA", "--gain", "40", "--force", "-o", wav});
    EXPECT_EQ(clipped.Status, ExitOk) << clipped.Err;
    EXPECT_TRUE(Contains(clipped.Out, " s, peak 0.0 dBFS, clipped)\n")) << clipped.Out;
#else
    const std::string wav = (m_folder / "fill.wav").string();
    // The command line is right, so this is a failure and not wrong usage. The message is compared
    // whole, and no empty WAV file may be left behind.
    const CliRun rendered = Run({"render", m_demo, "--section", "Fill In AA", "-o", wav});
    EXPECT_EQ(rendered.Status, ExitFailed);
    EXPECT_EQ(rendered.Err,
              "vorelin-cli: " + wav + ": this build has no synthesizer: render to a .mid file instead\n");
    EXPECT_FALSE(fs::exists(wav));
#endif
}

} // namespace
