#pragma once
// Points libjack at a server of a name that no one runs, for as long as the object lives, so a
// test sees a machine without JACK even where a JACK server is running.
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace vorelin::testing {

class NoJackServer {
public:
    NoJackServer() {
        if (const char* old = std::getenv(Variable))
            m_saved = old;
        const std::string name = "vorelin-no-server-" + std::to_string(getpid());
        setenv(Variable, name.c_str(), 1);
    }
    ~NoJackServer() {
        if (m_saved)
            setenv(Variable, m_saved->c_str(), 1);
        else
            unsetenv(Variable);
    }
    NoJackServer(const NoJackServer&) = delete;
    NoJackServer& operator=(const NoJackServer&) = delete;

private:
    static constexpr const char* Variable = "JACK_DEFAULT_SERVER";
    std::optional<std::string> m_saved;
};

} // namespace vorelin::testing
