/*
 * Finds the plugin libraries, checks them and remembers the outcome. Both public loaders keep
 * their result in a function-local static, so the search, the version check and a failure happen
 * once per plugin, on the first call, and later calls return the same table and reason. A failed
 * load also adds its reason to a shared list behind a mutex, from which UnavailableAudioPlugins
 * returns a copy.
 */
#include "midi/AudioPlugins.h"

#include "midi/FluidSynthOutput.h"
#include "midi/SharedLibrary.h"
#include "platform/Utf8Path.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#ifndef VORELIN_PLUGIN_SUFFIX
#define VORELIN_PLUGIN_SUFFIX ".so"
#endif
#ifndef VORELIN_PLUGIN_INSTALL_DIR
#define VORELIN_PLUGIN_INSTALL_DIR "../lib/vorelin"
#endif

namespace vorelin {
namespace {

constexpr const char* PluginDirVariable = "VORELIN_PLUGIN_DIR";

// The two loaders' statics are guarded separately, so both plugins can load at once on different
// threads; the mutex keeps their additions and a reader's copy apart.
struct Unavailable {
    std::mutex Mutex;
    std::vector<std::string> Reasons;
};

Unavailable& UnavailableList() {
    static Unavailable list;
    return list;
}

// Where the plugin may be, the first that exists is loaded.
std::vector<std::filesystem::path> Candidates(const std::string& fileName) {
    // A variable that is set but empty counts as unset. When it names a folder, that is the only
    // place searched, with no fallback to an installed copy.
    if (const char* folder = std::getenv(PluginDirVariable); folder != nullptr && *folder != '\0')
        return {Utf8Path(folder) / fileName};
    const std::filesystem::path program = ProgramFolder();
    if (program.empty())
        return {Utf8Path(fileName)};
    // With the default suffix and folder, a program in /usr/bin gives /usr/bin/vorelin-synth.so,
    // then /usr/bin/../lib/vorelin/vorelin-synth.so.
    return {program / fileName, program / Utf8Path(VORELIN_PLUGIN_INSTALL_DIR) / fileName};
}

// The entry point's table, or nullptr with the reason.
const void* LoadEntry(const std::string& fileName, const char* entry, std::string& reason) {
    std::string tried;
    for (const std::filesystem::path& path : Candidates(fileName)) {
        std::error_code error;
        // With an error code passed in, a folder that cannot be examined counts as not having the
        // file instead of throwing.
        if (!std::filesystem::exists(path, error)) {
            tried += (tried.empty() ? "" : ", ") + PathUtf8(path.parent_path());
            continue;
        }
        // The first file that exists decides: if it fails to load, the search ends with the reason
        // from LoadLibrarySymbol and later candidates are not tried.
        void* symbol = LoadLibrarySymbol(path, entry, reason);
        if (symbol == nullptr)
            return nullptr;
        using Entry = const void* (*)();
        return reinterpret_cast<Entry>(symbol)();
    }
    reason = fileName + " is not installed (looked in " + tried + ")";
    return nullptr;
}

template <typename Plugin> struct Loaded {
    const Plugin* Table = nullptr;
    std::string Reason;
};

template <typename Plugin>
Loaded<Plugin> Load(const char* unavailable, const std::string& baseName, const char* entry) {
    Loaded<Plugin> loaded;
    std::string reason;
    const auto* table =
        static_cast<const Plugin*>(LoadEntry(baseName + VORELIN_PLUGIN_SUFFIX, entry, reason));
    // The table arrives as an untyped pointer, so its Version has to match before its function
    // pointers may be used.
    if (table != nullptr && table->Version != AudioPluginVersion) {
        table = nullptr;
        reason = baseName + VORELIN_PLUGIN_SUFFIX + " belongs to another build of the program";
    }
    loaded.Table = table;
    if (table == nullptr) {
        loaded.Reason = std::string(unavailable) + ": " + reason;
        Unavailable& list = UnavailableList();
        const std::lock_guard<std::mutex> lock(list.Mutex);
        list.Reasons.push_back(loaded.Reason);
    }
    return loaded;
}

} // namespace

const SynthPlugin* LoadSynthPlugin(std::string& reason) {
    static const Loaded<SynthPlugin> loaded =
        Load<SynthPlugin>("the built-in synthesizer is unavailable", "vorelin-synth", SynthPluginEntry);
    reason = loaded.Reason;
    return loaded.Table;
}

const PortsPlugin* LoadPortsPlugin(std::string& reason) {
    static const Loaded<PortsPlugin> loaded =
        Load<PortsPlugin>("the system's MIDI ports are unavailable", "vorelin-ports", PortsPluginEntry);
    reason = loaded.Reason;
    return loaded.Table;
}

std::vector<std::string> UnavailableAudioPlugins() {
    Unavailable& list = UnavailableList();
    const std::lock_guard<std::mutex> lock(list.Mutex);
    return list.Reasons;
}

std::vector<std::string> SoundFontWarnings() {
#ifdef VORELIN_WITH_FLUIDSYNTH
    std::string reason;
    // This loads the plugin itself if nothing has asked for it yet.
    if (const SynthPlugin* synth = LoadSynthPlugin(reason))
        return synth->FindSoundFont().Warnings();
#endif
    return {};
}

std::vector<std::string> SoundFontWarnings(MidiOutput& list, std::int32_t device) {
    if (list.DeviceName(device) != BuiltInSynthName)
        return {};
    return SoundFontWarnings();
}

} // namespace vorelin
