#include "codecs/shared_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "tools/log.h"

namespace {

std::mutex& openedLock()
{
    static std::mutex lock;
    return lock;
}

// Every soname asked for, with its handle (null when it could not be
// opened, so that the reason is logged once and the loader not asked again).
std::map<std::string, void*>& opened()
{
    static std::map<std::string, void*> libraries;
    return libraries;
}

}  // namespace

void* openlibraryonce(const char* soname)
{
    const std::lock_guard<std::mutex> hold(openedLock());
    auto found = opened().find(soname);
    if (found != opened().end()) return found->second;
    // RTLD_NOW: a missing function shows now, not in the middle of a
    // picture; RTLD_LOCAL: the library's names stay out of every other
    // library's lookups.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        kplog(std::string("openlibraryonce: ") + soname + " could not be opened: " + (reason ? reason : "?"));
    }
    opened().emplace(soname, handle);
    return handle;
}

void* libraryfunction(void* library, const char* soname, const char* name)
{
    void* address = library ? dlsym(library, name) : nullptr;
    if (library && address == nullptr) {
        kplog(std::string("libraryfunction: ") + soname + " has no " + name + ".");
    }
    return address;
}
