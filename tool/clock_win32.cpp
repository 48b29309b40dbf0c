// The clock, the sleep and the interruption on Windows: a console control
// handler runs on a thread of its own, so it sets an event that ends the
// sleep at once.
#include <windows.h>

#include "clock.h"

static volatile LONG stopped;
static HANDLE stop_event;

static BOOL WINAPI note_stop(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    InterlockedExchange(&stopped, 1);
    if (stop_event != nullptr)
        SetEvent(stop_event);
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
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(note_stop, TRUE);
}

int interrupted()
{
    return InterlockedCompareExchange(&stopped, 0, 0) != 0;
}
