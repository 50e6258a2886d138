// SPDX-License-Identifier: MIT
#pragma once
// Libraries the sound thread loads when the first bell rings, never unloaded.
// Linked into the program, libcanberra and GIO and the dozen libraries they
// bring (GObject, libvorbis, libltdl, libmount ...) would be loaded, a few
// milliseconds and megabytes, before the game's window could open.

#include <QByteArray>
#include <dlfcn.h>

namespace formkit {

/// Binds a function of a loaded library; false when the library lacks it.
template <class Function>
bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

/// Loads a library by its file name; where it cannot be loaded, `why` says so.
inline void* openLibrary(const char* file, QByteArray& why)
{
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        why = dlerror();
    return library;
}

}  // namespace formkit
