// Every real style in the shared collection, read in place: it loads as its manifest describes,
// converts without an overrun, and saves as a CKF that re-reads without a problem.
#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using namespace vorelin;
using namespace vorelin::testing;
namespace fs = std::filesystem;

// A manifest row cut down to what the tests use: a path relative to the styles directory, and free
// text from which the expected values are extracted.
struct ManifestEntry {
    std::string File;
    std::string Notes;
};

std::vector<ManifestEntry> Manifest() {
    std::vector<ManifestEntry> entries;
    std::ifstream in(fs::path(VORELIN_STYLES_DIR) / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        // The seventh column holds the notes. Shorter rows, blank lines included, are skipped, and
        // so is a row whose seventh column is empty, because getline yields no field after a
        // trailing tab.
        if (fields.size() >= 7)
            entries.push_back({fields[0], fields[6]});
    }
    return entries;
}

// Gives the first capture group, or an empty string when nothing matches. No std::to_string result
// is empty, so a note without the number fails the comparison instead of passing unnoticed.
std::string NoteValue(const std::string& notes, const char* pattern) {
    std::smatch match;
    return std::regex_search(notes, match, std::regex(pattern)) ? match[1].str() : std::string();
}

class RealStyles : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this skip a missing manifest would give an empty list, and both tests would pass
        // without having read a style.
        if (!fs::exists(fs::path(VORELIN_STYLES_DIR) / "MANIFEST.tsv"))
            GTEST_SKIP() << "no style collection at " << VORELIN_STYLES_DIR;
    }
};

TEST_F(RealStyles, LoadAsTheManifestDescribes) {
    for (const auto& entry : Manifest()) {
        SCOPED_TRACE(entry.File);
        auto ws = std::make_unique<Workspace>();
        RecordingUi ui;
        LoadStyle(*ws, ui, (fs::path(VORELIN_STYLES_DIR) / entry.File).string());
        // Numbers are compared as text: "division 480" in the notes yields "480", which must equal
        // the printed Ppqn.
        EXPECT_EQ(std::to_string(ws->Ppqn), NoteValue(entry.Notes, R"(division (\d+))"));
        EXPECT_EQ(ws->TimeSignatureText, NoteValue(entry.Notes, R"(time signature (\d+/\d+))"));
        EXPECT_EQ(std::to_string(ws->SectionCount), NoteValue(entry.Notes, R"((\d+) markers)"));
        EXPECT_EQ(ws->SectionLines.size(), ws->SectionCount);
        for (const auto& message : ui.Messages)
            EXPECT_NE(message, Texts::ErrorReadingFile);
        // Every style that carries a part table names parts in it.
        bool named = false;
        for (const auto& section : ws->StyleParts)
            for (const auto& part : section)
                named = named || part.PartName != Texts::EmptyPartName;
        // The loader reports a missing part table only as a message here, so its absence from the
        // messages stands for a table that was found.
        const bool hasCasm =
            std::find(ui.Messages.begin(), ui.Messages.end(), Texts::CasmNotFound) == ui.Messages.end();
        // This works in both directions: a style without the table, or with two sections or fewer,
        // must leave every part at the empty name.
        EXPECT_EQ(named, hasCasm && ws->SectionCount > 2);
    }
}

TEST_F(RealStyles, ConvertAndSaveAsValidCkf) {
    for (const auto& entry : Manifest()) {
        SCOPED_TRACE(entry.File);
        auto ws = std::make_unique<Workspace>();
        RecordingUi ui;
        LoadStyle(*ws, ui, (fs::path(VORELIN_STYLES_DIR) / entry.File).string());
        ConvertStyle(*ws, ui);
        for (const auto& message : ui.Messages)
            EXPECT_NE(message, Texts::ErrorConvertingPatterns);
        const auto image = BuildCkfImage(*ws, ui);
        // The image is dereferenced next, so a missing one has to end the test here; the remaining
        // styles are then not tried.
        ASSERT_TRUE(image.has_value());
        const CkfReport report = ReadCkf(*image);
        // Each problem becomes a failure of its own, and the loop goes on to the next style.
        for (const auto& problem : report.Problems)
            ADD_FAILURE() << problem;
        // A second save of the unchanged workspace gives the same file.
        EXPECT_EQ(BuildCkfImage(*ws, ui), image);
    }
}

} // namespace
