// The process entry of every program built on the toolkit.
#include "xwlib/xw_entry.h"

int main(int argc, char** argv) {
    XwStart(argc, argv);
}
