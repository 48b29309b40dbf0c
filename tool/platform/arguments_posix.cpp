// POSIX hands the command line over as the bytes that were typed.
#include "arguments.h"

void system_arguments(int * /*argc*/, char *** /*argv*/) {}
