#pragma once
// A small JSON writer for the CLI's --json output. Texts given to it are UTF-8.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void String(std::string_view text);
    void Number(std::int64_t value);
    void Bool(bool value);
    void Null();
    // A whole array of texts or numbers at once.
    void Strings(const std::vector<std::string>& texts);
    template <typename Int> void Numbers(const Int* values, std::size_t count) {
        BeginArray();
        for (std::size_t i = 0; i < count; ++i)
            Number(static_cast<std::int64_t>(values[i]));
        EndArray();
    }

private:
    void Separate();
    std::ostream& m_out;
    std::vector<bool> m_hasItem; // one entry per open container
    bool m_afterKey = false;
};

std::string JsonEscape(std::string_view text);

} // namespace vorelin::cli
