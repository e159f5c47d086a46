// The upload, download and identify sessions against the keyboard stand-in on a hand-moved clock:
// clean runs, each fault the keyboard can show (no answer, ERR, RJC, a damaged packet), a cancel,
// a port that takes nothing; and that every session that began a bulk session ends it.
#include "tests/core/Ac7TestFiles.h"
#include "tests/support/TransferBench.h"
#include "transfer/DownloadSession.h"
#include "transfer/IdentifySession.h"
#include "transfer/UploadSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Ac7FixtureFile;
using testing::StandInFault;
using testing::TransferBench;

// The user rhythm slot these tests work on. Numbers near the ends of the range appear further
// down: 343 is accepted, while 293 and 344 are refused before anything is sent.
constexpr int Rhythm = 300;
// Time passes on the bench's clock, so a case that runs out of patience costs no real four
// seconds. Expected times below are exact because nothing but the session's own waits moves that
// clock.
constexpr std::int64_t AnswerWait = 4000; // the wait before giving up, from the protocol's description
constexpr std::int64_t EndPause = 300;    // after ESS and after EBS

// std::count returns a signed difference. The cast lets callers compare the result with packet
// counts, which are std::size_t, without mixing signed and unsigned values.
std::size_t Count(const std::vector<Action>& actions, Action act) {
    return static_cast<std::size_t>(std::count(actions.begin(), actions.end(), act));
}

// The last n actions in the order they were heard. The smaller of n and the size is stepped back
// from the end, so asking for 3 of a list of 2 gives both instead of reaching before the start.
std::vector<Action> Tail(const std::vector<Action>& actions, std::size_t n) {
    return {actions.end() - static_cast<std::ptrdiff_t>(std::min(n, actions.size())), actions.end()};
}

// Expects the computer's last messages to be ESS then EBS for the rhythm, 300 ms apart, the
// session done 300 ms after EBS, and the keyboard out of the bulk session.
void ExpectUploadEnded(const TransferBench& bench, const TransferSession& session) {
    const auto& heard = bench.Keyboard.HeardMessages;
    // Has to come before the index below: size() is unsigned, so with fewer than two messages
    // size() - 2 would wrap to a huge index. A failed ASSERT leaves this helper, not the test that
    // called it.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2].Message, SetMessage(Action::Ess, UserRhythmAddress(Rhythm)));
    EXPECT_EQ(heard.back().Message, SetMessage(Action::Ebs, UserRhythmAddress(Rhythm)));
    EXPECT_EQ(heard.back().AtMs - heard[heard.size() - 2].AtMs, EndPause);
    // Run stops when the session is done, so the clock shows the whole length of the ending. A
    // session that failed at 4000 sends ESS at 4000 and EBS at 4300, and must be done at 4600,
    // neither earlier nor later.
    EXPECT_EQ(bench.Clock.Now, heard.back().AtMs + EndPause);
    EXPECT_TRUE(session.Done());
    EXPECT_FALSE(bench.Keyboard.InSession());
}

// GoogleTest builds a new fixture object for each test, so the clock starts at 0 and the
// keyboard's slots and injected faults start empty. Members are initialised in the order they are
// declared, and packets is computed from file, so file has to stay above it.
class TransferSessionTest : public ::testing::Test {
protected:
    const Bytes file = Ac7FixtureFile(Ac7Generation::Twelve);
    // Length divided by 128, rounded up: 128 bytes make (128 + 127) / 128 = 1 packet and 129 bytes
    // make 256 / 128 = 2. A file whose length is a multiple of 128 gets no empty packet at its
    // end.
    const std::size_t packets = (file.size() + 127) / 128;
    TransferBench bench;
};

TEST_F(TransferSessionTest, CleanUploadStoresTheFileByteForByte) {
    // The fault and cancel tests below speak of packet 3, so the built file has to fill at least
    // three packets.
    ASSERT_GT(packets, 2u);
    UploadSession upload(file, Rhythm);
    bench.Run(upload);
    EXPECT_EQ(upload.Result(), SessionResult::Succeeded) << upload.Failure();
    EXPECT_EQ(bench.Keyboard.Slots[Rhythm], file);
    const std::vector<Action> heard = bench.HeardActions();
    // One HBS for each packet, plus SBS in front and ESS and EBS behind. A resend or a stray
    // message would make the count larger, so this also shows that a clean run repeats nothing.
    ASSERT_EQ(heard.size(), packets + 3);
    EXPECT_EQ(heard.front(), Action::Sbs);
    EXPECT_EQ(bench.Keyboard.HeardMessages.front().Message, SbsMessage(BulkKind::Upload));
    EXPECT_EQ(Count(heard, Action::Hbs), packets);
    ExpectUploadEnded(bench, upload);
    // What the session counts as taken must agree with what the keyboard stored, in packets and in
    // bytes. The last packet is usually shorter than 128, so bytes cannot be had by multiplying.
    EXPECT_EQ(upload.PacketsTaken(), packets);
    EXPECT_EQ(upload.BytesTaken(), file.size());
    EXPECT_EQ(bench.MessagesSent, packets + 3);
    // SBS 8 bytes, ESS and EBS 11 each, a full packet 165 and the last one 18 + its packed bytes.
    const std::size_t last = file.size() - (packets - 1) * 128;
    // Eight-bit data is packed into seven-bit bytes, so n bytes need (n * 8 + 6) / 7, rounded up.
    // For 128 that is 1030 / 7 = 147, and with the 18 bytes around it 165, the figure used for
    // full packets. The 22 is ESS and EBS together.
    EXPECT_EQ(bench.BytesSent, 8 + 22 + (packets - 1) * 165 + 18 + (last * 8 + 6) / 7);
}

TEST_F(TransferSessionTest, DownloadGivesBackWhatTheSlotHolds) {
    // The slot is filled directly, not by an upload, so a failure here points at the download
    // alone.
    bench.Keyboard.Slots[Rhythm] = file;
    DownloadSession download(Rhythm);
    bench.Run(download);
    EXPECT_EQ(download.Result(), SessionResult::Succeeded) << download.Failure();
    EXPECT_EQ(download.Received(), file);
    const std::vector<Action> heard = bench.HeardActions();
    const std::vector<Action> start = {Action::Sbs, Action::Hbr};
    // A download opens the bulk session with SBS and then asks for the rhythm with HBR. From there
    // on the keyboard sends the packets and the computer's part is to acknowledge them.
    EXPECT_EQ(std::vector<Action>(heard.begin(), heard.begin() + 2), start);
    EXPECT_EQ(bench.Keyboard.HeardMessages.front().Message, SbsMessage(BulkKind::Download));
    EXPECT_EQ(Count(heard, Action::Ack), packets);
    EXPECT_EQ(heard.back(), Action::Ebs);
    // The three messages besides the ACKs are SBS, HBR and EBS. A download closes with EBS alone,
    // without the ESS that an upload sends first, so there is a single pause of 300 ms at the end.
    EXPECT_EQ(heard.size(), packets + 3);
    EXPECT_EQ(bench.Clock.Now, bench.Keyboard.HeardMessages.back().AtMs + EndPause);
    EXPECT_FALSE(bench.Keyboard.InSession());
}

TEST_F(TransferSessionTest, UploadThenDownloadOfTheSameSlotGivesTheSameBytes) {
    // 343 is the highest number the sessions accept, and it differs from the slot the other tests
    // use.
    UploadSession upload(file, 343);
    bench.Run(upload);
    ASSERT_EQ(upload.Result(), SessionResult::Succeeded) << upload.Failure();
    DownloadSession download(343);
    bench.Run(download);
    ASSERT_EQ(download.Result(), SessionResult::Succeeded) << download.Failure();
    EXPECT_EQ(download.Received(), file);
    // An upload that ignored its rhythm number could still read back the same bytes if the
    // download ignored it too. The untouched slot 300 helps rule that out; count() looks without
    // creating an entry.
    EXPECT_EQ(bench.Keyboard.Slots.count(300), 0u);
}

TEST_F(TransferSessionTest, IdentifyGivesTheModelNameAndFirmware) {
    IdentifySession identify;
    bench.Run(identify);
    EXPECT_EQ(identify.Result(), SessionResult::Succeeded) << identify.Failure();
    EXPECT_EQ(identify.Identity().ModelName, "STAND-IN KBD");
    EXPECT_EQ(identify.Identity().Firmware, "0108");
    // The raw answer keeps its four digits, and FirmwareVersion makes the readable form: "0108"
    // becomes "1.08", without the leading zero.
    EXPECT_EQ(identify.Identity().FirmwareVersion(), "1.08");
    // Two requests, the model name first and then the firmware. Identifying opens no bulk session,
    // so no SBS comes before them and no ESS or EBS after, and there is no closing pause either.
    EXPECT_EQ(bench.HeardActions(), (std::vector<Action>{Action::Ipr, Action::Ipr}));
    EXPECT_EQ(bench.Clock.Now, 0); // nothing to wait for after the answers
}

TEST_F(TransferSessionTest, IdentifyWithoutAnAnswerIsNoKeyboardOfThese) {
    // Without a position the fault falls on the first IPR, the request for the model name. The
    // keyboard still records a message that it leaves unanswered, which is why the list of heard
    // actions below holds one.
    bench.Keyboard.Inject(StandInFault::NoAnswer, Action::Ipr);
    IdentifySession identify;
    bench.Run(identify);
    EXPECT_EQ(identify.Result(), SessionResult::Failed);
    EXPECT_NE(identify.Failure().find("request for the model name"), std::string::npos) << identify.Failure();
    EXPECT_NE(identify.Failure().find("does not take rhythms this way"), std::string::npos)
        << identify.Failure();
    // The session gives up after one wait and does not go on to ask for the firmware. A second
    // request would show both here, as 8000, and in the heard actions.
    EXPECT_EQ(bench.Clock.Now, AnswerWait);
    EXPECT_EQ(bench.HeardActions(), std::vector<Action>{Action::Ipr});
}

TEST_F(TransferSessionTest, IdentifyShowsAKeyboardThatKeepsItsFirmwareToItself) {
    // Each pair is a fault and the time at which the session should be done. Silence costs the
    // full wait of 4000 ms, while a reject is an answer and ends the session at once, at 0.
    const std::pair<StandInFault, std::int64_t> faults[] = {{StandInFault::NoAnswer, AnswerWait},
                                                            {StandInFault::Reject, 0}};
    for (const auto& [fault, endsAt] : faults) {
        // A bench for each case, so the clock begins at 0 again and a fault left from the case
        // before cannot reach this one.
        TransferBench own;
        // Positions count from 0, so 1 is the second IPR, the one for the firmware. The model name
        // has arrived by then, and that is enough for the session to succeed with the firmware
        // left empty.
        own.Keyboard.Inject(fault, Action::Ipr, 1);
        IdentifySession identify;
        own.Run(identify);
        EXPECT_EQ(identify.Result(), SessionResult::Succeeded) << identify.Failure();
        EXPECT_EQ(identify.Identity().ModelName, "STAND-IN KBD");
        EXPECT_EQ(identify.Identity().Firmware, "");
        EXPECT_EQ(own.Clock.Now, endsAt);
    }
}

// Each fault of the keyboard during an upload, and what comes of it.
TEST_F(TransferSessionTest, UploadFaultsEndTheSessionOrAreGotOver) {
    struct Case {
        const char* Name;
        StandInFault Fault;
        Action On;
        // Counted from 0 among the messages of the kind in On: with HBS, 1 is the packet that the
        // texts call packet 2.
        int At;
        // How many messages in a row get the fault, resends included. Two ERRs are got over and a
        // third ends the session, so a packet has three tries in all.
        int Times;
        SessionResult Result;
        std::size_t PacketsSent; // HBS messages the keyboard heard, resends counted
        std::int64_t FailedAtMs; // when the last ESS went out
        const char* Says;        // a part of the failure's text
    };
    const std::size_t all = packets;
    // PacketsSent follows from the tries. One ERR to packet 2 costs one resend, so all + 1; three
    // ERRs give packet 1 once and packet 2 three times, so 4, and nothing after it. An ERR to SBS
    // repeats SBS, which is not an HBS, so the count stays at all.
    const Case cases[] = {
        {"no answer to SBS", StandInFault::NoAnswer, Action::Sbs, 0, 1, SessionResult::Failed, 0, AnswerWait,
         "No answer came from the keyboard in 4000 ms"},
        {"no answer to packet 2", StandInFault::NoAnswer, Action::Hbs, 1, 1, SessionResult::Failed, 2,
         AnswerWait, "packet 2 of"},
        {"ERR once", StandInFault::Err, Action::Hbs, 1, 1, SessionResult::Succeeded, all + 1, 0, ""},
        {"ERR twice", StandInFault::Err, Action::Hbs, 1, 2, SessionResult::Succeeded, all + 2, 0, ""},
        {"ERR three times", StandInFault::Err, Action::Hbs, 1, 3, SessionResult::Failed, 4, 0,
         "did not take packet 2 of"},
        {"ERR to SBS once", StandInFault::Err, Action::Sbs, 0, 1, SessionResult::Succeeded, all, 0, ""},
        {"RJC to SBS", StandInFault::Reject, Action::Sbs, 0, 1, SessionResult::Failed, 0, 0, "RJC"},
        {"RJC to packet 3", StandInFault::Reject, Action::Hbs, 2, 1, SessionResult::Failed, 3, 0,
         "RJC (reject) while the program waited for the answer to packet 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TransferBench own;
        own.Keyboard.Inject(c.Fault, c.On, c.At, c.Times);
        UploadSession upload(file, Rhythm);
        own.Run(upload);
        EXPECT_EQ(upload.Result(), c.Result) << upload.Failure();
        EXPECT_NE(upload.Failure().find(c.Says), std::string::npos) << upload.Failure();
        EXPECT_EQ(Count(own.HeardActions(), Action::Hbs), c.PacketsSent);
        // The same ending is expected of every row, also where SBS itself got no answer or a
        // reject and no packet went out: the keyboard may have opened the session even so, and
        // must be told to leave it.
        ExpectUploadEnded(own, upload);
        const auto& heard = own.Keyboard.HeardMessages;
        if (c.Result == SessionResult::Failed) {
            // The message before the last is ESS, sent at the moment of failure. With no answer to
            // packet 2 that is 4000, since the packets before it were answered without the clock
            // moving.
            EXPECT_EQ(heard[heard.size() - 2].AtMs, c.FailedAtMs);
        } else {
            // A packet that was sent again must end up in the slot once. Stored twice, it would
            // make the slot longer than the file.
            EXPECT_EQ(own.Keyboard.Slots[Rhythm], file);
        }
    }
}

TEST_F(TransferSessionTest, DamagedPacketsAreAskedForAgain) {
    bench.Keyboard.Slots[Rhythm] = file;
    bench.Keyboard.Inject(StandInFault::BadCrc, Action::Hbs, 1, 2); // the second packet, and its resend
    DownloadSession download(Rhythm);
    bench.Run(download);
    EXPECT_EQ(download.Result(), SessionResult::Succeeded) << download.Failure();
    EXPECT_EQ(download.Received(), file);
    EXPECT_EQ(download.PacketsRefused(), 2u);
    // The keyboard sends every packet once and packet 2 twice more. Two damaged copies stay within
    // the three tries, so the third, sound one lets the download finish.
    EXPECT_EQ(bench.Keyboard.PacketsSent, packets + 2);
    // The answers: ACK to packet 1, ERR (CRC) to both damaged copies of packet 2, then ACK again.
    const auto& heard = bench.Keyboard.HeardMessages;
    // Counting from 0, the computer's messages are SBS, HBR, ACK for packet 1, ERR, ERR, ACK for
    // packet 2. The indices 3, 4 and 5 below are the last three of these.
    const Bytes errCrc = ErrMessage(ErrReason::Crc);
    EXPECT_EQ(heard[3].Message, errCrc);
    EXPECT_EQ(heard[4].Message, errCrc);
    EXPECT_EQ(heard[5].Message, SetMessage(Action::Ack, UserRhythmAddress(Rhythm)));
}

TEST_F(TransferSessionTest, DownloadFaultsEndTheSession) {
    struct Case {
        const char* Name;
        bool SlotFilled;
        StandInFault Fault;
        Action On;
        // Counted from 0 among the messages named in On, which may come from either side: HBS
        // packets are sent by the keyboard here, and HBR and ACK by the computer. ACK with 1 is
        // the answer to packet 2, so packet 3 is the one that fails to come.
        int At;
        int Times;
        std::int64_t EndedAtMs; // when EBS went out
        const char* Says;
    };
    // The last row has no fault at work: a download sends no IPR and the fault is to happen 0
    // times. What makes it fail is the empty slot, and the keyboard's reply to it comes at once,
    // so EBS goes out at 0.
    const Case cases[] = {
        {"a packet damaged three times", true, StandInFault::BadCrc, Action::Hbs, 2, 3, 0,
         "Packet 3 from the keyboard came damaged 3 times (a wrong CRC)"},
        {"no answer to HBR", true, StandInFault::NoAnswer, Action::Hbr, 0, 1, AnswerWait,
         "user rhythm 300 (HBR)"},
        {"no packet after the second", true, StandInFault::NoAnswer, Action::Ack, 1, 1, AnswerWait,
         "packet 3 from the keyboard"},
        {"RJC to HBR", true, StandInFault::Reject, Action::Hbr, 0, 1, 0, "RJC"},
        {"ERR to HBR three times", true, StandInFault::Err, Action::Hbr, 0, 3, 0, "ERR (CRC) to all 3 tries"},
        {"an empty slot", false, StandInFault::NoAnswer, Action::Ipr, 0, 0, 0, "may be empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TransferBench own;
        if (c.SlotFilled)
            own.Keyboard.Slots[Rhythm] = file;
        own.Keyboard.Inject(c.Fault, c.On, c.At, c.Times);
        DownloadSession download(Rhythm);
        own.Run(download);
        EXPECT_EQ(download.Result(), SessionResult::Failed);
        EXPECT_NE(download.Failure().find(c.Says), std::string::npos) << download.Failure();
        const auto& heard = own.Keyboard.HeardMessages;
        // back() on an empty vector is undefined, so the case stops here if nothing was heard.
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().Message, SetMessage(Action::Ebs, UserRhythmAddress(Rhythm)));
        EXPECT_EQ(heard.back().AtMs, c.EndedAtMs);
        // A failed download has one pause, after EBS. With no answer to HBR, EBS goes out at 4000
        // and the session is done at 4300, where an upload failing at the same moment would need
        // until 4600.
        EXPECT_EQ(own.Clock.Now, c.EndedAtMs + EndPause);
        EXPECT_TRUE(download.Done());
        EXPECT_FALSE(own.Keyboard.InSession());
    }
}

TEST_F(TransferSessionTest, CancelMidUploadEndsTheSession) {
    UploadSession upload(file, Rhythm);
    // Run cancels the session once this holds. The cast down is valid because the session handed
    // in is the upload given to Run.
    bench.Run(upload, [](const TransferSession& s) {
        return static_cast<const UploadSession&>(s).PacketsTaken() == 2;
    });
    EXPECT_EQ(upload.Result(), SessionResult::Cancelled);
    EXPECT_NE(upload.Failure().find("packet 3 of"), std::string::npos) << upload.Failure();
    // Packet 3 was on its way when the cancel came; nothing followed it but the end.
    EXPECT_EQ(Tail(bench.HeardActions(), 3), (std::vector<Action>{Action::Hbs, Action::Ess, Action::Ebs}));
    EXPECT_EQ(Count(bench.HeardActions(), Action::Hbs), 3u);
    ExpectUploadEnded(bench, upload);
}

// No bulk session was opened, so there is none to close: Cancel returns no ESS or EBS and the
// session is done without a pause. A Start that comes later must not bring it back to life.
TEST_F(TransferSessionTest, CancelBeforeTheStartSendsNothing) {
    UploadSession upload(file, Rhythm);
    EXPECT_TRUE(upload.Cancel(0).empty());
    EXPECT_TRUE(upload.Done());
    EXPECT_EQ(upload.Result(), SessionResult::Cancelled);
    EXPECT_TRUE(upload.Start(0).empty());
}

TEST_F(TransferSessionTest, RefusedFilesSendNothing) {
    // One reason for refusal in each pair: a file of the other generation, a rhythm number just
    // below the range, and a file without bytes.
    const std::pair<Bytes, int> refused[] = {
        {Ac7FixtureFile(Ac7Generation::Six), Rhythm}, {file, 293}, {{}, Rhythm}};
    for (const auto& [bytes, rhythm] : refused) {
        TransferBench own;
        UploadSession upload(bytes, rhythm);
        own.Run(upload);
        EXPECT_EQ(upload.Result(), SessionResult::Failed);
        // The session refuses with the very text of CheckUpload, so a caller that checks
        // beforehand and one that just starts the session show the user the same words.
        EXPECT_EQ(upload.Failure(), CheckUpload(bytes, rhythm).Text);
        EXPECT_TRUE(own.Keyboard.HeardMessages.empty());
        EXPECT_TRUE(upload.Done());
    }
    // One above the highest number accepted. The download has no file to check, so the rhythm
    // number is what it refuses.
    DownloadSession download(344);
    bench.Run(download);
    EXPECT_EQ(download.Result(), SessionResult::Failed);
    EXPECT_TRUE(bench.Keyboard.HeardMessages.empty());
}

// A port that takes nothing.
struct DeadPort : SysExPort {
    bool SendSysEx(std::span<const std::uint8_t>) override { return false; }
};

TEST_F(TransferSessionTest, APortThatTakesNothingStopsTheSession) {
    DeadPort port;
    UploadSession upload(file, Rhythm);
    // The link is built by hand because the bench's own Run would use the bench's keyboard as the
    // port. The clock is still the bench's, and it is not moved.
    TransferLink link(upload, port, bench.Clock);
    link.Start();
    // Done as soon as Start returns. The session does not wait 4000 ms for an answer to a message
    // that never left, and no closing messages are tried on a port that takes none.
    EXPECT_TRUE(link.Done());
    EXPECT_EQ(upload.Result(), SessionResult::Failed);
    EXPECT_NE(upload.Failure().find("MIDI port"), std::string::npos);
    EXPECT_EQ(link.MessagesSent(), 0u);
}

// The session is driven without bench or link: each call is given the time in ms and returns the
// messages to be sent at that time, so what comes of every single step can be seen.
TEST_F(TransferSessionTest, OtherDevicesAreIgnoredAndAnyOtherAnswerIsAFailure) {
    UploadSession upload(file, Rhythm);
    ASSERT_EQ(upload.Start(0).size(), 1u);
    // In a MIDI SysEx message the byte after F0 tells the maker. The two messages differ there,
    // and both must be passed over, whichever part shows that they are not for this session.
    const Bytes otherMaker = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    const Bytes otherDevice = {0xF0, 0x44, 0x19, 0x01, 0x10, 0x0A, 0x00, 0x00, 0x00, 0x00, 0xF7};
    EXPECT_TRUE(upload.OnMessage(otherMaker, 10).empty());
    EXPECT_TRUE(upload.OnMessage(otherDevice, 20).empty());
    // Ignored messages are counted, but they neither answer SBS nor fail the session, and it goes
    // on waiting.
    EXPECT_EQ(upload.IgnoredMessages(), 2u);
    EXPECT_EQ(upload.State(), SessionState::Running);
    // The ACK to SBS: only its action counts.
    const SysExMessages first = upload.OnMessage(SetMessage(Action::Ack, {}), 30);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0][TransferFormat::ActionAt], static_cast<std::uint8_t>(Action::Hbs));
    // An ACK for another rhythm is not the answer to a packet of this one.
    const SysExMessages end = upload.OnMessage(SetMessage(Action::Ack, UserRhythmAddress(301)), 40);
    // Unlike the messages above, this one comes from the right kind of device, so it is taken as
    // an answer, and as a wrong one. The text gives the address as sent: rhythm 301 is category
    // 30, memory 1, set 7.
    EXPECT_EQ(upload.Result(), SessionResult::Failed);
    EXPECT_EQ(upload.Failure(), "The keyboard answered ACK for category 30, memory 1, set 7 where an ACK for "
                                "user rhythm 300 was expected.");
    // ESS goes out alone. EBS has to wait for its pause, so it comes from a later OnTime and not
    // from this call.
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0], SetMessage(Action::Ess, UserRhythmAddress(Rhythm)));
    EXPECT_EQ(upload.State(), SessionState::Ending);
    EXPECT_EQ(upload.NextTimeMs(), 40 + EndPause);
    // The right ACK, come too late. While the session is ending it sends nothing more, and the
    // upload is not taken up again.
    EXPECT_TRUE(upload.OnMessage(SetMessage(Action::Ack, UserRhythmAddress(Rhythm)), 50).empty());
    // The failure came at 40, so EBS is due at 40 + 300 = 340: one ms earlier brings nothing, and
    // 340 itself counts as reached. The second pause runs from there, to 640.
    EXPECT_TRUE(upload.OnTime(339).empty());
    EXPECT_EQ(upload.OnTime(340), (SysExMessages{SetMessage(Action::Ebs, UserRhythmAddress(Rhythm))}));
    EXPECT_TRUE(upload.OnTime(640).empty());
    EXPECT_TRUE(upload.Done());
}

} // namespace
} // namespace vorelin
