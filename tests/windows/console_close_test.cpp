// The console control handler, as Windows calls it on a thread of its own
// when the console window closes (or the user logs off, or Windows shuts
// down): a wait or a watch must end as interrupted, and the handler must
// not return before the run has ended, or Windows ends the process with
// the channel open and no summary. Wine sends no such event to a program,
// so the handler is called here as Windows calls it.
#include <cstdio>
#include <windows.h>

#include "../../tool/platform/clock_win32.cpp"

namespace
{

DWORD WINAPI close_console(void * /*unused*/)
{
    note_stop(CTRL_CLOSE_EVENT);
    return 0;
}

int failed;

void check(const char *what, bool ok)
{
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    failed += ok ? 0 : 1;
}

} // namespace

int main()
{
    catch_interrupt();
    uint64_t start = clock_ms();
    HANDLE handler = CreateThread(nullptr, 0, close_console, nullptr, 0, nullptr);
    sleep_ms(30000);
    check("the sleep ends when the console closes", clock_ms() - start < 10000);
    check("the run is interrupted", interrupted() != 0);
    check("the handler holds Windows off until the run ends",
          WaitForSingleObject(handler, 500) == WAIT_TIMEOUT);
    printf("%d passed, %d failed\n", 3 - failed, failed);
    fflush(stdout);
    // Ends the handler's thread too, as the run's own exit does.
    ExitProcess(failed == 0 ? 0 : 1);
}
