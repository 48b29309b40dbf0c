// The command line as the system gives it.
#ifndef ARGUMENTS_H
#define ARGUMENTS_H

// Replaces *argc and *argv with the command line in UTF-8 where the system
// hands it over otherwise: Windows gives it in UTF-16, and the C library's
// argv would have lost what the ANSI code page lacks (a folder named
// C:\Users\张伟). Elsewhere, leaves them as they are.
void system_arguments(int *argc, char ***argv);

#endif
