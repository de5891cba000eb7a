/*
 * Opens a group of shared libraries once, in a set order, and finds functions in them by name.
 * Resolve calls Open itself, so whichever comes first, a preload or a forwarding function's first
 * call, loads the whole group.
 */
#include "playback/engine/lazylibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace zengine {

LazyLibraries::LazyLibraries(const char* what, std::initializer_list<const char*> sonames)
    : what_(what), sonames_(sonames) {}

void LazyLibraries::Open() {
  std::call_once(opened_, [this] {
    for (const char* soname : sonames_) {
      // RTLD_LOCAL keeps the group's symbols out of the global scope, so they are reached only
      // through these handles.
      void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
      if (!handle) {
        std::fprintf(stderr, "zovalis: %s\n", dlerror());
        std::abort();
      }
      handles_.push_back(handle);
    }
  });
}

void* LazyLibraries::Resolve(const char* name) {
  // Open's call_once finishes filling handles_ before any caller goes on, even on a thread that
  // did not open, so the loop below reads it without a lock.
  Open();
  for (void* handle : handles_) {
    if (void* f = dlsym(handle, name)) return f;
  }
  std::fprintf(stderr, "zovalis: %s has no function %s\n", what_, name);
  std::abort();
}

}  // namespace zengine
