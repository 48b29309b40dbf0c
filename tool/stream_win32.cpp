// The standard streams on Windows.
#include <io.h>

#include "stream.h"

int stream_is_terminal(FILE *stream)
{
    return _isatty(_fileno(stream));
}

void stream_keep_running()
{
    // A write to a pipe whose reader has gone fails, and no signal comes.
}

int stream_reader_gone()
{
    // Windows tells that a pipe's reader has gone only to a write of at
    // least a byte (a write of none succeeds, and the pipe's state is not
    // known for a pipe that a shell made): the next line printed tells.
    return 0;
}
