// The manual page is the CLI's reference: every command that vorelin-cli --help lists has its
// synopsis and its entry there, and every option that a command's --help lists is in the page,
// under that command's options, the options of every command or the selection.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace vorelin::testing;

// The lines of one block of a --help ("Options:", "Subcommands:"), up to the blank line after it.
std::vector<std::string> HelpBlock(const std::string& help, const std::string& heading) {
    std::istringstream in(help);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && line.empty())
            break;
        if (inside)
            lines.push_back(line);
        inside = inside || line == heading;
    }
    return lines;
}

// The first word of each entry of the block: an entry begins two blanks in, its description's
// further lines further in.
std::vector<std::string> EntryNames(const std::vector<std::string>& block) {
    std::vector<std::string> names;
    for (const std::string& line : block)
        if (line.size() > 2 && line.starts_with("  ") && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

// "-o,--output" is two options.
std::vector<std::string> OptionsOfHelp(const std::string& help) {
    std::vector<std::string> options;
    for (const std::string& entry : EntryNames(HelpBlock(help, "Options:"))) {
        std::istringstream names(entry);
        for (std::string name; std::getline(names, name, ',');)
            options.push_back(name);
    }
    return options;
}

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// Every "-x" and "--word" the text names, as a reader of the page sees it (roff writes "\-").
std::set<std::string> OptionsNamed(const std::string& roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff.compare(i, 2, "\\-") == 0)
            ++i;
        text += roff[i];
    }
    // One or two dashes after a blank or a sign, then a letter.
    auto letterAt = [&text](std::size_t i) {
        return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0;
    };
    std::set<std::string> options;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && IsWordCharacter(text[i - 1])))
            continue;
        const std::size_t name = text.compare(i, 2, "--") == 0 ? i + 2 : i + 1;
        std::size_t end = name;
        while (end < text.size() && IsWordCharacter(text[end]))
            ++end;
        if (letterAt(name) && text[end - 1] != '-')
            options.insert(text.substr(i, end - i));
        i = end;
    }
    return options;
}

// The page's text under each heading, ".SH NAME" or ".SS NAME", by NAME (quotes dropped).
std::map<std::string, std::string> PageParts(const std::string& page) {
    std::map<std::string, std::string> parts;
    std::istringstream in(page);
    std::string heading;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ") || line.starts_with(".SS ")) {
            heading = line.substr(4);
            std::erase(heading, '"');
            continue;
        }
        parts[heading] += line + '\n';
    }
    return parts;
}

class CliManPage : public Cli {
protected:
    std::string Help(const std::vector<std::string>& args) const {
        const CliRun run = Run(args);
        EXPECT_EQ(run.Status, ExitOk) << run.Err;
        return run.Out;
    }
};

TEST_F(CliManPage, NamesEveryCommandAndEveryOptionOfItsHelp) {
    const std::string page = ReadText(VORELIN_CLI_MAN_PAGE);
    const std::map<std::string, std::string> parts = PageParts(page);
    for (const char* heading : {"SYNOPSIS", "COMMANDS", "SELECTION", "Every command"})
        ASSERT_TRUE(parts.contains(heading)) << "the page has no heading " << heading;
    const std::set<std::string> anywhere = OptionsNamed(page);
    const std::set<std::string> common = OptionsNamed(parts.at("Every command"));

    const std::string help = Help({"--help"});
    for (const std::string& option : OptionsOfHelp(help))
        EXPECT_TRUE(common.contains(option)) << option << " of vorelin-cli is not under \"Every command\"";

    const std::vector<std::string> commands = EntryNames(HelpBlock(help, "Subcommands:"));
    ASSERT_GE(commands.size(), 8u) << help;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(Contains(parts.at("SYNOPSIS"), ".B vorelin-cli " + command + "\n") ||
                    Contains(parts.at("SYNOPSIS"), ".B vorelin-cli " + command + " "))
            << "no synopsis";
        EXPECT_TRUE(Contains(parts.at("COMMANDS"), ".TP\n.B " + command + "\n")) << "no entry under COMMANDS";
        // Its own options, those of every command, or what it plays.
        std::set<std::string> documented = common;
        if (parts.contains(command))
            documented.merge(OptionsNamed(parts.at(command)));
        documented.merge(OptionsNamed(parts.at("SELECTION")));
        const std::vector<std::string> options = OptionsOfHelp(Help({command, "--help"}));
        EXPECT_FALSE(options.empty());
        for (const std::string& option : options) {
            EXPECT_TRUE(anywhere.contains(option)) << option << " is not in the manual page";
            EXPECT_TRUE(documented.contains(option))
                << option << " is not under the options of " << command << ", of every command or SELECTION";
        }
    }
}

// The reading of the page and of the help that the test above relies on.
TEST(CliManPageReading, FindsOptionsAsAReaderSeesThem) {
    EXPECT_EQ(OptionsNamed(".BR \\-o \", \" \\-\\-output\n.BR \\-h | \\-\\-help\n.B \\-\\-tone\\-map"),
              (std::set<std::string>{"-o", "--output", "-h", "--help", "--tone-map"}));
    // Not an option: a word with a dash inside, a negative number, a lone dash.
    EXPECT_TRUE(OptionsNamed("major-only at \\-1.8 dBFS, \\- or --").empty());
    EXPECT_EQ(
        OptionsOfHelp("Usage: x\n\nOptions:\n  -o,--output OUT Excludes: --directory\n"
                      "                              write here\n  --force  replace\n\nFooter --json\n"),
        (std::vector<std::string>{"-o", "--output", "--force"}));
}

} // namespace
