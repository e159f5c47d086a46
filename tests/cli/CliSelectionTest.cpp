// What --channel, --part, --section and --element name in each kind of file: the options are read
// for the file's kind once it is known, by its name or else by its bytes, so that an AC7 file named
// otherwise takes its own element and part names, and a CKF part's name is no AC7 part.
#include "ac7/Ac7Build.h"
#include "ac7/Ac7Writer.h"
#include "tests/cli/CliRun.h"
#include "workspace/MidiBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

constexpr int FixtureElements = 6;
constexpr std::uint8_t FixtureVelocity = 100;
constexpr std::uint32_t NoteTicks = 48;

// The one note part p plays in element e of the fixture, so that a listing shows what was chosen.
std::uint8_t NoteOf(int e, int p) {
    return static_cast<std::uint8_t>(30 + Ac7Parts * e + p);
}

// A rhythm of the six-element generation, one bar an element, each part playing its own note.
Bytes SmallAc7File() {
    Ac7RhythmPlan plan;
    plan.Generation = Ac7Generation::Six;
    plan.Name = "SELECTION";
    for (int e = 0; e < FixtureElements; ++e) {
        Ac7ElementPlan element;
        for (int p = 0; p < Ac7Parts; ++p) {
            element.Mixer[static_cast<std::size_t>(p)] = DefaultAc7Mixer(p);
            Ac7TrackPlan track;
            track.Part = p;
            track.Events = {{0, NoteOf(e, p), FixtureVelocity}, {NoteTicks, NoteOf(e, p), 0}};
            element.Tracks.push_back(track);
        }
        plan.Elements.push_back(element);
    }
    const Ac7FileResult file = BuildAc7File(BuildAc7Image(plan), Ac7Lengths::Exact);
    EXPECT_TRUE(file.Ok()) << file.Refusal;
    return file.Bytes;
}

enum class Kind { Style, Ckf, Ac7Named, Ac7ByBytes, MissingAc7 };

const char* KindText(Kind kind) {
    switch (kind) {
    case Kind::Style:
        return "style";
    case Kind::Ckf:
        return "CKF";
    case Kind::Ac7Named:
        return "AC7 named .ac7";
    case Kind::Ac7ByBytes:
        return "AC7 named .bin";
    case Kind::MissingAc7:
        break;
    }
    return "missing .ac7";
}

constexpr int NoNote = -1;

struct SelectionCase {
    Kind File;
    std::vector<std::string> Options;
    int Status;
    std::string Said;  // the selection's text, or what err says
    int Note = NoNote; // an AC7 part's: the only note its listing may play
};

class CliSelection : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        const Bytes ac7 = SmallAc7File();
        m_files[Kind::Style] = m_demo;
        m_files[Kind::Ac7Named] = Write("Rhythm.AC7", ac7);
        m_files[Kind::Ac7ByBytes] = Write("rhythm.bin", ac7);
        m_files[Kind::MissingAc7] = PathUtf8(m_folder / "missing.ac7");
        ASSERT_EQ(Run({"convert", m_demo}).Status, ExitOk);
        m_files[Kind::Ckf] = PathUtf8(m_folder / "Demo.ckf");
    }

    std::map<Kind, std::string> m_files;
};

// The note-ons of a listing all play this note.
void ExpectOnlyNote(const json& records, int note) {
    int played = 0;
    for (const json& record : records)
        if (IsNoteOn(record[1].get<std::uint8_t>()) && record[3].get<int>() > 0) {
            EXPECT_EQ(record[2].get<int>(), note);
            ++played;
        }
    EXPECT_GT(played, 0);
}

TEST_F(CliSelection, EachKindOfFileReadsTheOptionsItsOwnWay) {
    const std::string notCkfPart = "is not a CKF part: give 0 to 4 or one of DRUMS, BASS,";
    const std::string notAc7Part =
        "is not an AC7 part: give 0 to 7 or one of Percussion, Drum, Bass, Chord 1 .. Chord 5";
    const std::string ac7Kinds = "an AC7 file has elements and parts: choose --element E or --part E P";
    const SelectionCase cases[] = {
        // An AC7 file known only by its bytes takes its own names and numbers.
        {Kind::Ac7ByBytes,
         {"--part", "1", "Drum"},
         ExitOk,
         "Drum of Intro (element 1, part 1)",
         NoteOf(0, 1)},
        {Kind::Ac7ByBytes,
         {"--part", "Variation 1", "chord 1"},
         ExitOk,
         "Chord 1 of Variation 1 (element 2, part 3)",
         NoteOf(1, 3)},
        {Kind::Ac7ByBytes,
         {"--part", "6", "7"},
         ExitOk,
         "Chord 5 of Ending (element 6, part 7)",
         NoteOf(5, 7)},
        {Kind::Ac7ByBytes,
         {"--part", "1", "BASS"},
         ExitOk,
         "Bass of Intro (element 1, part 2)",
         NoteOf(0, 2)},
        {Kind::Ac7ByBytes, {"--part", "1", "DRUMS"}, ExitUsage, "--part: 'DRUMS' " + notAc7Part},
        {Kind::Ac7ByBytes, {"--part", "1", "CHORD1"}, ExitUsage, "--part: 'CHORD1' " + notAc7Part},
        {Kind::Ac7ByBytes, {"--part", "1", "8"}, ExitUsage, "--part: '8' " + notAc7Part},
        {Kind::Ac7ByBytes,
         {"--part", "0", "1"},
         ExitUsage,
         "--part: '0' is not an AC7 element: give 1 to 12"},
        {Kind::Ac7ByBytes, {"--part", "Main A", "Drum"}, ExitUsage, "--part: 'Main A' is not an AC7 element"},
        {Kind::Ac7ByBytes, {"--element", "Ending"}, ExitOk, "Ending (element 6)"},
        {Kind::Ac7ByBytes, {"--element", "7"}, ExitUsage, "rhythm.bin has 6 elements, not 7"},
        {Kind::Ac7ByBytes, {"--section", "2"}, ExitUsage, "--channel, --section: " + ac7Kinds},
        {Kind::Ac7ByBytes, {"--channel", "1", "0"}, ExitUsage, ac7Kinds},
        {Kind::Ac7ByBytes, {}, ExitUsage, "give one of --element E and --part E P for an AC7 file"},
        // Named .ac7 in any case, the same.
        {Kind::Ac7Named, {"--part", "1", "Drum"}, ExitOk, "Drum of Intro (element 1, part 1)", NoteOf(0, 1)},
        {Kind::Ac7Named,
         {"--part", "2", "5"},
         ExitOk,
         "Chord 3 of Variation 1 (element 2, part 5)",
         NoteOf(1, 5)},
        {Kind::Ac7Named, {"--part", "1", "DRUMS"}, ExitUsage, "--part: 'DRUMS' " + notAc7Part},
        {Kind::Ac7Named, {"--element", "12"}, ExitUsage, "Rhythm.AC7 has 6 elements, not 12"},
        // The name is enough to know the options wrong before the file is read.
        {Kind::MissingAc7, {"--section", "2"}, ExitUsage, ac7Kinds},
        {Kind::MissingAc7, {"--element", "1"}, ExitFailed, "missing.ac7: "},
        // A style and a CKF file take CKF sections and parts.
        {Kind::Style, {"--part", "2", "bass"}, ExitOk, "BASS of Main A (CKF section 2, part 1)"},
        {Kind::Style, {"--part", "1", "Drum"}, ExitUsage, "--part: 'Drum' " + notCkfPart},
        {Kind::Style, {"--part", "1", "5"}, ExitUsage, "--part: '5' " + notCkfPart},
        {Kind::Style, {"--part", "Intro", "1"}, ExitUsage, "--part: 'Intro' is not a CKF section"},
        {Kind::Style, {"--section", "Main A"}, ExitOk, "Main A (CKF section 2)"},
        {Kind::Style, {"--channel", "4", "10"}, ExitOk, "channel 10 of section 4 (Main A)"},
        {Kind::Style, {"--element", "1"}, ExitFailed, "not an AC7 file the program can play"},
        {Kind::Ckf, {"--part", "Main A", "DRUMS"}, ExitOk, "DRUMS of Main A (CKF section 2, part 0)"},
        {Kind::Ckf, {"--part", "2", "Drum"}, ExitUsage, "--part: 'Drum' " + notCkfPart},
        {Kind::Ckf, {"--section", "9"}, ExitOk, "Ending B (CKF section 9)"},
        {Kind::Ckf, {"--channel", "4", "10"}, ExitUsage, "is a CKF file, which has no style channels"},
    };
    for (const SelectionCase& c : cases) {
        std::vector<std::string> args = {"audition", "--json"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(m_files.at(c.File));
        std::string line = KindText(c.File);
        for (const auto& option : c.Options)
            line += " '" + option + "'";
        SCOPED_TRACE(line);
        const CliRun run = Run(args);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        if (run.Status != c.Status)
            continue;
        if (c.Status != ExitOk) {
            EXPECT_TRUE(Contains(run.Err, c.Said)) << run.Err;
            if (c.Status == ExitUsage) {
                EXPECT_TRUE(Contains(run.Err, "\nRun 'vorelin-cli audition --help'")) << run.Err;
            }
            EXPECT_EQ(run.Out, "");
            continue;
        }
        const json listed = run.Json().at(0);
        EXPECT_EQ(listed["selection"]["text"], c.Said);
        if (c.Note != NoNote)
            ExpectOnlyNote(listed["records"], c.Note);
    }
}

// Render reads the options as audition does: one reading for every command.
TEST_F(CliSelection, RenderTakesAnAc7FilesPartByItsName) {
    const CliRun drum =
        Run({"render", "--part", "1", "Drum", "-o", "drum.mid", m_files.at(Kind::Ac7ByBytes)});
    EXPECT_EQ(drum.Status, ExitOk) << drum.Err;
    EXPECT_TRUE(fs::exists(m_folder / "drum.mid"));
    const CliRun drums =
        Run({"render", "--part", "1", "DRUMS", "-o", "drums.mid", m_files.at(Kind::Ac7ByBytes)});
    EXPECT_EQ(drums.Status, ExitUsage);
    EXPECT_TRUE(Contains(drums.Err, "vorelin-cli render: --part: 'DRUMS' is not an AC7 part")) << drums.Err;
    EXPECT_FALSE(fs::exists(m_folder / "drums.mid"));
}

} // namespace
