// play, render and ports choose the built-in synthesizer's sound font by one rule: with a damaged
// sound font first among the candidates (VORELIN_SOUNDFONTS), each takes the next and says which
// it skipped and why; with none that loads, each says why; and a sound font named with render
// --soundfont is the only one tried.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

#ifdef VORELIN_WITH_FLUIDSYNTH

// The General MIDI sound fonts of the install script's packages.
constexpr const char* InstalledSoundFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                               "/usr/share/sounds/sf2/TimGM6mb.sf2"};

class CliSoundFont : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        for (const char* font : InstalledSoundFonts) {
            std::error_code missing;
            if (fs::is_regular_file(font, missing)) {
                fs::create_symlink(font, m_folder / "good.sf2");
                break;
            }
        }
        if (!fs::exists(m_folder / "good.sf2"))
            GTEST_SKIP() << "skipped: no General MIDI sound font installed (scripts/install-deps.sh "
                            "installs timgm6mb-soundfont)";
        Write("bad.sf2", Bytes{'n', 'o', ' ', 's', 'o', 'u', 'n', 'd', ' ', 'f', 'o', 'n', 't'});
        m_good = PathUtf8(m_folder / "good.sf2");
        m_bad = PathUtf8(m_folder / "bad.sf2");
    }
    CliRun RunWith(const std::string& soundFonts, const std::vector<std::string>& args) const {
        return Run(args, Environment{{"VORELIN_SOUNDFONTS", soundFonts}});
    }
    std::string Skipped() const {
        return "warning: sound font skipped: " + m_bad + " does not load: not a sound font\n";
    }
    std::string NoneLoads() const {
        return "no sound font loads (" + m_bad + " does not load: not a sound font)";
    }

    std::string m_good;
    std::string m_bad;
};

// render: the next sound font, or an error that names the damaged one; nothing written then.
TEST_F(CliSoundFont, RenderTakesTheNextAndANamedFontStandsAlone) {
    struct Case {
        const char* Name;
        std::string SoundFonts; // the variable
        std::vector<std::string> Options;
        int Status;
        std::string Warning; // the line before "output:", or the error
    };
    const std::vector<Case> cases = {
        {"all good", m_good + ":" + m_good, {}, ExitOk, ""},
        {"the first damaged", m_bad + ":" + m_good, {}, ExitOk, Skipped()},
        {"all damaged",
         m_bad + ":" + m_bad,
         {},
         ExitFailed,
         "vorelin-cli: out.wav: no sound font loads (" + m_bad + " does not load: not a sound font; " +
             m_bad + " does not load: not a sound font)\n"},
        {"a damaged one named",
         m_good,
         {"--soundfont", m_bad},
         ExitFailed,
         "vorelin-cli: out.wav: " + NoneLoads() + "\n"},
        {"a missing one named",
         m_good,
         {"--soundfont", "missing.sf2"},
         ExitFailed,
         "vorelin-cli: out.wav: no sound font found (tried missing.sf2)\n"},
        {"a good one named", m_bad, {"--soundfont", m_good}, ExitOk, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::vector<std::string> args = {"render", m_demo, "--section", "Main A", "--force", "-o", "out.wav"};
        args.insert(args.end(), test.Options.begin(), test.Options.end());
        fs::remove(m_folder / "out.wav");
        const CliRun run = RunWith(test.SoundFonts, args);
        EXPECT_EQ(run.Status, test.Status) << run.Err;
        if (test.Status == ExitOk) {
            EXPECT_EQ(run.Out.substr(0, run.Out.find("output: ")), test.Warning);
            EXPECT_EQ(run.Err, "");
        } else {
            EXPECT_EQ(run.Err, test.Warning);
        }
        EXPECT_EQ(fs::exists(m_folder / "out.wav"), test.Status == ExitOk);
    }
}

// ports names the sound font a play takes; play says what it skipped, or why none loads and then
// fails to open, as the window would, on every machine whether it has a sound card or not.
TEST_F(CliSoundFont, PortsAndPlaySayTheSameChoice) {
    const CliRun ports = RunWith(m_bad + ":" + m_good, {"ports"});
    EXPECT_EQ(ports.Status, ExitOk);
    EXPECT_TRUE(
        Contains(ports.Out, "0\tVORELIN built-in synthesizer\tVORELIN built-in synthesizer (good.sf2)\n"))
        << ports.Out;

    const CliRun play = RunWith(m_bad, {"play", m_demo, "--section", "Main A", "--port", "0"});
    EXPECT_EQ(play.Status, ExitFailed);
    EXPECT_EQ(play.Out.substr(0, play.Out.find("playing ")), "warning: " + NoneLoads() + "\n");
    EXPECT_TRUE(Contains(play.Out, "on device 0: VORELIN built-in synthesizer\n")) << play.Out;
    EXPECT_EQ(play.Err, "vorelin-cli: ERROR OPENNING\nvorelin-cli: " + NoneLoads() + "\n");
}

#endif

} // namespace
