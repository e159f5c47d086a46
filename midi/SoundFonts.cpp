#include "midi/SoundFonts.h"

#include "midi/FluidSynthEngine.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vorelin {
namespace {

#ifdef _WIN32
constexpr char ListSeparator = ';';
#else
constexpr char ListSeparator = ':';
#endif

constexpr const char* MissingFontHint = "fluid-soundfont-gm or timgm6mb-soundfont installs one";

// A sound font is a RIFF file: "RIFF", the size of the rest (little-endian), and its form,
// "sfbk" for SF2 and SF3, "DLS " for the DLS files FluidSynth reads through libinstpatch.
constexpr std::size_t RiffHeaderBytes = 12;
constexpr std::uint64_t RiffSizeOffset = 8; // "RIFF" and the size itself, which the size leaves out
constexpr const char* SoundFontForms[] = {"sfbk", "DLS "};

std::string FluidDefaultSoundFont() {
    InstallFluidLog();
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr)
        return {};
    char* path = nullptr;
    std::string result;
    if (fluid_settings_getstr_default(settings, "synth.default-soundfont", &path) == FLUID_OK &&
        path != nullptr)
        result = path;
    delete_fluid_settings(settings);
    return result;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> paths;
    std::size_t begin = 0;
    for (std::size_t end; begin <= list.size(); begin = end + 1) {
        end = std::min(list.find(ListSeparator, begin), list.size());
        if (end > begin)
            paths.push_back(list.substr(begin, end - begin));
    }
    return paths;
}

struct Candidates {
    std::vector<std::string> Paths;
    bool Defaults = false; // the system's packages: a failure says which one installs a sound font
};

Candidates CandidatesFor(const std::vector<std::string>& given) {
    if (!given.empty())
        return {given, false};
    if (const char* list = std::getenv(SoundFontsVariable); list != nullptr && *list != '\0')
        return {Split(list), false};
    return {DefaultSoundFonts(), true};
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(Utf8Path(path), error);
}

using RiffHeader = std::array<unsigned char, RiffHeaderBytes>;

bool HasText(const RiffHeader& header, std::size_t offset, const char* text) {
    return std::equal(text, text + 4, header.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The length of the file that its header gives: the RIFF size, counted from after itself.
std::uint64_t ToldLength(const RiffHeader& header) {
    std::uint64_t size = 0;
    for (std::size_t i = RiffSizeOffset; i-- > 4;)
        size = size << 8 | header[i];
    return size + RiffSizeOffset;
}

// Why the file's header is not a sound font's, or empty when it is one.
std::string HeaderFault(const std::string& path) {
    std::error_code error;
    const std::uintmax_t length = std::filesystem::file_size(Utf8Path(path), error);
    std::ifstream file(Utf8Path(path), std::ios::binary);
    RiffHeader header{};
    if (error || !file.read(reinterpret_cast<char*>(header.data()), header.size()) ||
        !HasText(header, 0, "RIFF") ||
        std::none_of(std::begin(SoundFontForms), std::end(SoundFontForms),
                     [&header](const char* form) { return HasText(header, RiffSizeOffset, form); }))
        return "not a sound font";
    if (ToldLength(header) > length)
        return "cut short (" + std::to_string(length) + " of " + std::to_string(ToldLength(header)) +
               " bytes)";
    return {};
}

// Why the synthesizer cannot load the file, or empty once it has.
std::string LoadFault(fluid_synth_t* synth, const std::string& path) {
    TakeFluidError();
    if (fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED)
        return {};
    const std::string why = TakeFluidError();
    return why.empty() ? "FluidSynth cannot load it" : why;
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : separator) + text;
    return joined;
}

// Why none of them loads: the ones that are there and why each does not load; else that none is.
std::string Failure(const Candidates& candidates, const std::vector<SkippedSoundFont>& skipped) {
    if (!skipped.empty()) {
        std::vector<std::string> texts;
        for (const SkippedSoundFont& font : skipped)
            texts.push_back(font.Text());
        return "no sound font loads (" + Joined(texts, "; ") + ")";
    }
    if (candidates.Defaults)
        return "no General MIDI sound font found (" + std::string(MissingFontHint) + ")";
    return "no sound font found (tried " + Joined(candidates.Paths, ", ") + ")";
}

} // namespace

std::vector<std::string> DefaultSoundFonts() {
    std::vector<std::string> paths = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
    };
    const std::string fluidDefault = FluidDefaultSoundFont();
    if (!fluidDefault.empty() && std::find(paths.begin(), paths.end(), fluidDefault) == paths.end())
        paths.push_back(fluidDefault);
    return paths;
}

SoundFontChoice ChooseSoundFont(const std::vector<std::string>& given, fluid_synth_t* synth) {
    const Candidates candidates = CandidatesFor(given);
    SoundFontChoice choice;
    if (synth != nullptr)
        UseOneSynthThread();
    for (const std::string& path : candidates.Paths) {
        if (!IsRegularFile(path))
            continue;
        std::string fault = HeaderFault(path);
        if (fault.empty() && synth != nullptr)
            fault = LoadFault(synth, path);
        if (fault.empty()) {
            choice.Font = path;
            return choice;
        }
        choice.Skipped.push_back({path, fault});
    }
    choice.Failure = Failure(candidates, choice.Skipped);
    return choice;
}

} // namespace vorelin
