// libcurl, opened on first use rather than at start (see lazylibrary.h): with the TLS,
// Kerberos and directory libraries it brings, it cost a start more than any other library
// the window does not need. Both the engine's stream downloads and the catalogue's HTTP
// client call it through the functions defined here.
//
// A libcurl function the program starts to use is added below; until it is, the link
// fails with its name.

// The header's type-checking macros would otherwise rename the definitions below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "playback/engine/engine.h"
#include "playback/engine/lazylibrary.h"

namespace {

// The library the build linked against, by the name its loader entry carries.
zengine::LazyLibraries& Curl() {
  static zengine::LazyLibraries libraries("libcurl", {ZOVALIS_CURL_SONAME});
  return libraries;
}

}  // namespace

namespace zengine {

void PreloadNetwork() { Curl().Open(); }

}  // namespace zengine

#define ZOVALIS_CURL_CALL(ret, name, params, args) ZOVALIS_LAZY_CALL(Curl(), ret, name, params, args)

ZOVALIS_CURL_CALL(CURLcode, curl_global_init, (long flags), (flags))
ZOVALIS_CURL_CALL(CURL *, curl_easy_init, (void), ())
ZOVALIS_CURL_CALL(void, curl_easy_cleanup, (CURL *curl), (curl))
ZOVALIS_CURL_CALL(const char *, curl_easy_strerror, (CURLcode code), (code))
ZOVALIS_CURL_CALL(struct curl_slist *, curl_slist_append, (struct curl_slist *list, const char *data), (list, data))
ZOVALIS_CURL_CALL(void, curl_slist_free_all, (struct curl_slist *list), (list))
ZOVALIS_CURL_CALL(CURLM *, curl_multi_init, (void), ())
ZOVALIS_CURL_CALL(CURLMcode, curl_multi_cleanup, (CURLM *multi_handle), (multi_handle))
ZOVALIS_CURL_CALL(CURLMcode, curl_multi_add_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
ZOVALIS_CURL_CALL(CURLMcode, curl_multi_remove_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
ZOVALIS_CURL_CALL(CURLMcode, curl_multi_perform, (CURLM *multi_handle, int *running_handles), (multi_handle, running_handles))
ZOVALIS_CURL_CALL(CURLMcode, curl_multi_poll, (CURLM *multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int *ret), (multi_handle, extra_fds, extra_nfds, timeout_ms, ret))
ZOVALIS_CURL_CALL(CURLMcode, curl_multi_wakeup, (CURLM *multi_handle), (multi_handle))
ZOVALIS_CURL_CALL(CURLMsg *, curl_multi_info_read, (CURLM *multi_handle, int *msgs_in_queue), (multi_handle, msgs_in_queue))

// The two functions with a variable argument take exactly one value, whose type the
// option or the information code tells; it is read and passed on as libcurl reads it.
extern "C" CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...) {
  static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(Curl().Resolve("curl_easy_setopt"));
  va_list ap;
  va_start(ap, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    rc = real(curl, option, va_arg(ap, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT)
    rc = real(curl, option, va_arg(ap, void *));
  else if (option < CURLOPTTYPE_OFF_T)
    rc = real(curl, option, va_arg(ap, void (*)()));
  else if (option < CURLOPTTYPE_BLOB)
    rc = real(curl, option, va_arg(ap, curl_off_t));
  else
    rc = real(curl, option, va_arg(ap, void *));
  va_end(ap);
  return rc;
}

// Every information code is answered through one pointer.
extern "C" CURLcode curl_easy_getinfo(CURL *curl, CURLINFO info, ...) {
  static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(Curl().Resolve("curl_easy_getinfo"));
  va_list ap;
  va_start(ap, info);
  void *answer = va_arg(ap, void *);
  va_end(ap);
  return real(curl, info, answer);
}
