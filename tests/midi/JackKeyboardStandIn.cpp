// jack-keyboard-stand-in: the keyboard stand-in of the transfer tests (KeyboardStandIn) as a JACK
// MIDI client, vorelin-stand-in, with an input port "midi in" that the computer sends to and an
// output port "midi out" where the keyboard's answers come out: a keyboard for vorelin-cli keyboard,
// send and receive to talk to through a JACK server. JACK's process thread only moves events
// through the client's rings (JackMidiClient); this program's loop takes them, whole System
// Exclusive messages, hands them to the stand-in, and queues its answers. Runs until SIGINT or
// SIGTERM; says "vorelin-stand-in: ready" on its standard output once it answers.
//
//   --model NAME       the model name it answers (at most 14 characters)
//   --load DIR         user rhythms to hold from the start: DIR/294.ac7 ... DIR/343.ac7, those there
//   --store DIR        each user rhythm as the stand-in holds it, written to DIR/N.ac7 (whole, in
//                      one step) whenever an upload's end (ESS) stores it
//   --journal FILE     one line for every message of a session the computer sends, as it comes:
//                      "SBS upload", "SBS download", "HBS N PACKET BYTES" (the rhythm, the
//                      packet's number in the session from 1, its file bytes), "ESS N", "HBR N",
//                      "EBS", where N is the user rhythm
//   --silent-after N   answers the first N packets of uploads (counted over the whole run), then
//                      none, as a keyboard that stops answering in the middle of a session
#include "midi/JackMidiClient.h"
#include "platform/FileIo.h"
#include "platform/SteadyClock.h"
#include "tests/support/KeyboardStandIn.h"
#include "transfer/SysExFramer.h"
#include "transfer/UserRhythms.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorelin;
using vorelin::testing::KeyboardStandIn;
using vorelin::testing::StandInFault;
using vorelin::testing::SysExBytes;

constexpr const char* ClientName = "vorelin-stand-in";
constexpr const char* InputName = "midi in";
constexpr const char* OutputName = "midi out";
constexpr std::size_t ModelNameSize = 14;
// How long the loop sleeps when nothing came: an answer leaves at most this much later than it
// could, against a JACK period of several milliseconds.
constexpr auto Poll = std::chrono::milliseconds(1);
constexpr int UsageStatus = 2;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void Stop(int signal) {
    stopSignal = signal;
}

struct Options {
    std::string Model;
    std::string Load;
    std::string Store;
    std::string Journal;
    std::optional<int> SilentAfter;
};

// A count of packets, digits only.
std::optional<int> Count(const std::string& text) {
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < 0)
        return std::nullopt;
    return count;
}

// Each option with its value; nothing for anything else.
std::optional<Options> ParseOptions(int argc, char** argv) {
    if (argc % 2 == 0)
        return std::nullopt;
    Options options;
    for (int at = 1; at + 1 < argc; at += 2) {
        const std::string name = argv[at];
        const std::string value = argv[at + 1];
        if (name == "--model" && value.size() <= ModelNameSize)
            options.Model = value;
        else if (name == "--load")
            options.Load = value;
        else if (name == "--store")
            options.Store = value;
        else if (name == "--journal")
            options.Journal = value;
        else if (name == "--silent-after" && Count(value))
            options.SilentAfter = Count(value);
        else
            return std::nullopt;
    }
    return options;
}

std::string RhythmPath(const std::string& folder, int rhythm) {
    return folder + "/" + std::to_string(rhythm) + ".ac7";
}

// The user rhythms found in folder, by number.
void LoadRhythms(const std::string& folder, KeyboardStandIn& standIn) {
    for (int rhythm = FirstUserRhythm; rhythm <= LastUserRhythm; ++rhythm) {
        const std::string path = RhythmPath(folder, rhythm);
        if (std::filesystem::exists(path))
            standIn.Slots[rhythm] = ReadWholeFile(path);
    }
}

// The computer's side of the stand-in: what it answers goes out of the output port.
class JackAnswers : public SysExPort {
public:
    explicit JackAnswers(JackMidiClient& client) : m_client(client) {}
    bool SendSysEx(std::span<const std::uint8_t> message) override {
        if (m_client.Send(message.data(), message.size()))
            return true;
        std::fprintf(stderr, "jack-keyboard-stand-in: an answer could not be queued\n");
        return false;
    }

private:
    JackMidiClient& m_client;
};

// The journal's line for a message of the computer's, or nothing for one that is not written down
// (ACK, ERR, IPR) or not understood. Counts the packets of the session.
class Journal {
public:
    explicit Journal(const std::string& path) {
        if (!path.empty())
            m_out.open(path, std::ios::trunc);
    }
    bool Open() const { return m_out.is_open(); }

    void Note(const ParsedMessage& parsed) {
        if (!m_out.is_open() || !parsed.Ok())
            return;
        const TransferMessage& m = parsed.Message;
        const int rhythm = FirstUserRhythm + m.Address.Set;
        switch (m.Act) {
        case Action::Sbs:
            m_packets = 0;
            m_out << "SBS "
                  << (m.Code == static_cast<std::uint8_t>(BulkKind::Upload) ? "upload" : "download");
            break;
        case Action::Hbs:
            m_out << "HBS " << rhythm << ' ' << ++m_packets << ' ' << m.Data.size();
            break;
        case Action::Ess:
        case Action::Hbr:
            m_out << ActionName(m.Act) << ' ' << rhythm;
            break;
        case Action::Ebs:
            m_out << "EBS";
            break;
        default:
            return;
        }
        m_out << std::endl; // read by the script while the session runs
    }

private:
    std::ofstream m_out;
    int m_packets = 0;
};

// Writes each user rhythm that differs from what was last written.
void StoreRhythms(const std::string& folder, const KeyboardStandIn& standIn,
                  std::map<int, SysExBytes>& written) {
    for (const auto& [rhythm, bytes] : standIn.Slots) {
        const auto before = written.find(rhythm);
        if (before != written.end() && before->second == bytes)
            continue;
        WriteFileAtomically(RhythmPath(folder, rhythm), bytes);
        written[rhythm] = bytes;
    }
}

// Until a signal: every message that came goes to the stand-in, whose answers go straight out.
void Serve(JackMidiClient& client, KeyboardStandIn& standIn, Journal& journal, const Options& options) {
    SysExFramer framer;
    std::map<int, SysExBytes> written = standIn.Slots; // what is loaded is not written again
    std::vector<std::uint8_t> bytes;
    std::vector<SysExBytes> messages;
    while (stopSignal == 0) {
        bytes.clear();
        client.Receive(bytes);
        if (bytes.empty()) {
            std::this_thread::sleep_for(Poll);
            continue;
        }
        messages.clear();
        framer.Feed(bytes, messages);
        for (const SysExBytes& message : messages) {
            const ParsedMessage parsed = ParseTransferMessage(message);
            journal.Note(parsed);
            standIn.SendSysEx(message);
            // Only the end of a set stores one.
            if (!options.Store.empty() && parsed.Ok() && parsed.Message.Act == Action::Ess)
                StoreRhythms(options.Store, standIn, written);
        }
        // What it heard and said is kept for the unit tests; here it would only grow.
        standIn.HeardMessages.clear();
        standIn.Answers.clear();
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: jack-keyboard-stand-in [--model NAME] [--load DIR] [--store DIR] "
                             "[--journal FILE] [--silent-after PACKETS]\n");
        return UsageStatus;
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    Journal journal(options->Journal);
    if (!options->Journal.empty() && !journal.Open()) {
        std::perror(options->Journal.c_str());
        return EXIT_FAILURE;
    }
    std::string error;
    std::unique_ptr<JackMidiClient> client = JackMidiClient::Open(ClientName, error);
    if (client == nullptr || !client->AddInput(InputName, error) || !client->AddOutput(OutputName, error) ||
        !client->Activate(error)) {
        std::fprintf(stderr, "jack-keyboard-stand-in: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    SteadyClock clock;
    JackAnswers answers(*client);
    KeyboardStandIn standIn(answers, clock);
    if (!options->Model.empty())
        standIn.ModelName = options->Model;
    if (options->SilentAfter)
        standIn.Inject(StandInFault::NoAnswer, Action::Hbs, *options->SilentAfter,
                       std::numeric_limits<int>::max() - *options->SilentAfter);
    try {
        if (!options->Load.empty())
            LoadRhythms(options->Load, standIn);
        // What the script waits for: from here on the computer can connect and be answered.
        std::printf("%s: ready\n", ClientName);
        std::fflush(stdout);
        Serve(*client, standIn, journal, *options);
    } catch (const FileError& failure) {
        std::fprintf(stderr, "jack-keyboard-stand-in: %s\n", failure.what());
        return EXIT_FAILURE;
    }
    client->Close();
    return EXIT_SUCCESS;
}
