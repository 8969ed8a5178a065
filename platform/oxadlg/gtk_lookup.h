// GTK's functions, for what the toolkit's own calls cannot do. The toolkit
// has loaded GTK, so they are looked up at run time and the build needs no
// GTK headers; a caller goes without when one is missing (null).
#pragma once

#include <dlfcn.h>

namespace oxadlg {

template <class F>
F GtkFunction(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace oxadlg
