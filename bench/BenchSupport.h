#pragma once
// What the benchmarks share: a message box that shows nothing, and the folder of real styles.
#include "platform/UiServices.h"

#include <cstdlib>
#include <string>

namespace vorelin::bench {

// Damaged styles show messages; a benchmark only counts what the core does.
class SilentUi : public UiServices {
public:
    void ShowMessage(const std::string&) override {}
};

// The styles folder: $VORELIN_STYLES, else the one configured (VORELIN_STYLES_DIR).
inline std::string StylesFolder() {
    const char* fromEnvironment = std::getenv("VORELIN_STYLES");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : VORELIN_STYLES_DIR;
}

} // namespace vorelin::bench
