/*
 * Runs an upload and, if asked, a download of the same rhythm as one job. The download exists only
 * once Advance has created it, and its presence decides which session Session and Progress refer
 * to. Result and Failure look at the upload first, because a read-back counts only after the file
 * went in.
 */
#include "transfer/KeyboardSend.h"

#include "workspace/TextFormat.h"

namespace vorelin {

// The file is copied into m_file before it is moved into m_upload; this relies on m_file being
// declared first, as members are initialised in declaration order.
KeyboardSend::KeyboardSend(std::vector<std::uint8_t> file, int rhythm, bool verify)
    : m_file(file), m_rhythm(rhythm), m_verify(verify), m_upload(std::move(file), rhythm) {}

TransferSession& KeyboardSend::Session() {
    if (m_readBack)
        return *m_readBack;
    return m_upload;
}

bool KeyboardSend::Advance() {
    // False also while the session is still running, so only Ended() tells that there is nothing
    // left to do.
    if (m_step == SendStep::Ended || !Session().Done())
        return false;
    if (m_step == SendStep::Sending && m_verify && m_upload.Result() == SessionResult::Succeeded) {
        m_readBack.emplace(m_rhythm);
        m_step = SendStep::Verifying;
        return true;
    }
    if (m_step == SendStep::Verifying && m_readBack->Result() == SessionResult::Succeeded) {
        const std::vector<std::uint8_t>& back = m_readBack->Received();
        m_verified = back == m_file;
        if (!m_verified)
            m_mismatch =
                Format("the user rhythm read back (%zu bytes) differs from the file sent (%zu bytes)",
                       back.size(), m_file.size());
    }
    m_step = SendStep::Ended;
    return false;
}

SendProgress KeyboardSend::Progress() const {
    // The total stays that of the upload, since the download only learns where the end is when ESS
    // arrives.
    if (m_readBack)
        return {m_step, m_readBack->PacketsTaken(), m_upload.PacketCount()};
    return {m_step, m_upload.PacketsTaken(), m_upload.PacketCount()};
}

SessionResult KeyboardSend::Result() const {
    if (m_upload.Result() != SessionResult::Succeeded)
        return m_upload.Result();
    if (!m_verify)
        return SessionResult::Succeeded;
    // Covers the gap between a successful upload and the end of the comparison, so success is not
    // reported too early.
    if (!m_readBack || m_step != SendStep::Ended)
        return SessionResult::Pending;
    if (m_readBack->Result() != SessionResult::Succeeded)
        return m_readBack->Result();
    return m_verified ? SessionResult::Succeeded : SessionResult::Failed;
}

std::string KeyboardSend::Failure() const {
    if (m_upload.Result() != SessionResult::Succeeded)
        return m_upload.Failure();
    if (m_readBack && m_readBack->Result() != SessionResult::Succeeded)
        return m_readBack->Failure();
    return m_mismatch;
}

} // namespace vorelin
