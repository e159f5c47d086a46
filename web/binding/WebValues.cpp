/*
 * Carries strings and bytes between C++ and JavaScript values and reports failures as plain
 * objects. Guarded passes a call's own value through, or catches its exception and has ErrorObject
 * wrap the text under "error".
 */
#include "WebValues.h"

#include "platform/FileIo.h"

#include <emscripten/bind.h>

#include <exception>
#include <new>

namespace vorelin::web {

namespace {

using emscripten::val;

constexpr const char* OutOfMemory = "not enough memory";

} // namespace

val Strings(const std::vector<std::string>& texts) {
    val array = val::array();
    for (const std::string& text : texts)
        array.call<void>("push", text);
    return array;
}

std::vector<std::uint8_t> BytesOf(const val& bytes) {
    return emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
}

val ErrorObject(const std::string& error) {
    val result = val::object();
    result.set("error", error);
    return result;
}

val Guarded(const std::function<val()>& call) {
    try {
        return call();
    } catch (const FileError& error) {
        return ErrorObject(error.Path() + ": " + error.Reason());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler must stay ahead of the
        // general one to keep its fixed text.
        return ErrorObject(OutOfMemory);
    } catch (const std::exception& error) {
        return ErrorObject(error.what());
    }
}

} // namespace vorelin::web
