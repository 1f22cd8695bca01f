// The freeglut header brings in windows.h and the WGL declarations.
#include <GL/freeglut.h>
#include <GL/wglext.h>
#include <gtest/gtest.h>

#include "ViewerProcess.h"

const char* const viewerLineEnd = "\r\n";

namespace {

// Bounds for the window to appear after the report and for the viewer to
// end once asked to quit.
constexpr DWORD windowWaitMillis = 30000;
constexpr DWORD pollMillis = 20;
constexpr DWORD exitWaitMillis = 30000;

// The arguments here hold no quote and end in no backslash, so plain quotes
// give them back unchanged through the C runtime's command-line parser.
std::string commandLine(const std::string& title, const std::vector<std::string>& args) {
    std::string line = "\"" + title + "\"";
    for (const std::string& arg : args) line += " \"" + arg + "\"";
    return line;
}

// Every viewer started here belongs to this job, which ends them when the
// test process ends: a failed test never leaves one running.
HANDLE viewerJob() {
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return created;
    }();
    return job;
}

// Starts the viewer with its standard output on a pipe; returns the process
// and the pipe's read end, or false.
bool startViewer(const std::string& workDir, const std::string& title,
                 const std::vector<std::string>& args, HANDLE& process, HANDLE& output) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&output, &writeEnd, &inheritable, 0)) return false;
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    char program[MAX_PATH];
    GetFullPathNameA(STLVIEW_PATH, MAX_PATH, program, nullptr);
    std::string line = commandLine(title, args);
    PROCESS_INFORMATION info{};
    const bool started = CreateProcessA(program, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                        nullptr, workDir.c_str(), &startup, &info) != 0;
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(output);
        return false;
    }
    AssignProcessToJobObject(viewerJob(), info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process = info.hProcess;
    return true;
}

void readUntil(HANDLE pipe, std::string& output, bool (*done)(const std::string&)) {
    char buffer[4096];
    while (done == nullptr || !done(output)) {
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) || n == 0) return;
        output.append(buffer, n);
    }
}

HWND findVisibleWindow(const std::string& title) {
    for (DWORD waited = 0; waited < windowWaitMillis; waited += pollMillis) {
        const HWND window = FindWindowA(nullptr, title.c_str());
        if (window != nullptr && IsWindowVisible(window)) return window;
        Sleep(pollMillis);
    }
    return nullptr;
}

// Brings the window to the front, then types the key through the system's
// input queue, as a keyboard does.
bool pressEscape(HWND window) {
    SetForegroundWindow(window);
    INPUT keys[2]{};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_ESCAPE;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, keys, sizeof(INPUT)) == 2;
}

// The request the system makes when the user clicks the close button.
bool closeWindow(HWND window) {
    return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

bool quitViewer(const std::string& title, ViewerQuit quit) {
    const HWND window = findVisibleWindow(title);
    if (window == nullptr) return false;
    return quit == ViewerQuit::escapeKey ? pressEscape(window) : closeWindow(window);
}

// The viewer's exit status, or -1 when it had to be ended.
int waitForExit(HANDLE process, bool quitSent) {
    if (!quitSent || WaitForSingleObject(process, exitWaitMillis) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return int(code);
}

}  // namespace

ViewerRun runViewer(const std::string& workDir, const std::vector<std::string>& args,
                    ViewerQuit quit) {
    static int runNumber = 0;
    const std::string title =
        "stlview-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runNumber);
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    if (!startViewer(workDir, title, args, process, output)) return {};
    ViewerRun run;
    readUntil(output, run.output, viewerReportComplete);
    if (viewerReportComplete(run.output)) run.quitSent = quitViewer(title, quit);
    if (!run.quitSent) TerminateProcess(process, 1);
    readUntil(output, run.output, nullptr);
    CloseHandle(output);
    run.exitStatus = waitForExit(process, run.quitSent);
    CloseHandle(process);
    return run;
}

// Asked of the driver in a window of the test's own, closed again at once.
std::string offeredSwapControlExtension() {
    static const std::string offered = [] {
        int argc = 1;
        char name[] = "viewer_end_to_end_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        const int window = glutCreateWindow(name);
        const auto query = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetExtensionsStringARB")));
        const char* listed = query != nullptr ? query(wglGetCurrentDC()) : nullptr;
        const std::string names = " " + std::string(listed != nullptr ? listed : "") + " ";
        glutDestroyWindow(window);
        glutMainLoopEvent();  // the toolkit destroys windows in its event loop
        const std::string extension = "WGL_EXT_swap_control";
        return names.find(" " + extension + " ") != std::string::npos ? extension : "";
    }();
    return offered;
}

std::string makeWorkDirectory(const std::string& stem) {
    const std::string path =
        testing::TempDir() + stem + "_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}
