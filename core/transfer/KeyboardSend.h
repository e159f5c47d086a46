#pragma once
// A file into a user rhythm, then, when asked, the rhythm read back and compared with the file:
// the steps every front end takes to send, in one place. The front end runs Session() on its port
// to its end, then calls Advance(), until Ended(); the outcome is Result() and Failure().
#include "transfer/DownloadSession.h"
#include "transfer/UploadSession.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorelin {

enum class SendStep { Sending, Verifying, Ended };

struct SendProgress {
    SendStep Step = SendStep::Sending;
    std::size_t Done = 0;  // packets sent (or received back) so far
    std::size_t Total = 0; // packets of the file
};

class KeyboardSend {
public:
    KeyboardSend(std::vector<std::uint8_t> file, int rhythm, bool verify);

    // The session to run now; a done one once Ended().
    TransferSession& Session();
    // Once Session() is done: goes on to the read-back when the file went in and verify was asked;
    // true when there is another session to run.
    bool Advance();
    bool Ended() const { return m_step == SendStep::Ended; }

    SendProgress Progress() const;
    // Succeeded only once the file went in and, when asked, came back identical.
    SessionResult Result() const;
    // Why it did not succeed, one sentence; empty otherwise.
    std::string Failure() const;
    bool Verified() const { return m_verified; }
    const std::vector<std::uint8_t>& File() const { return m_file; }
    std::size_t PacketCount() const { return m_upload.PacketCount(); }
    int Rhythm() const { return m_rhythm; }

private:
    std::vector<std::uint8_t> m_file;
    int m_rhythm = 0;
    bool m_verify = false;
    UploadSession m_upload;
    std::optional<DownloadSession> m_readBack;
    SendStep m_step = SendStep::Sending;
    bool m_verified = false;
    std::string m_mismatch; // how the rhythm read back differs from the file
};

} // namespace vorelin
