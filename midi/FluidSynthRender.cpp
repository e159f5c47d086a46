#include "midi/FluidSynthRender.h"

#include "midi/AudioLibraries.h"
#include "midi/FluidSynthEngine.h"
#include "midi/SoundFonts.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace vorelin {
namespace {

constexpr int Channels = 2;
constexpr int BytesPerSample = 2;
constexpr int BytesPerFrame = Channels * BytesPerSample;
constexpr int BitsPerSample = 8 * BytesPerSample;
constexpr int BlockFrames = 4096;            // rendered at a time, between messages
constexpr std::size_t BufferBytes = 1 << 20; // written at a time
constexpr std::int64_t MsPerSecond = 1000;
constexpr double DbPerDecade = 20;
// A sample at full scale, in 16-bit units, and the scale at which FluidSynth's own 16-bit output
// takes its floating-point samples, which the renderer keeps.
constexpr double FullScale = 32768;
constexpr double FloatScale = 32766;
constexpr double LowestSample = -32768, HighestSample = 32767;
// The synthesizer renders at FluidSynth's own gain, and the renderer scales its samples to the
// level asked for: a louder synthesizer would also let quiet notes ring a little longer before it
// ends them, and the file would be more than the same samples made louder.
constexpr double RenderGain = 0.2;

constexpr std::uint32_t WavHeaderBytes = 44;
constexpr std::uint32_t RiffHeaderBytes = 8; // "RIFF" and its size, which counts the rest
constexpr std::uint32_t FormatChunkBytes = 16;
constexpr std::uint16_t PcmFormat = 1;
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFull - (WavHeaderBytes - RiffHeaderBytes);
constexpr std::int64_t MaxFrames = static_cast<std::int64_t>(MaxDataBytes / BytesPerFrame);

// A synthesizer without an audio output: the renderer asks it for frames. Deleted in the reverse
// order of making.
struct Engine {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() {
        if (Synth != nullptr)
            delete_fluid_synth(Synth);
        if (Settings != nullptr)
            delete_fluid_settings(Settings);
    }
};

// The synthesizer's settings are the live output's but for the sample rate, the gain (see
// RenderGain), and two that only matter there: its API is called from this thread alone, and
// nothing needs its sound font kept in memory against swapping.
std::unique_ptr<Engine> MakeEngine(int sampleRate, const std::string& wavPath) {
    TakeFluidError();
    auto engine = std::make_unique<Engine>();
    engine->Settings = new_fluid_settings();
    if (engine->Settings == nullptr)
        throw FileError(wavPath, WithFluidError("cannot make the synthesizer's settings"));
    double lowest = 0, highest = 0;
    fluid_settings_getnum_range(engine->Settings, "synth.sample-rate", &lowest, &highest);
    if (sampleRate < lowest || sampleRate > highest ||
        fluid_settings_setnum(engine->Settings, "synth.sample-rate", sampleRate) != FLUID_OK)
        throw FileError(wavPath, "a sample rate of " + std::to_string(sampleRate) + " Hz is outside " +
                                     std::to_string(std::lround(lowest)) + " to " +
                                     std::to_string(std::lround(highest)) + " Hz");
    fluid_settings_setnum(engine->Settings, GainSetting, RenderGain);
    fluid_settings_setint(engine->Settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(engine->Settings, "synth.lock-memory", 0);
    engine->Synth = new_fluid_synth(engine->Settings);
    if (engine->Synth == nullptr)
        throw FileError(wavPath, WithFluidError("cannot make the synthesizer"));
    return engine;
}

// Loads the first of the sound fonts that loads (ChooseSoundFont), or FileError with why none does.
SoundFontChoice LoadSoundFont(Engine& engine, const RenderOptions& options, const std::string& wavPath) {
    SoundFontChoice choice = ChooseSoundFont(options.SoundFonts, engine.Synth);
    if (choice.Font.empty())
        throw FileError(wavPath, choice.Failure);
    return choice;
}

std::int64_t FrameAt(std::int64_t ms, int sampleRate) {
    return ms * sampleRate / MsPerSecond;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string TooLongReason(const std::string& what, int sampleRate) {
    return what + ", longer than a WAV file holds at " + std::to_string(sampleRate) + " Hz (" +
           std::to_string(MaxFrames / sampleRate) + " seconds)";
}

// The frames of the tail, or FileError for a tail that is no length or longer than a file holds.
std::int64_t TailFrames(double seconds, int sampleRate, const std::string& wavPath) {
    if (!(seconds >= 0) || std::isinf(seconds))
        throw FileError(wavPath, "a tail of " + SecondsText(seconds) + " seconds is no length to render");
    if (seconds * sampleRate > static_cast<double>(MaxFrames))
        throw FileError(wavPath, TooLongReason("a tail of " + SecondsText(seconds) + " seconds", sampleRate));
    return std::llround(seconds * sampleRate);
}

// The frames of the whole file: up to the end of the messages, then the tail.
std::int64_t TotalFrames(std::int64_t endMs, const RenderOptions& options, const std::string& wavPath) {
    const std::int64_t tail = TailFrames(options.TailSeconds, options.SampleRate, wavPath);
    const std::int64_t maxMs = (MaxFrames - tail) * MsPerSecond / options.SampleRate;
    if (endMs > maxMs)
        throw FileError(
            wavPath, TooLongReason("the stream plays for " + std::to_string(endMs / MsPerSecond) + " seconds",
                                   options.SampleRate));
    return FrameAt(endMs, options.SampleRate) + tail;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const char (&text)[5]) {
    out.insert(out.end(), text, text + 4);
}

// The 44-byte header of a PCM WAV file of 16-bit stereo frames.
std::vector<std::uint8_t> WavHeader(int sampleRate, std::int64_t frames) {
    const auto dataBytes = static_cast<std::uint32_t>(frames * BytesPerFrame);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::vector<std::uint8_t> header;
    header.reserve(WavHeaderBytes);
    PutText(header, "RIFF");
    PutLittleEndian(header, WavHeaderBytes - RiffHeaderBytes + dataBytes, 4);
    PutText(header, "WAVE");
    PutText(header, "fmt ");
    PutLittleEndian(header, FormatChunkBytes, 4);
    PutLittleEndian(header, PcmFormat, 2);
    PutLittleEndian(header, Channels, 2);
    PutLittleEndian(header, rate, 4);
    PutLittleEndian(header, rate * BytesPerFrame, 4);
    PutLittleEndian(header, BytesPerFrame, 2);
    PutLittleEndian(header, BitsPerSample, 2);
    PutText(header, "data");
    PutLittleEndian(header, dataBytes, 4);
    return header;
}

// Asks the synthesizer for frames up to a given one, scales them by a factor and rounds them to
// 16 bits, and writes them into the WAV file as they come, a buffer at a time: a render of hours
// never holds its file in memory. Without a file it only measures their peak.
class FrameWriter {
public:
    FrameWriter(fluid_synth_t* synth, int sampleRate, std::int64_t totalFrames, double factor,
                AtomicFileWriter* wav, const std::string& wavPath, const std::atomic<int>* stop)
        : m_synth(synth), m_scale(factor * FloatScale), m_wav(wav), m_wavPath(wavPath), m_stop(stop),
          m_block(static_cast<std::size_t>(BlockFrames * Channels)) {
        if (m_wav != nullptr) {
            m_buffer = WavHeader(sampleRate, totalFrames);
            m_buffer.reserve(BufferBytes);
        }
    }

    void RenderTo(std::int64_t frame) {
        while (m_frames < frame) {
            if (m_stop != nullptr && m_stop->load() != 0)
                throw RenderStopped();
            const int count = static_cast<int>(std::min<std::int64_t>(frame - m_frames, BlockFrames));
            if (fluid_synth_write_float(m_synth, count, m_block.data(), 0, Channels, m_block.data(), 1,
                                        Channels) != FLUID_OK)
                throw FileError(m_wavPath, WithFluidError("the synthesizer stopped rendering"));
            for (std::size_t i = 0; i < static_cast<std::size_t>(count * Channels); ++i)
                Put(std::round(m_block[i] * m_scale));
            if (m_buffer.size() >= BufferBytes)
                Flush();
            m_frames += count;
        }
    }

    void Flush() {
        if (m_wav != nullptr)
            m_wav->Write(m_buffer);
        m_buffer.clear();
    }

    // The highest sample so far, in 16-bit units, and whether one was cut off at full scale.
    double Peak() const { return m_peak; }
    bool Clipped() const { return m_clipped; }

private:
    void Put(double rounded) {
        const double sample = std::clamp(rounded, LowestSample, HighestSample);
        m_clipped = m_clipped || sample != rounded;
        // A measure counts what a file would cut off too.
        m_peak = std::max(m_peak, std::abs(m_wav != nullptr ? sample : rounded));
        if (m_wav != nullptr)
            PutLittleEndian(m_buffer, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)),
                            BytesPerSample);
    }

    fluid_synth_t* m_synth;
    double m_scale;
    AtomicFileWriter* m_wav;
    const std::string& m_wavPath;
    const std::atomic<int>* m_stop;
    std::vector<std::uint8_t> m_buffer;
    std::vector<float> m_block;
    std::int64_t m_frames = 0;
    double m_peak = 0;
    bool m_clipped = false;
};

// A synthesizer ready to render into a file of that path: every check that needs no file made
// first, so that a render that cannot be done fails before anything is written.
struct Prepared {
    std::unique_ptr<Engine> Synth;
    std::int64_t TotalFrames = 0;
    SoundFontChoice SoundFont;
};

Prepared Prepare(std::int64_t endMs, const RenderOptions& options, const std::string& wavPath) {
    InstallFluidLog();
    QuietAudioLibraries();
    Prepared prepared;
    prepared.Synth = MakeEngine(options.SampleRate, wavPath);
    prepared.TotalFrames = TotalFrames(endMs, options, wavPath);
    prepared.SoundFont = LoadSoundFont(*prepared.Synth, options, wavPath);
    return prepared;
}

double LevelOfDb(double db) {
    return SynthGain / RenderGain * std::pow(10.0, db / DbPerDecade);
}

// Renders the messages into wav, or with none only measures them.
RenderedWav Render(Prepared& prepared, TimedMessageSource& messages, std::int64_t endMs,
                   const RenderOptions& options, AtomicFileWriter* wav, const std::string& wavPath) {
    FrameWriter writer(prepared.Synth->Synth, options.SampleRate, prepared.TotalFrames,
                       LevelOfDb(options.GainDb), wav, wavPath, options.Stop);
    for (TimedMessage message; messages.Next(message);) {
        // Past the end it would be heard nowhere, and the frames before it would not fit the file.
        if (message.TimeMs > endMs)
            continue;
        writer.RenderTo(FrameAt(message.TimeMs, options.SampleRate));
        SendToSynth(prepared.Synth->Synth, message.Status, message.Data1, message.Data2);
    }
    writer.RenderTo(prepared.TotalFrames);
    writer.Flush();
    RenderedWav rendered;
    rendered.Seconds = static_cast<double>(prepared.TotalFrames) / options.SampleRate;
    rendered.PeakDbfs = writer.Peak() > 0 ? DbPerDecade * std::log10(writer.Peak() / FullScale)
                                          : -std::numeric_limits<double>::infinity();
    rendered.Clipped = writer.Clipped();
    rendered.SoundFont = prepared.SoundFont;
    return rendered;
}

} // namespace

RenderStopped::RenderStopped() : std::runtime_error("the render was stopped") {}

RenderedWav RenderMessagesToWav(TimedMessageSource& messages, std::int64_t endMs,
                                const RenderOptions& options, AtomicFileWriter& wav) {
    Prepared prepared = Prepare(endMs, options, wav.Path());
    return Render(prepared, messages, endMs, options, &wav, wav.Path());
}

RenderedWav RenderMessagesToWav(const std::vector<TimedMessage>& messages, std::int64_t endMs,
                                const RenderOptions& options, const std::string& wavPath) {
    Prepared prepared = Prepare(endMs, options, wavPath);
    AtomicFileWriter wav(wavPath);
    TimedMessageList source(messages);
    const RenderedWav rendered = Render(prepared, source, endMs, options, &wav, wavPath);
    wav.Commit();
    return rendered;
}

double NormalizingGainDb(TimedMessageSource& messages, std::int64_t endMs, const RenderOptions& options,
                         const std::string& wavPath) {
    RenderOptions level = options;
    level.GainDb = 0;
    Prepared prepared = Prepare(endMs, level, wavPath);
    const RenderedWav measured = Render(prepared, messages, endMs, level, nullptr, wavPath);
    return std::isinf(measured.PeakDbfs) ? 0 : NormalizedPeakDbfs - measured.PeakDbfs;
}

} // namespace vorelin
