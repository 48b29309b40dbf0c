// A file made new for what the tool writes and must keep (a backup): never
// over anything that is there, never through a link, and on the disk
// before the tool goes on.
#ifndef NEW_FILE_H
#define NEW_FILE_H

#include <cstddef>
#include <string>

// Whether path could be made new: 0, or EEXIST where anything is there (a
// file, a folder, a device, a FIFO, a link, a dangling one too; no link is
// followed), or the C library's error number of why it cannot be (its
// folder missing, not a folder, the name too long, no search permission).
int new_file_check(const char *path);

// The name of the file that path would make, the same for every path to
// it: its folder's full name, without links, and its own name.
// Returns path as given where the folder cannot be resolved.
std::string new_file_identity(const char *path);

// Makes the file path, where nothing may be, writes the size bytes of data
// to it, flushes them to the disk and closes it. Returns 0, or the C
// library's error number of what failed, the file it made removed again.
int new_file_write(const char *path, const char *data, size_t size);

#endif
