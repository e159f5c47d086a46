// Feeds arbitrary bytes to the CKF checker, which ckf-info runs on whatever file it is given.
#include "ckf/CkfReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorelin::CkfReport report = vorelin::ReadCkf({data, size});
    volatile std::size_t sink = report.Problems.size();
    static_cast<void>(sink);
    return 0;
}
