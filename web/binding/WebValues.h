#pragma once
// How the binding hands results to the page: texts as arrays of strings, byte buffers as
// Uint8Array copies, and every failure of a call as the result's error text, never as an
// exception in the page.
#include <emscripten/val.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorelin::web {

emscripten::val Strings(const std::vector<std::string>& texts);

template <typename T> emscripten::val Typed(const char* type, const std::vector<T>& values) {
    return emscripten::val::global(type).new_(emscripten::typed_memory_view(values.size(), values.data()));
}

inline emscripten::val Bytes(const std::vector<std::uint8_t>& bytes) {
    return Typed("Uint8Array", bytes);
}

// A Uint8Array (or array of numbers) of the page's as bytes.
std::vector<std::uint8_t> BytesOf(const emscripten::val& bytes);

emscripten::val ErrorObject(const std::string& error);
// Runs a call and turns whatever it throws into its error text.
emscripten::val Guarded(const std::function<emscripten::val()>& call);

} // namespace vorelin::web
