// Which card library the run has loaded, so that an engineer who doubts a
// result sees whether it came from the card or from the simulated card.
#ifndef CARD_LIBRARY_H
#define CARD_LIBRARY_H

#include <cstddef>

// The path of the loaded card library, as the system resolved it, into
// path (size bytes). Returns 0, or -1 when the system does not say.
int card_library_path(char *path, size_t size);

#endif
