/*
 * XwMain passes its arguments unchanged to CorvendMain and returns its result.
 */
#include "service/corvend.h"
#include "xwlib/xw_entry.h"

int XwMain(int argc, char** argv) {
    return CorvendMain(argc, argv);
}
