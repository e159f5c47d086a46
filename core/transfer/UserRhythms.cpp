/*
 * Decides whether a file may go to a user rhythm and words the refusal. CheckUpload runs its tests
 * in a fixed order and returns at the first that fails, so the caller gets one reason; a default
 * TransferCheck means acceptance.
 */
#include "transfer/UserRhythms.h"

#include "ac7/Ac7Format.h"
#include "ac7/Ac7Reader.h"
#include "workspace/TextFormat.h"

namespace vorelin {

namespace {

TransferCheck Refuse(TransferRefusal refusal, std::string text) {
    return {refusal, std::move(text)};
}

} // namespace

TransferCheck CheckUserRhythm(int rhythm) {
    if (IsUserRhythm(rhythm))
        return {};
    return Refuse(TransferRefusal::NoSuchRhythm,
                  Format("There is no user rhythm %d: the keyboards keep user rhythms %d to %d.", rhythm,
                         FirstUserRhythm, LastUserRhythm));
}

TransferCheck CheckUpload(std::span<const std::uint8_t> file, int rhythm) {
    if (TransferCheck check = CheckUserRhythm(rhythm); !check.Ok())
        return check;
    // Tested before ReadAc7, so an oversized file is not parsed and is reported as too large
    // whatever it holds.
    if (file.size() > MaxAc7FileSize)
        return Refuse(TransferRefusal::TooLarge,
                      Format("The file has %zu bytes; the keyboards refuse a rhythm over %zu bytes.",
                             file.size(), MaxAc7FileSize));
    const Ac7Report report = ReadAc7(file);
    if (report.IsCkfBody || !report.IsAc7)
        return Refuse(
            TransferRefusal::NotAc7,
            report.IsCkfBody
                ? "The file holds a CKF rhythm behind a model header, not an AC7 rhythm; the CKF "
                  "keyboards use another protocol, which this program does not send."
                : "The file is not an AC7 rhythm (it does not begin with AC07); only AC7 rhythms of 12 "
                  "elements can be sent.");
    // Stands before the Valid() test so that a faulty 6-element file is reported as the other
    // generation, not as damaged.
    if (report.Generation() == Ac7Generation::Six)
        return Refuse(TransferRefusal::OtherGeneration,
                      "The file is an AC7 rhythm of 6 elements, for the older keyboards; they use another "
                      "protocol, which this program does not send.");
    if (!report.Valid() || report.Generation() != Ac7Generation::Twelve) {
        const std::string first = report.Problems.empty() ? "no elements" : report.Problems.front();
        // Problems beyond the one quoted: three listed give the first and "2 more". The empty list
        // is handled apart because size() - 1 is unsigned and would wrap to a huge number.
        const std::size_t more = report.Problems.empty() ? 0 : report.Problems.size() - 1;
        return Refuse(TransferRefusal::Damaged,
                      more == 0 ? Format("The AC7 rhythm is damaged: %s.", first.c_str())
                                : Format("The AC7 rhythm is damaged: %s (and %zu more problems).",
                                         first.c_str(), more));
    }
    return {};
}

} // namespace vorelin
