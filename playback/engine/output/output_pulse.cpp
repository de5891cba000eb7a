#include "playback/engine/output/output_pulse.h"

#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "playback/engine/engine.h"

namespace zengine {

namespace {
// How long Open waits for the server, all steps together: a dead socket fails at
// once, but a hung server or an unanswered network address must not freeze start-up.
constexpr pa_usec_t kOpenTimeout = 3 * PA_USEC_PER_SEC;
// The server's requests come a decoding step at a time: the channels decode 2048
// frames per step (46 ms at 44.1 kHz); kept within 30-60 ms at unusual rates.
size_t StepFrames(int rate) {
  const auto r = static_cast<size_t>(rate);
  return std::clamp<size_t>(2048, r * 3 / 100, r * 6 / 100);
}
// Steps queued in all. With the latency adjusted by the server, the sink's buffer holds
// (all - 2 steps) / 2, about 90 ms as other players ask: the sound server then mixes
// and wakes half as often as with a shorter one, for the same sound. What is queued is
// never heard late: a volume change rewrites it and a pause or seek drops it.
constexpr size_t kQueuedSteps = 6;
// While a start's first sound goes out the queue is three steps: the sink's buffer is
// then half a step (about 23 ms), and the first sound is heard that much sooner. Once the
// sound has played for kSteadyAfter, the queue grows to kQueuedSteps.
constexpr size_t kStartSteps = 3;
constexpr pa_usec_t kSteadyAfter = 2 * PA_USEC_PER_SEC;
// While starting, how long the output waits for sound before it plays silence as
// usual, and how often it looks for sound meanwhile.
constexpr pa_usec_t kPrimeLimit = 300 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kPrimeRetry = 5 * PA_USEC_PER_MSEC;
// The sound kept (before the gain) for a volume change to rewrite: more than all
// that can be queued.
constexpr int kKeptMs = 500;
constexpr char kClientName[] = "Zovalis";
// The sound goes to the server as 16-bit samples, the sinks' usual format: the server
// then mixes them as they come instead of converting every sample.
using Sample = int16_t;
constexpr pa_sample_format_t kSampleFormat = PA_SAMPLE_S16NE;

// `n` samples of `from` times `gain` into `to`, rounded and clipped to 16 bits.
void ToSamples(const float* from, size_t n, float gain, Sample* to) {
  const float scale = gain * 32768.0f;
  for (size_t i = 0; i < n; ++i)
    to[i] = static_cast<Sample>(std::lrint(std::clamp(from[i] * scale, -32768.0f, 32767.0f)));
}

// Holds the mainloop lock for a scope, unless already on the mainloop thread (where
// libpulse holds it for us and locking again would deadlock).
class MainloopLock {
 public:
  explicit MainloopLock(pa_threaded_mainloop* m)
      : m_(pa_threaded_mainloop_in_thread(m) ? nullptr : m) {
    if (m_) pa_threaded_mainloop_lock(m_);
  }
  ~MainloopLock() {
    if (m_) pa_threaded_mainloop_unlock(m_);
  }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;

 private:
  pa_threaded_mainloop* m_;
};

void Unref(pa_operation* op) {
  if (op) pa_operation_unref(op);
}
}  // namespace

PulseOutput::~PulseOutput() { Close(); }

// Waits on the mainloop (lock held) until done() or the Open deadline.
template <class Done>
bool PulseOutput::WaitLocked(Done done) {
  while (!done()) {
    if (timed_out_) return false;
    pa_threaded_mainloop_wait(mainloop_);
  }
  return true;
}

// Called with the mainloop lock held: releases it, closes everything, returns code.
int PulseOutput::Abandon(int code) {
  if (deadline_) {
    pa_threaded_mainloop_get_api(mainloop_)->time_free(deadline_);
    deadline_ = nullptr;
  }
  pa_threaded_mainloop_unlock(mainloop_);
  Close();
  return code;
}

int PulseOutput::Open(int rate, int channels, PullFn pull) {
  if (mainloop_) return kErrAlready;
  const pa_sample_spec sampleFormat{kSampleFormat, static_cast<uint32_t>(rate),
                            static_cast<uint8_t>(channels)};
  if (!pull || channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX) || rate <= 0 ||
      !pa_sample_spec_valid(&sampleFormat))
    return kErrFormat;
  rate_ = rate;
  channels_ = channels;
  pull_ = std::move(pull);
  timed_out_ = false;
  started_ = false;
  priming_ = true;
  ringFrames_ = std::max<size_t>(1, static_cast<size_t>(rate) * kKeptMs / 1000);
  ring_.assign(ringFrames_ * static_cast<size_t>(channels), 0.0f);
  ringEnd_ = 0;
  ringFill_ = 0;

  mainloop_ = pa_threaded_mainloop_new();
  if (!mainloop_) return kErrMem;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kClientName);
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), kClientName,
                                          props);
  pa_proplist_free(props);
  if (!context_) {
    Close();
    return kErrMem;
  }
  pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);

  pa_threaded_mainloop_lock(mainloop_);
  if (pa_threaded_mainloop_start(mainloop_) < 0) return Abandon(kErrDriver);
  deadline_ = pa_context_rttime_new(context_, pa_rtclock_now() + kOpenTimeout,
                                    &PulseOutput::OnTimeout, this);
  // Never spawn a server: a missing one is reported, the user's session owns it.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return Abandon(kErrDriver);
  const bool connected = WaitLocked([this] {
    const pa_context_state_t s = pa_context_get_state(context_);
    return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
  });
  if (!connected || pa_context_get_state(context_) != PA_CONTEXT_READY) return Abandon(kErrDriver);

  pa_channel_map map;
  pa_channel_map_init_auto(&map, static_cast<unsigned>(channels), PA_CHANNEL_MAP_DEFAULT);
  {
    std::lock_guard<std::mutex> guard(mu_);
    stream_ = pa_stream_new(context_, kClientName, &sampleFormat, &map);
  }
  if (!stream_) return Abandon(kErrFormat);
  pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseOutput::OnWrite, this);
  // tlength: the whole delay; minreq: the size of a request; prebuf: the sound the
  // server waits for before it plays (one step: the first sound is not held back).
  stepBytes_ = StepFrames(rate) * pa_frame_size(&sampleFormat);
  steady_ = false;
  const pa_buffer_attr attr = Queue(kStartSteps);
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
      PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
    return Abandon(kErrFormat);
  const bool ready = WaitLocked([this] {
    const pa_stream_state_t s = pa_stream_get_state(stream_);
    return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
  });
  if (!ready || pa_stream_get_state(stream_) != PA_STREAM_READY) {
    // The connection went down meanwhile, or the server refused the stream.
    return Abandon(PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) && !timed_out_ ? kErrFormat
                                                                                   : kErrDriver);
  }
  pa_threaded_mainloop_get_api(mainloop_)->time_free(deadline_);
  deadline_ = nullptr;
  pa_threaded_mainloop_unlock(mainloop_);
  return kOk;
}

void PulseOutput::Start() {
  if (!mainloop_) return;
  MainloopLock lock(mainloop_);
  std::lock_guard<std::mutex> guard(mu_);
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  const pa_buffer_attr startQueue = Queue(kStartSteps);
  started_ = true;
  priming_ = true;
  primeUntil_ = pa_rtclock_now() + kPrimeLimit;
  // The short queue again for this start's first sound (asked before the stream plays:
  // the server takes requests in order).
  if (steady_) {
    Unref(pa_stream_set_buffer_attr(stream_, &startQueue, nullptr, nullptr));
    steady_ = false;
  }
  if (steadyTimer_)
    pa_context_rttime_restart(context_, steadyTimer_, pa_rtclock_now() + kSteadyAfter);
  else
    steadyTimer_ = pa_context_rttime_new(context_, pa_rtclock_now() + kSteadyAfter, &PulseOutput::OnSteadyTimer, this);
  Unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
  // The server asked for its buffer while corked: the first sound goes in at once
  // (on the mainloop thread, where the mix is pulled) if the decoder has some, else
  // as soon as it has.
  ArmPrimeTimer(0);
}

void PulseOutput::Pause() {
  if (!mainloop_) return;
  MainloopLock lock(mainloop_);
  std::lock_guard<std::mutex> guard(mu_);
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  Unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
  // What is queued belongs to sources that left: it must not play on the next Start.
  Unref(pa_stream_flush(stream_, nullptr, nullptr));
  started_ = false;
  StopPriming();
  priming_ = true;  // nothing is written while corked but sound
  ringFill_ = 0;
}

void PulseOutput::Flush() {
  if (!mainloop_) return;
  MainloopLock lock(mainloop_);
  std::lock_guard<std::mutex> guard(mu_);
  if (!stream_ || !started_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  Unref(pa_stream_flush(stream_, nullptr, nullptr));
  ringFill_ = 0;
  // The server now asks for its whole buffer: it gets the new sound, not silence
  // written ahead of it while the decoder refills.
  priming_ = true;
  primeUntil_ = pa_rtclock_now() + kPrimeLimit;
  ArmPrimeTimer(0);
}

void PulseOutput::SetGain(float gain) {
  if (!mainloop_) return;
  MainloopLock lock(mainloop_);
  std::lock_guard<std::mutex> guard(mu_);
  if (gain == gain_) return;
  gain_ = gain;
  if (!stream_ || !started_ || ringFill_ == 0 || pa_stream_get_state(stream_) != PA_STREAM_READY)
    return;
  // The sound not heard yet is the measured latency's worth of the newest frames;
  // 20 ms more covers the time since the last timing update (what lies before the
  // server's read position is either replayed from its rewind history or dropped).
  size_t frames = ringFill_;
  pa_usec_t usec = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream_, &usec, &negative) >= 0 && !negative) {
    const auto latency = static_cast<size_t>(usec * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
    frames = std::min(frames, latency + static_cast<size_t>(rate_) / 50);
  }
  if (frames == 0) return;
  const auto ch = static_cast<size_t>(channels_);
  rewrite_.resize(frames * ch);
  size_t from = (ringEnd_ + ringFrames_ - frames) % ringFrames_;
  for (size_t done = 0; done < frames;) {
    const size_t run = std::min(frames - done, ringFrames_ - from);
    ToSamples(ring_.data() + from * ch, run * ch, gain, rewrite_.data() + done * ch);
    done += run;
    from = (from + run) % ringFrames_;
  }
  // Written over the same frames, ending where the stream's writing stands: the server
  // keeps its place and plays the new gain from the next frame it reads.
  const size_t bytes = frames * ch * sizeof(Sample);
  pa_stream_write(stream_, rewrite_.data(), bytes, nullptr, -static_cast<int64_t>(bytes),
                  PA_SEEK_RELATIVE);
}

void PulseOutput::Close() {
  if (!mainloop_) return;
  {
    MainloopLock lock(mainloop_);
    std::lock_guard<std::mutex> guard(mu_);
    StopPriming();
    if (steadyTimer_) {
      pa_threaded_mainloop_get_api(mainloop_)->time_free(steadyTimer_);
      steadyTimer_ = nullptr;
    }
    if (stream_) {
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
  }
  // Stops and joins the mainloop thread (harmless if it never started).
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
  mainloop_ = nullptr;
  pull_ = nullptr;
}

size_t PulseOutput::QueuedFrames() const {
  if (!mainloop_) return 0;
  MainloopLock lock(mainloop_);
  std::lock_guard<std::mutex> guard(mu_);
  pa_usec_t usec = 0;
  int negative = 0;
  if (!stream_ || pa_stream_get_latency(stream_, &usec, &negative) < 0 || negative) return 0;
  return static_cast<size_t>(usec * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
}

// Mainloop thread.
void PulseOutput::OnContextState(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->mainloop_, 0);
}

// Mainloop thread.
void PulseOutput::OnStreamState(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->mainloop_, 0);
}

// Mainloop thread: the Open deadline passed.
void PulseOutput::OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  out->timed_out_ = true;
  pa_threaded_mainloop_signal(out->mainloop_, 0);
}

// Mainloop thread: the server asks for more sound.
void PulseOutput::OnWrite(pa_stream*, size_t, void* self) { static_cast<PulseOutput*>(self)->Fill(); }

// Mainloop thread: while starting, looks again for sound.
void PulseOutput::OnPrimeTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  static_cast<PulseOutput*>(self)->Fill();
}

pa_buffer_attr PulseOutput::Queue(size_t steps) const {
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(stepBytes_ * steps);
  attr.prebuf = static_cast<uint32_t>(stepBytes_);
  attr.minreq = static_cast<uint32_t>(stepBytes_);
  attr.fragsize = static_cast<uint32_t>(-1);
  return attr;
}

// Mainloop thread: the first sound has played a while; the queue grows to its steady
// length. The server then asks for the steps added: they are written from the sound
// there is, as while starting, and never as silence ahead of sound still decoding.
void PulseOutput::OnSteadyTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  std::lock_guard<std::mutex> guard(out->mu_);
  if (!out->stream_ || !out->started_ || out->steady_ || pa_stream_get_state(out->stream_) != PA_STREAM_READY)
    return;
  out->steady_ = true;
  const pa_buffer_attr queue = out->Queue(kQueuedSteps);
  Unref(pa_stream_set_buffer_attr(out->stream_, &queue, nullptr, nullptr));
  out->priming_ = true;
  out->primeUntil_ = pa_rtclock_now() + kPrimeLimit;
  out->ArmPrimeTimer(0);
}

void PulseOutput::ArmPrimeTimer(pa_usec_t delay) {
  const pa_usec_t at = pa_rtclock_now() + delay;
  if (primeTimer_)
    pa_context_rttime_restart(context_, primeTimer_, at);
  else
    primeTimer_ = pa_context_rttime_new(context_, at, &PulseOutput::OnPrimeTimer, this);
}

void PulseOutput::StopPriming() {
  priming_ = false;
  if (primeTimer_) {
    pa_threaded_mainloop_get_api(mainloop_)->time_free(primeTimer_);
    primeTimer_ = nullptr;
  }
}

// Mainloop thread (or its lock held): writes what the server asked for, pulled from the
// mix into libpulse's buffers with the gain applied, and kept before the gain for a
// volume change. While priming only sound is written; once the server's request is met
// with sound, or the time limit passed, what the sources lack is written as silence.
void PulseOutput::Fill() {
  std::lock_guard<std::mutex> guard(mu_);
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  if (priming_ && started_ && pa_rtclock_now() >= primeUntil_) StopPriming();
  const auto ch = static_cast<size_t>(channels_);
  const size_t frameBytes = sizeof(Sample) * ch;
  size_t want = pa_stream_writable_size(stream_);
  if (want == static_cast<size_t>(-1)) return;
  while (want >= frameBytes) {
    void* data = nullptr;
    size_t size = want;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
    size = std::min(size, want);
    size -= size % frameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    const size_t frames = size / frameBytes;
    if (dry_.size() < frames * ch) dry_.resize(frames * ch);
    size_t got = std::min(pull_(dry_.data(), frames), frames);
    if (!priming_) {
      std::fill(dry_.begin() + static_cast<std::ptrdiff_t>(got * ch),
                dry_.begin() + static_cast<std::ptrdiff_t>(frames * ch), 0.0f);
      got = frames;
    } else if (got == 0) {
      pa_stream_cancel_write(stream_);
      if (started_) ArmPrimeTimer(kPrimeRetry);
      return;
    }
    // Kept before the gain: a volume change rewrites these frames.
    for (size_t done = 0; done < got;) {
      const size_t run = std::min(got - done, ringFrames_ - ringEnd_);
      std::copy_n(dry_.data() + done * ch, run * ch, ring_.data() + ringEnd_ * ch);
      done += run;
      ringEnd_ = (ringEnd_ + run) % ringFrames_;
    }
    ringFill_ = std::min(ringFrames_, ringFill_ + got);
    ToSamples(dry_.data(), got * ch, gain_, static_cast<Sample*>(data));
    if (pa_stream_write(stream_, data, got * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    want -= got * frameBytes;
    if (got < frames) {  // priming: the decoder has no more yet
      if (started_) ArmPrimeTimer(kPrimeRetry);
      return;
    }
  }
  // The request is met with sound: from now on a lack of sound is played as silence.
  if (priming_ && started_) StopPriming();
}

}  // namespace zengine
