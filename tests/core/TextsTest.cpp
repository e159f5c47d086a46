// The program's fixed texts, spelled out here once more: a typo in workspace/Texts.h shows up as
// a difference, since users and their keyboards' manuals know these texts by their letters.
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vorelin;

TEST(Texts, MessagesAndCaptionsAreTheProgramsOwn) {
    const struct {
        const char* Actual;
        const char* Expected;
    } cases[] = {
        {Texts::ErrorReadingFile, "Error llegint fitxer"},
        {Texts::CasmNotFound, "CASM section not found!"},
        {Texts::CopyrightCautionHead, "Caution! this style is copyrighted by:"},
        {Texts::CopyrightCautionTail, "Use it only if you have permission!"},
        {Texts::ErrorConvertingPatterns, "Error converting patterns"},
        {Texts::ErrorOpening, "ERROR OPENNING"},
        {Texts::ErrorPlaying, "ERROR PLAYING"},
        {Texts::LineBreak, "\r\n"},
        {Texts::EmptyPartName, "EMPTY"},
        {Texts::GridCorner, "CKF"},
        {Texts::SectionLogSeparator, "**************************"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.Actual), c.Expected);
}

} // namespace
