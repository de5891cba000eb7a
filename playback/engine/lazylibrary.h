// Shared libraries opened on first use rather than at start.
//
// Loading and relocating a library (and the libraries it brings) is paid before main for
// every library the program links. Those only playback, the network, mail or CD reading
// need are opened instead on the first call of one of their functions, from whichever
// thread makes it: each such function is defined in the program with the signature of the
// library's own header (the compiler checks it against that declaration) and forwards to
// the real one, looked up once in the library's scope.
#pragma once

#include <initializer_list>
#include <mutex>
#include <vector>

namespace zengine {

class LazyLibraries {
 public:
  // `what` names the group in messages; `sonames` are opened in order on first use.
  LazyLibraries(const char* what, std::initializer_list<const char*> sonames);
  // Opens the libraries once. A library that cannot be opened ends the program, as the
  // loader would have at start.
  void Open();
  // The address of the libraries' function `name`, opening them first. Looked up in the
  // libraries' own scopes (and those of the libraries they need), never the program's,
  // where `name` is the forwarding function.
  void* Resolve(const char* name);

 private:
  const char* what_;
  std::vector<const char*> sonames_;
  std::vector<void*> handles_;
  std::once_flag opened_;
};

}  // namespace zengine

// Defines the library function `name` (return type `ret`, parameters `params`) as a call
// of the real one with `args`, found through `libraries` (a LazyLibraries&) once.
#define ZOVALIS_LAZY_CALL(libraries, ret, name, params, args)                        \
  extern "C" ret name params {                                                        \
    static const auto real = reinterpret_cast<decltype(&name)>((libraries).Resolve(#name)); \
    return real args;                                                                 \
  }
