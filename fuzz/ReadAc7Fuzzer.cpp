// Feeds arbitrary bytes to the AC7 checker and loader, which ac7-info and convert run on whatever
// file they are given; a file the loader accepts must also lay out again, and what is written back
// from it keeps its size and reads clean.
#include "ac7/Ac7Loader.h"
#include "ac7/Ac7Reader.h"
#include "ac7/Ac7Writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorelin::Ac7Report report = vorelin::ReadAc7({data, size});
    volatile std::size_t sink = report.Problems.size() + report.Notes.size();
    static_cast<void>(sink);
    vorelin::Ac7Image image;
    if (vorelin::LoadAc7({data, size}, image).empty()) {
        std::string why;
        if (!vorelin::SerializeAc7(image, why))
            std::abort(); // what was read always fits its fields again
    }
    const vorelin::Ac7FileResult back = vorelin::WriteBackAc7File({data, size});
    if (back.Ok() && (back.Bytes.size() != size || !vorelin::ReadAc7(back.Bytes).Valid()))
        std::abort();
    return 0;
}
