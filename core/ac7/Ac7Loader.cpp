/*
 * Decodes into a scratch image, because ReadAc7 clears the image it is given before it finds any
 * problem.
 */
#include "ac7/Ac7Loader.h"

#include "ac7/Ac7Reader.h"

namespace vorelin {

std::vector<std::string> LoadAc7(std::span<const std::uint8_t> file, Ac7Image& image) {
    Ac7Image read;
    Ac7Report report = ReadAc7(file, read);
    if (!report.Valid())
        return std::move(report.Problems);
    image = std::move(read);
    return {};
}

} // namespace vorelin
