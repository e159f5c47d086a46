#pragma once
// The real styles beside the checkout (VORELIN_STYLES_DIR), read in place, for the tests that run
// over all of them: each style loaded whole, with its AC7 conversion for each generation.
#include "convert/Ac7Conversion.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

namespace vorelin::testing {

// The styles of the folder, in name order; none when there is no folder.
inline std::vector<std::filesystem::path> RealStylePaths() {
    std::vector<std::filesystem::path> styles;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(VORELIN_STYLES_DIR, error))
        if (entry.path().extension() == ".sty")
            styles.push_back(entry.path());
    std::sort(styles.begin(), styles.end());
    return styles;
}

using RealConversionCheck = std::function<void(const Workspace&, Ac7Generation, const Ac7Conversion&)>;

// Calls check for each real style that loads whole and each generation, with the style's conversion
// for it, refused ones too, under a trace that names the style.
inline void ForEachRealAc7Conversion(const RealConversionCheck& check) {
    for (const std::filesystem::path& path : RealStylePaths()) {
        SCOPED_TRACE(path.filename().string());
        auto ws = std::make_unique<Workspace>();
        RecordingUi ui;
        if (!LoadStyle(*ws, ui, path.string()).TrackComplete)
            continue;
        for (Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six})
            check(*ws, generation, ConvertStyleToAc7(*ws, {generation, nullptr}));
    }
}

} // namespace vorelin::testing
