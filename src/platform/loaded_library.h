// Functions of libraries loaded at run time (dlopen) when they are first needed, so that
// a program that never needs them does not pay for them at start-up.
//
// A record of such functions names each one once, as X(symbol, member) in a list macro,
// and expands the list twice: with LIBRARY_FUNCTION_MEMBER into its members, each of the
// function's own pointer type, and with BIND_LIBRARY_FUNCTION into their binding.
#pragma once

#include <dlfcn.h>

// Whether the libraries of a record are there: tried once, the answer kept.
struct LibraryLoad {
    bool tried = false;
    bool loaded = false;
};

// The answer of `load`, which runs on the first call only.
template <typename Load> bool load_once(LibraryLoad& state, Load load) {
    if (!state.tried) {
        state.tried = true;
        state.loaded = load();
    }
    return state.loaded;
}

// The library of this file name (a soname); nullptr when it is not installed.
inline void* open_library(const char* file) {
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

// Binds `function` to the symbol `name` of `library`; false when it has none.
template <typename F> bool bind_symbol(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

#define LIBRARY_FUNCTION_MEMBER(symbol, member) decltype(&::symbol) member = nullptr;
// `library LIST(BIND_LIBRARY_FUNCTION)`, with `library` the opened library (or nullptr) and
// `functions` the record in scope, binds the members one after the other and is false from
// the first symbol missing on.
#define BIND_LIBRARY_FUNCTION(symbol, member) &&bind_symbol(library, functions.member, #symbol)
