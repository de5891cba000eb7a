// libpulse, opened on first use rather than at start (see lazylibrary.h): the engine's
// first connection to the sound server opens it on the worker that starts the engine, so
// the twenty or so libraries it brings (the sound-file codecs of its sample cache among
// them) load beside the interface's start instead of before it.
//
// A libpulse function the output starts to use is added below; until it is, the link
// fails with its name.
#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/channelmap.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "playback/engine/lazylibrary.h"

namespace {

// The library the build linked against, by the name its loader entry carries.
zengine::LazyLibraries& Pulse() {
  // A function-local static, so it is built on the first call to Pulse() rather than at program
  // start, and the language guarantees that construction runs once even when several threads make
  // that first call together. It holds the name "libpulse" and a list with the one entry
  // ZOVALIS_PULSE_SONAME, the library name the build supplies, and it lives until the program
  // exits.
  static zengine::LazyLibraries libraries("libpulse", {ZOVALIS_PULSE_SONAME});
  // Returned by reference, so every wrapper below works through this same object and never through
  // a copy.
  return libraries;
}

}  // namespace

// Binds each wrapper to Pulse(). The call is passed as macro text, so every place
// ZOVALIS_LAZY_CALL expands it calls Pulse() again, which is cheap once the static exists. params
// is the parameter list with its types and args is the same names in the same order without them.
// For pa_threaded_mainloop_signal, params is (pa_threaded_mainloop *m, int wait_for_accept) and
// args is (m, wait_for_accept). A name left out of args, or given in another order, is passed
// wrongly.
#define ZOVALIS_PULSE_CALL(ret, name, params, args) ZOVALIS_LAZY_CALL(Pulse(), ret, name, params, args)

// One line per libpulse function that PulseOutput calls, grouped as mainloop, property list,
// context, then timing, operation, sample and stream. Each return type and parameter list repeats
// the declaration in the pulse headers included above. A function with no parameters is written as
// (void) with empty args (). The timer functions pa_context_rttime_new and
// pa_context_rttime_restart serve all three of the output's timers: the Open deadline, the priming
// retry and the steady-queue switch. State checks such as PA_CONTEXT_IS_GOOD need no line here,
// since they are macros in the headers rather than library functions.
ZOVALIS_PULSE_CALL(pa_threaded_mainloop *, pa_threaded_mainloop_new, (void), ())
ZOVALIS_PULSE_CALL(void, pa_threaded_mainloop_free, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(int, pa_threaded_mainloop_start, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop *m, int wait_for_accept), (m, wait_for_accept))
ZOVALIS_PULSE_CALL(int, pa_threaded_mainloop_in_thread, (pa_threaded_mainloop *m), (m))
ZOVALIS_PULSE_CALL(pa_mainloop_api *, pa_threaded_mainloop_get_api, (pa_threaded_mainloop *m), (m))

ZOVALIS_PULSE_CALL(pa_proplist *, pa_proplist_new, (void), ())
ZOVALIS_PULSE_CALL(void, pa_proplist_free, (pa_proplist *p), (p))
ZOVALIS_PULSE_CALL(int, pa_proplist_sets, (pa_proplist *p, const char *key, const char *value), (p, key, value))

ZOVALIS_PULSE_CALL(pa_context *, pa_context_new_with_proplist,
                   (pa_mainloop_api *mainloop, const char *name, const pa_proplist *proplist), (mainloop, name, proplist))
ZOVALIS_PULSE_CALL(void, pa_context_unref, (pa_context *c), (c))
ZOVALIS_PULSE_CALL(void, pa_context_set_state_callback, (pa_context *c, pa_context_notify_cb_t cb, void *userdata),
                   (c, cb, userdata))
ZOVALIS_PULSE_CALL(pa_context_state_t, pa_context_get_state, (const pa_context *c), (c))
ZOVALIS_PULSE_CALL(int, pa_context_connect,
                   (pa_context *c, const char *server, pa_context_flags_t flags, const pa_spawn_api *api),
                   (c, server, flags, api))
ZOVALIS_PULSE_CALL(void, pa_context_disconnect, (pa_context *c), (c))
ZOVALIS_PULSE_CALL(pa_time_event *, pa_context_rttime_new,
                   (const pa_context *c, pa_usec_t usec, pa_time_event_cb_t cb, void *userdata), (c, usec, cb, userdata))
ZOVALIS_PULSE_CALL(void, pa_context_rttime_restart, (const pa_context *c, pa_time_event *e, pa_usec_t usec), (c, e, usec))

ZOVALIS_PULSE_CALL(void, pa_operation_unref, (pa_operation *o), (o))
ZOVALIS_PULSE_CALL(pa_usec_t, pa_rtclock_now, (void), ())
ZOVALIS_PULSE_CALL(size_t, pa_frame_size, (const pa_sample_spec *format), (format))
ZOVALIS_PULSE_CALL(int, pa_sample_spec_valid, (const pa_sample_spec *format), (format))
ZOVALIS_PULSE_CALL(pa_channel_map *, pa_channel_map_init_auto, (pa_channel_map *m, unsigned channels, pa_channel_map_def_t def),
                   (m, channels, def))

ZOVALIS_PULSE_CALL(pa_stream *, pa_stream_new,
                   (pa_context *c, const char *name, const pa_sample_spec *ss, const pa_channel_map *map), (c, name, ss, map))
ZOVALIS_PULSE_CALL(void, pa_stream_unref, (pa_stream *s), (s))
ZOVALIS_PULSE_CALL(pa_stream_state_t, pa_stream_get_state, (const pa_stream *p), (p))
ZOVALIS_PULSE_CALL(void, pa_stream_set_state_callback, (pa_stream *s, pa_stream_notify_cb_t cb, void *userdata),
                   (s, cb, userdata))
ZOVALIS_PULSE_CALL(void, pa_stream_set_write_callback, (pa_stream *p, pa_stream_request_cb_t cb, void *userdata),
                   (p, cb, userdata))
ZOVALIS_PULSE_CALL(int, pa_stream_connect_playback,
                   (pa_stream *s, const char *dev, const pa_buffer_attr *attr, pa_stream_flags_t flags,
                    const pa_cvolume *volume, pa_stream *sync_stream),
                   (s, dev, attr, flags, volume, sync_stream))
ZOVALIS_PULSE_CALL(int, pa_stream_disconnect, (pa_stream *s), (s))
ZOVALIS_PULSE_CALL(pa_operation *, pa_stream_cork, (pa_stream *s, int b, pa_stream_success_cb_t cb, void *userdata),
                   (s, b, cb, userdata))
ZOVALIS_PULSE_CALL(pa_operation *, pa_stream_flush, (pa_stream *s, pa_stream_success_cb_t cb, void *userdata),
                   (s, cb, userdata))
ZOVALIS_PULSE_CALL(pa_operation *, pa_stream_set_buffer_attr,
                   (pa_stream *s, const pa_buffer_attr *attr, pa_stream_success_cb_t cb, void *userdata),
                   (s, attr, cb, userdata))
ZOVALIS_PULSE_CALL(size_t, pa_stream_writable_size, (const pa_stream *p), (p))
ZOVALIS_PULSE_CALL(int, pa_stream_begin_write, (pa_stream *p, void **data, size_t *nbytes), (p, data, nbytes))
ZOVALIS_PULSE_CALL(int, pa_stream_cancel_write, (pa_stream *p), (p))
ZOVALIS_PULSE_CALL(int, pa_stream_write,
                   (pa_stream *p, const void *data, size_t nbytes, pa_free_cb_t free_cb, int64_t offset, pa_seek_mode_t seek),
                   (p, data, nbytes, free_cb, offset, seek))
ZOVALIS_PULSE_CALL(int, pa_stream_get_latency, (pa_stream *s, pa_usec_t *r_usec, int *negative), (s, r_usec, negative))
