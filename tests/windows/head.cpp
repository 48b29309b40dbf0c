// head for a Windows program: runs a command line with its standard output
// a pipe made as a Windows shell makes the pipe of "a | b" (CreatePipe),
// reads the first LINES lines of what it writes, leaves (closes its end of
// the pipe) and copies them to its own standard output, then ends with the
// command's status. With LINES 0 the reader has left before the command
// starts. Under wine a Unix pipe given to a program is a file to it, whose
// reader's leaving nothing but a write tells; this pipe is wine's own, as
// a program meets a pipe on Windows.
// usage: head LINES PROGRAM [ARGS...]  (the command line as it is given)
#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace
{

// The command line past its first word, quoted or not.
wchar_t *past_word(wchar_t *line)
{
    while (*line == L' ' || *line == L'\t')
        line++;
    if (*line == L'"') {
        for (line++; *line != L'\0' && *line != L'"'; line++) {
        }
        if (*line == L'"')
            line++;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
            line++;
    }
    while (*line == L' ' || *line == L'\t')
        line++;
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    wchar_t *command = past_word(past_word(GetCommandLineW()));
    if (argc < 3 || *command == L'\0') {
        fprintf(stderr, "usage: head LINES PROGRAM [ARGS...]\n");
        return 125;
    }
    long lines = strtol(argv[1], nullptr, 10);

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inherited, 0)) {
        fprintf(stderr, "head: CreatePipe failed: %lu\n", GetLastError());
        return 125;
    }
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    if (lines == 0)
        CloseHandle(reader);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = writer;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &process)) {
        fprintf(stderr, "head: cannot start %ls: %lu\n", command, GetLastError());
        return 125;
    }
    CloseHandle(writer);
    CloseHandle(process.hThread);

    // A byte at a time, so that nothing past the last line is taken.
    static char seen[65536];
    DWORD length = 0;
    for (long n = 0; n < lines && length < sizeof seen;) {
        DWORD got = 0;
        if (!ReadFile(reader, seen + length, 1, &got, nullptr) || got == 0)
            break;
        n += seen[length] == '\n' ? 1 : 0;
        length++;
    }
    // Gone before the lines are shown: once they are, the reader has left.
    if (lines != 0)
        CloseHandle(reader);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), seen, length, &written, nullptr);

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
