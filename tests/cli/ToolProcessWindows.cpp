/*
 * Runs the command-line tool as a child process on Windows and gives a test its exit status,
 * output and error text. The child writes into two temporary files through inherited handles; once
 * it has ended, runTool reads them back with plain line ends and deletes them. A second function
 * gives the running test an empty directory of its own.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ToolProcess.h"
#include "WindowsCommandLine.h"

namespace {

constexpr DWORD kExitWaitMillis = 120000;

// The C runtime writes "\n" to a text-mode stream as "\r\n".
std::string withPlainLineEnds(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a '\r' directly before '\n' is dropped: "a\r\r\nb" becomes "a\r\nb", and a lone or
        // final '\r' stays.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    }
    return result;
}

std::string fileText(const std::string& path) {
    // Binary mode keeps the bytes as written; a file that cannot be opened reads as empty text.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return withPlainLineEnds(text.str());
}

HANDLE inheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const ToolStart&) {
    static int runNumber = 0;
    const std::string stem = testing::TempDir() + "stltool_run_" +
                             std::to_string(GetCurrentProcessId()) + "_" +
                             std::to_string(++runNumber);
    const HANDLE out = inheritableFile(stem + ".out");
    const HANDLE err = inheritableFile(stem + ".err");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    char program[MAX_PATH];
    GetFullPathNameA(STLTOOL_PATH, MAX_PATH, program, nullptr);
    std::string line = windowsCommandLine(program, args);
    PROCESS_INFORMATION info{};
    const bool started = CreateProcessA(program, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info) != 0;
    CloseHandle(out);
    CloseHandle(err);
    ToolRun run;
    if (started) {
        if (WaitForSingleObject(info.hProcess, kExitWaitMillis) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(info.hProcess, &code);
            run.exitStatus = int(code);
        } else {
            TerminateProcess(info.hProcess, 1);
            // TerminateProcess returns before the process is gone; the wait lets its file handles
            // close, which the deletion below needs. On this path exitStatus keeps its initial
            // value, as it does when the process did not start.
            WaitForSingleObject(info.hProcess, INFINITE);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    run.out = fileText(stem + ".out");
    run.err = fileText(stem + ".err");
    DeleteFileA((stem + ".out").c_str());
    DeleteFileA((stem + ".err").c_str());
    return run;
}

std::string makeTestDirectory() {
    // Null outside a running test, so the caller must be inside one.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = testing::TempDir() + "stltool_" + test->test_suite_name() + "_" +
                             test->name() + "_" + std::to_string(GetCurrentProcessId()) + "\\";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}
