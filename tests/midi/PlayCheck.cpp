// What scripts/ci/midi-tests.sh checks of vorelin-cli play through a JACK server, from what
// vorelin-cli audition --json says the play is and what jack-midi-record received:
//   play-check count AUDITION.json
//       prints how many messages one pass sends, the reset after it included
//   play-check schedule AUDITION.json RECORD RATE TOLERANCE_MS
//       one pass: every message arrived, in order and byte for byte, then the reset; each within
//       TOLERANCE_MS of the player's schedule (the sum of its rounded waits, counted from the first
//       message), the reset after the closing pause of 500 ms; prints the lateness figures
//   play-check interrupted AUDITION.json RECORD RATE TOLERANCE_MS
//       a play with Repeat that a signal stopped: the passes so far, the last one cut short after
//       any message, then the reset after the closing pause of 500 ms, and nothing after it
// RECORD is what jack-midi-record or jack_midi_dump -a wrote, one event a line ("TIME: 90 3c 64",
// jack_midi_dump adds a description), and RATE is how many units of TIME make a second.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned>;

constexpr unsigned DataMask = 0x7F;
constexpr unsigned ControlChange = 0xB0;
constexpr unsigned Channels = 16;
constexpr unsigned ResetControllers[] = {123, 120, 121}; // all notes off, all sound off, reset controllers
constexpr double ClosingPauseMs = 500;
constexpr double MsPerSecond = 1000;

struct Expected {
    Bytes Message;
    double AtMs = 0; // the player's schedule, from the start of the pass
};

struct Received {
    Bytes Message;
    long long Frame = 0;
};

struct Play {
    std::vector<Expected> Pass; // the messages of one pass, rests left out
    double PassMs = 0;          // the length of one pass, its last rests included
};

int Fail(const std::string& why) {
    std::fprintf(stderr, "play-check: %s\n", why.c_str());
    return 1;
}

std::string Text(const Bytes& message) {
    std::string text;
    char hex[4];
    for (const unsigned byte : message) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}

// The bytes RtMidi sends for a record: a program change has one data byte.
Bytes Message(unsigned status, unsigned data1, unsigned data2) {
    const unsigned kind = status & 0xF0;
    if (kind == 0xC0 || kind == 0xD0)
        return {status, data1 & DataMask};
    return {status, data1 & DataMask, data2 & DataMask};
}

bool IsRest(unsigned data1) {
    return data1 == 0xFF || data1 == 0xFC;
}

bool ReadPlay(const char* path, Play& play) {
    std::ifstream file(path);
    const nlohmann::json audition = nlohmann::json::parse(file, nullptr, false);
    if (audition.is_discarded() || !audition.contains("records") || !audition.contains("waits_ms"))
        return false;
    const auto& records = audition["records"];
    const auto& waits = audition["waits_ms"];
    double at = 0;
    for (std::size_t i = 0; i < records.size() && i < waits.size(); ++i) {
        at += waits[i].get<double>();
        const auto& record = records[i];
        if (!IsRest(record[2].get<unsigned>()))
            play.Pass.push_back({Message(record[1], record[2], record[3]), at});
    }
    play.PassMs = at;
    return !play.Pass.empty();
}

std::vector<Bytes> Reset() {
    std::vector<Bytes> reset;
    for (unsigned channel = 0; channel < Channels; ++channel)
        for (const unsigned controller : ResetControllers)
            reset.push_back({ControlChange | channel, controller, 0});
    return reset;
}

std::vector<Received> ReadDump(const char* path) {
    std::ifstream file(path);
    const std::regex line(R"(^\s*(\d+):((\s[0-9a-f]{2})+)(\s.*)?$)");
    std::vector<Received> received;
    for (std::string text; std::getline(file, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line))
            continue;
        Received message;
        message.Frame = std::stoll(match[1]);
        std::istringstream bytes(match[2]);
        for (unsigned byte; bytes >> std::hex >> byte;)
            message.Message.push_back(byte);
        // jack_midi_dump's description follows the bytes; a program change has two.
        const Bytes& b = message.Message;
        if (!b.empty())
            message.Message.resize(std::min(b.size(), Message(b[0], 0, 0).size()));
        received.push_back(message);
    }
    return received;
}

int Count(const Play& play) {
    std::printf("%zu\n", play.Pass.size() + Reset().size());
    return 0;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

int Schedule(const Play& play, const std::vector<Received>& received, double rate, double tolerance) {
    std::vector<Expected> expected = play.Pass;
    for (const Bytes& message : Reset())
        expected.push_back({message, play.PassMs + ClosingPauseMs});
    if (received.size() != expected.size())
        return Fail(std::to_string(received.size()) + " messages arrived, " +
                    std::to_string(expected.size()) + " were sent");
    std::vector<double> lateness;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (received[i].Message != expected[i].Message)
            return Fail("message " + std::to_string(i) + " is " + Text(received[i].Message) + ", expected " +
                        Text(expected[i].Message));
        const double atMs = static_cast<double>(received[i].Frame - received[0].Frame) * MsPerSecond / rate;
        lateness.push_back(atMs - (expected[i].AtMs - expected[0].AtMs));
        if (std::abs(lateness.back()) > tolerance)
            return Fail("message " + std::to_string(i) + " (" + Text(expected[i].Message) + ") arrived " +
                        std::to_string(lateness.back()) + " ms off the schedule, more than " +
                        std::to_string(tolerance));
    }
    std::printf(
        "%zu messages in order, each within %.0f ms of the schedule; lateness p50 %.1f ms, p99 %.1f ms, "
        "max %.1f ms, min %.1f ms\n",
        expected.size(), tolerance, Percentile(lateness, 0.5), Percentile(lateness, 0.99),
        *std::max_element(lateness.begin(), lateness.end()),
        *std::min_element(lateness.begin(), lateness.end()));
    return 0;
}

int Interrupted(const Play& play, const std::vector<Received>& received, double rate, double tolerance) {
    const std::vector<Bytes> reset = Reset();
    if (received.size() <= reset.size())
        return Fail("only " + std::to_string(received.size()) + " messages arrived");
    const std::size_t played = received.size() - reset.size();
    for (std::size_t i = 0; i < played; ++i) {
        const Bytes& wanted = play.Pass[i % play.Pass.size()].Message;
        if (received[i].Message != wanted)
            return Fail("message " + std::to_string(i) + " is " + Text(received[i].Message) + ", expected " +
                        Text(wanted));
    }
    for (std::size_t k = 0; k < reset.size(); ++k)
        if (received[played + k].Message != reset[k])
            return Fail("reset message " + std::to_string(k) + " is " + Text(received[played + k].Message) +
                        ", expected " + Text(reset[k]));
    const double pauseMs =
        static_cast<double>(received[played].Frame - received[played - 1].Frame) * MsPerSecond / rate;
    if (std::abs(pauseMs - ClosingPauseMs) > tolerance)
        return Fail("the reset came " + std::to_string(pauseMs) + " ms after the last message, not " +
                    std::to_string(ClosingPauseMs));
    std::printf(
        "%zu messages in order (%zu whole passes, then %zu of the next), then after %.0f ms the reset "
        "and nothing after it\n",
        played, played / play.Pass.size(), played % play.Pass.size(), pauseMs);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: play-check count AUDITION.json | schedule AUDITION.json RECORD RATE TOLERANCE_MS"
                 " | interrupted AUDITION.json RECORD RATE TOLERANCE_MS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
        return Usage();
    Play play;
    if (!ReadPlay(args[1].c_str(), play))
        return Fail(args[1] + " holds no audition with messages");
    if (args[0] == "count" && args.size() == 2)
        return Count(play);
    if (args[0] == "schedule" && args.size() == 5)
        return Schedule(play, ReadDump(args[2].c_str()), std::atof(args[3].c_str()),
                        std::atof(args[4].c_str()));
    if (args[0] == "interrupted" && args.size() == 5)
        return Interrupted(play, ReadDump(args[2].c_str()), std::atof(args[3].c_str()),
                           std::atof(args[4].c_str()));
    return Usage();
}
