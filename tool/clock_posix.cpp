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

void catch_interrupt()
{
    struct sigaction action {
    };
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal closed: the run ends as interrupted, its summary and
    // the close made all the same.
    sigaction(SIGHUP, &action, nullptr);
}

int interrupted()
{
    return stopped;
}
