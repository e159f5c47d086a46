#include "tests/support/TestSystem.h"

#include "platform/WindowsText.h"

#include <windows.h>

#include <csignal>
#include <cwchar>
#include <map>
#include <utility>

namespace vorelin::testing {

namespace {

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    windows::WidenUtf8(text, wide);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back whole: quoted, with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// The test's environment with the run's variables set: a sorted block of "name=value" texts.
std::wstring EnvironmentBlock(const Environment& variables) {
    std::map<std::wstring, std::wstring> entries;
    if (wchar_t* strings = ::GetEnvironmentStringsW(); strings != nullptr) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            const std::wstring text(entry);
            const std::size_t equals = text.find(L'=', 1); // "=C:=C:\..." names begin with '='
            if (equals != std::wstring::npos)
                entries[text.substr(0, equals)] = text.substr(equals + 1);
        }
        ::FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : variables)
        entries[Wide(name)] = Wide(value);
    std::wstring block;
    for (const auto& [name, value] : entries)
        block += name + L'=' + value + L'\0';
    block += L'\0';
    return block;
}

HANDLE OutputFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

RunningProgram::~RunningProgram() {
    if (!Started())
        return;
    ::TerminateProcess(reinterpret_cast<HANDLE>(m_process), 1);
    Wait();
}

int RunningProgram::Wait() {
    if (!Started())
        return -1;
    m_id = 0;
    const auto process = reinterpret_cast<HANDLE>(std::exchange(m_process, 0));
    DWORD code = 0;
    int status = -1;
    if (::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process, &code) != 0)
        status = static_cast<int>(code);
    ::CloseHandle(process);
    return status;
}

// The test's own answer to the Ctrl-C it sends while it shares a program's console: none.
BOOL WINAPI IgnoreInterrupt(DWORD) {
    return TRUE;
}

// The program has a console of its own, hidden: Ctrl-C is sent there from inside it, which the
// test joins for the moment. Only the programs of a console get its Ctrl-C, and only in a process
// group that was not made for them alone, as a shell's Ctrl-C reaches a program.
bool RunningProgram::Interrupt(int) {
    if (!Started())
        return false;
    static const bool ignoring = ::SetConsoleCtrlHandler(IgnoreInterrupt, TRUE) != 0;
    ::FreeConsole();
    if (!ignoring || ::AttachConsole(static_cast<DWORD>(m_id)) == 0)
        return false;
    const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    ::FreeConsole();
    return sent;
}

RunningProgram StartProgram(const ProgramRun& run) {
    const std::wstring program = Wide(run.Program);
    std::wstring line;
    AppendQuoted(line, program);
    for (const std::string& argument : run.Arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }
    std::wstring environment = EnvironmentBlock(run.Variables);
    const HANDLE out = run.OutClosed ? INVALID_HANDLE_VALUE : OutputFile(run.Out);
    const HANDLE err = OutputFile(run.Err);
    RunningProgram started;
    if ((run.OutClosed || out != INVALID_HANDLE_VALUE) && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE, environment.data(),
                             run.Folder.c_str(), &startup, &process) != 0) {
            ::CloseHandle(process.hThread);
            started.m_process = reinterpret_cast<std::intptr_t>(process.hProcess);
            started.m_id = process.dwProcessId;
        }
    }
    if (out != INVALID_HANDLE_VALUE)
        ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE)
        ::CloseHandle(err);
    return started;
}

int RunProgram(const ProgramRun& run) {
    return StartProgram(run).Wait();
}

int InterruptedExitStatus(int) {
    constexpr int SignalExitBase = 128;
    return SignalExitBase + SIGINT;
}

std::string MissingFileReason() {
    return windows::ErrorText(ERROR_FILE_NOT_FOUND);
}

std::string MissingFolderReason() {
    return windows::ErrorText(ERROR_PATH_NOT_FOUND);
}

std::string DevicePath() {
    return "NUL";
}

// The server's end stays open for the rest of the run, so that the pipe is there to be opened.
std::string MakePipe(const std::filesystem::path&) {
    static int made = 0;
    const std::string name =
        "\\\\.\\pipe\\vorelin-test-" + std::to_string(ProcessId()) + "-" + std::to_string(++made) + ".sty";
    const HANDLE pipe =
        ::CreateNamedPipeW(Wide(name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT,
                           PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    return pipe == INVALID_HANDLE_VALUE ? std::string() : name;
}

unsigned long ProcessId() {
    return ::GetCurrentProcessId();
}

} // namespace vorelin::testing
