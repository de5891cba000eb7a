// PulseOutput: plays the mix through a PulseAudio server (PipeWire desktops serve
// the same protocol), one playback stream on the default sink.
//
// libpulse runs its own thread (pa_threaded_mainloop); the stream's write callback
// pulls the mix there. The stream starts corked and the engine un-corks it only
// while at least one source plays, so an idle program sends nothing and costs no CPU.
//
// Buffering: the server asks for sound a decoding step at a time (2048 frames, 46 ms
// at 44.1 kHz) and keeps four steps queued, half of them at the sink, so both the
// server and this program wake about twenty times a second. What depends on that
// delay stays exact: positions, titles and the analyser subtract the measured
// latency; a pause or the last source leaving corks and flushes; a volume change
// rewrites the sound already queued with the new gain, so it is heard at once.
// Starting: until the first request is met with sound, only sound is written (no
// silence ahead of it), retried every few milliseconds while the decoder catches up.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>
#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "playback/engine/output/output.h"

namespace zengine {

class PulseOutput : public Output {
 public:
  PulseOutput() = default;
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Connects to the server named by the usual client configuration (PULSE_SERVER,
  // client.conf, $XDG_RUNTIME_DIR/pulse/native), never spawning one, waiting at most
  // a few seconds; kErrDriver when no server answers, kErrFormat when it refuses
  // the stream.
  int Open(int rate, int channels, PullFn pull) override;
  void Start() override;
  void Pause() override;
  void Close() override;
  void SetGain(float gain) override;
  void Flush() override;
  const char* Name() const override { return "pulse"; }
  size_t QueuedFrames() const override;

 private:
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWrite(pa_stream* stream, size_t bytes, void* self);
  static void OnTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                        void* self);
  static void OnPrimeTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                           void* self);
  static void OnSteadyTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                            void* self);
  pa_buffer_attr Queue(size_t steps) const;  // the buffer of `steps` decoding steps queued
  void Fill();            // mainloop thread: takes mu_, writes what the server asked for
  void ArmPrimeTimer(pa_usec_t delay);  // mainloop lock and mu_ held: Fill after `delay`
  void StopPriming();     // mainloop lock and mu_ held
  template <class Done>
  bool WaitLocked(Done done);
  int Abandon(int code);  // lock held: unlocks, closes, returns code

  int rate_ = 0;
  int channels_ = 0;
  PullFn pull_;
  pa_threaded_mainloop* mainloop_ = nullptr;
  // Guards everything below that both libpulse's thread and the engine's threads use.
  // Taken after the mainloop lock (libpulse holds that one around every callback), and
  // before the mixer's lock (Fill pulls the mix while holding it). The mainloop lock
  // alone orders the two threads too, but it lives inside libpulse, where the thread
  // checker cannot see it; this one keeps every access visibly ordered.
  mutable std::mutex mu_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* deadline_ = nullptr;  // bounds the waits of Open
  // Set on the mainloop thread, read by the opening thread: atomic, since the mainloop
  // lock that orders the two is inside libpulse.
  std::atomic<bool> timed_out_{false};

  // Below: mainloop lock and mu_ held.
  float gain_ = 1.0f;
  bool started_ = false;   // un-corked
  // Only sound is written, no silence, until the first request is met or the time
  // limit passes (a station whose sound trickles in at its real pace).
  bool priming_ = true;
  pa_usec_t primeUntil_ = 0;
  pa_time_event* primeTimer_ = nullptr;
  size_t stepBytes_ = 0;     // one decoding step of sound, in bytes
  bool steady_ = false;      // the queue has its steady length (else the start's)
  pa_time_event* steadyTimer_ = nullptr;  // grows the queue once the first sound played
  std::vector<float> dry_;   // one pull, before the gain
  // The last frames written, before the gain, so a volume change can rewrite them.
  std::vector<float> ring_;
  size_t ringFrames_ = 0;    // capacity in frames
  size_t ringEnd_ = 0;       // frame slot after the newest
  size_t ringFill_ = 0;      // frames held
  std::vector<int16_t> rewrite_;
};

}  // namespace zengine
