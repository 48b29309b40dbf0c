// The clock, the sleep and the interruption on Windows: a console control
// handler runs on a thread of its own, so it sets an event that ends the
// sleep at once.
#include <windows.h>

#include "clock.h"

static volatile LONG stopped;
static HANDLE stop_event;

static BOOL WINAPI note_stop(DWORD type)
{
    InterlockedExchange(&stopped, 1);
    if (stop_event != nullptr)
        SetEvent(stop_event);
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT)
        return TRUE;
    // The console window closed, or the user logs off, or Windows shuts
    // down: Windows ends the process once this returns, or after the few
    // seconds it gives. Until then the run ends as interrupted: its summary,
    // the close, and its exit, which ends this thread too.
    Sleep(INFINITE);
    return TRUE;
}

uint64_t clock_ms()
{
    return GetTickCount64();
}

void sleep_ms(uint32_t ms)
{
    if (stop_event != nullptr)
        WaitForSingleObject(stop_event, ms);
    else
        Sleep(ms);
}

void catch_interrupt()
{
    // Once a run: a sequence catches it for all its steps.
    if (stop_event != nullptr)
        return;
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(note_stop, TRUE);
}

int interrupted()
{
    return InterlockedCompareExchange(&stopped, 0, 0) != 0;
}
