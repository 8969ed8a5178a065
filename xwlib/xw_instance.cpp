// The module handle, in a file of its own: the toolkit reads it without
// bringing in the program entry.
#include "xwlib/xw_entry.h"

void* XwInstance = nullptr;
