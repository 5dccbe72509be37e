#pragma once
// Libraries that only a few rare formats need (libheif with its HEVC and
// AV1 decoders, libjxl with its SIMD runtime) are opened when the first
// such file is read, not when the program starts: loading them and running
// their start-up code cost about half of a short command's time, for files
// that most runs never see. Each reader lists the library's functions it
// calls; they are found by name once, and the reader calls them through
// pointers of exactly the types the library's own header declares.

#include <string>

// The library with the given file name (its soname, as the dynamic loader
// looks it up), opened once for the whole process and never closed; null
// when it cannot be opened, after one log line with the loader's reason.
void* openlibraryonce(const char* soname);

// The address of the function called name in library (from
// openlibraryonce); null, after one log line, when it has none.
void* libraryfunction(void* library, const char* soname, const char* name);

// Declares a member for each function of a list, with the type of the
// library's own declaration.
#define KP_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;

// Fills such a member from an open library; the enclosing function returns
// false when one is missing (a library of another version).
#define KP_LIBRARY_FIND(name)                                                 \
    if (void* address = libraryfunction(library, soname, #name)) {            \
        functions.name = reinterpret_cast<decltype(functions.name)>(address); \
    } else {                                                                  \
        return false;                                                         \
    }

// Defines the record Type of the functions LIST names (LIST(X) applies X to
// each name) and the finder that libraryfunctions<Type> calls. Used inside
// a reader's unnamed namespace.
#define KP_LIBRARY_FUNCTIONS(Type, LIST)                                     \
    struct Type {                                                            \
        LIST(KP_LIBRARY_POINTER)                                             \
    };                                                                       \
    [[maybe_unused]] bool findFunctions(Type& functions, const char* soname) \
    {                                                                        \
        void* library = openlibraryonce(soname);                             \
        if (library == nullptr) return false;                                \
        LIST(KP_LIBRARY_FIND)                                                \
        return true;                                                         \
    }

// The functions of the library soname, found on the first call; null when
// the library or one of them is missing (logged once).
template <class Functions>
const Functions* libraryfunctions(const char* soname)
{
    static Functions functions;
    static const bool found = findFunctions(functions, soname);
    return found ? &functions : nullptr;
}
