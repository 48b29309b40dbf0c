// A file made new for what the tool writes and must keep (a backup): never
// over anything that is there, never through a link, and on the disk
// before the tool goes on.
#ifndef NEW_FILE_H
#define NEW_FILE_H

#include <cstddef>

// Whether anything is at path (a file, a folder, a device, a FIFO, a link,
// a dangling one too), not following a link: 1, or 0 for nothing.
int new_file_taken(const char *path);

// Makes the file path, where nothing may be, writes the size bytes of data
// to it, flushes them to the disk and closes it. Returns 0, or the C
// library's error number of what failed, the file it made removed again.
int new_file_write(const char *path, const char *data, size_t size);

#endif
