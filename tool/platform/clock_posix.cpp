// The clock, the sleep and the interruption on POSIX systems.
#include <cerrno>
#include <csignal>
#include <ctime>

#include "clock.h"

static volatile sig_atomic_t stopped;

static void note_stop(int /*signal*/)
{
    stopped = 1;
}

uint64_t clock_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000U +
           static_cast<uint64_t>(now.tv_nsec) / 1000000U;
}

void sleep_ms(uint32_t ms)
{
    timespec left{static_cast<time_t>(ms / 1000U), static_cast<long>(ms % 1000U) * 1000000L};
    // A signal ends the sleep early (no SA_RESTART); the caller looks at
    // the flag, which the handler set before the sleep returned.
    while (!stopped && nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// A signal that the run was started ignoring (nohup, a shell's background
// job) stays ignored: whoever started it asked that it not stop the run.
static void catch_one(int signal_number)
{
    struct sigaction before {
    };
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
        return;
    struct sigaction action {
    };
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
}

void catch_interrupt()
{
    catch_one(SIGINT);
    catch_one(SIGTERM);
    // The terminal closed: the run ends as interrupted, its summary and
    // the close made all the same.
    catch_one(SIGHUP);
}

int interrupted()
{
    return stopped;
}
