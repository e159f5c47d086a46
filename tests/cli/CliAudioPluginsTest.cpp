// The audio libraries are plugins loaded when a command needs them: without them, or with one that
// does not load, the program still starts, converts and writes MIDI files, and the commands that
// need them say what is missing.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

#ifdef VORELIN_WITH_FLUIDSYNTH

class CliWithoutPlugins : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        m_plugins = m_folder / "plugins";
        fs::create_directories(m_plugins);
    }
    CliRun RunWithPlugins(const std::vector<std::string>& args) const {
        return Run(args, Environment{{"VORELIN_PLUGIN_DIR", PathUtf8(m_plugins)}});
    }

    fs::path m_plugins;
};

// What a missing plugin and one that does not load (as one whose library is not installed) leave.
TEST_F(CliWithoutPlugins, CommandsThatNeedNoSoundRunAndTheOthersSayWhatIsMissing) {
    struct Case {
        const char* Name;
        bool Broken; // a file of that name that is no library
        std::string Reason;
    };
    const std::string plugin = PathUtf8(m_plugins / "vorelin-synth");
    for (const Case& c : {Case{"missing", false, "vorelin-synth"}, Case{"broken", true, plugin}}) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(m_plugins);
        fs::create_directories(m_plugins);
        if (c.Broken)
            for (const char* name : {"vorelin-synth", "vorelin-ports"})
                Write("plugins/" + std::string(name) + VORELIN_PLUGIN_SUFFIX, Bytes{'n', 'o', 't'});
        const std::string reason = c.Reason;

        EXPECT_EQ(RunWithPlugins({"--version"}).Status, ExitOk);
        const CliRun convert = RunWithPlugins({"convert", "--force", "-o", "out.ckf", m_demo});
        EXPECT_EQ(convert.Status, ExitOk) << convert.Err;
        EXPECT_EQ(convert.Err, "");
        EXPECT_EQ(
            RunWithPlugins({"render", m_demo, "--section", "Main A", "--force", "-o", "out.mid"}).Status,
            ExitOk);

        const CliRun ports = RunWithPlugins({"ports"});
        EXPECT_EQ(ports.Status, ExitOk);
        EXPECT_EQ(ports.Out, "no MIDI output device\n");
        EXPECT_TRUE(Contains(ports.Err, "the built-in synthesizer is unavailable: " + reason)) << ports.Err;
        EXPECT_TRUE(Contains(ports.Err, "the system's MIDI ports are unavailable: ")) << ports.Err;

        const CliRun wav = RunWithPlugins({"render", m_demo, "--section", "Main A", "-o", "out.wav"});
        EXPECT_EQ(wav.Status, ExitFailed);
        EXPECT_TRUE(Contains(wav.Err, "the built-in synthesizer is unavailable: " + reason)) << wav.Err;
        EXPECT_FALSE(fs::exists(m_folder / "out.wav"));

        const CliRun play = RunWithPlugins({"play", m_demo, "--section", "Main A", "--port", "0"});
        EXPECT_EQ(play.Status, ExitUsage);
        EXPECT_TRUE(Contains(play.Err, "the built-in synthesizer is unavailable: " + reason)) << play.Err;
    }
}

#endif

} // namespace
