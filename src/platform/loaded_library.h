// Functions of a library loaded at run time (dlopen), bound by name.
#pragma once

#include <dlfcn.h>

// Binds `function` to the symbol `name` of `library`; false when it has none.
template <typename F> bool bind_symbol(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}
