/*
 * Keeps the sources in a vector under one mutex and sums them into the output's buffer. Add,
 * Remove, Count and IsOnly hold the lock briefly on other threads. PullDry holds it for a whole
 * mix, which is what makes Remove wait until a mix in progress ends. Pull applies the volume from
 * an atomic, outside the lock.
 */
#include "playback/engine/output/mixer.h"

#include <algorithm>

namespace zengine {

Mixer::Mixer(int channels) : channels_(channels) {}

void Mixer::Add(std::shared_ptr<MixerSource> source) {
  if (!source) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(std::move(source));
}

void Mixer::Remove(const MixerSource* source) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(sources_, [source](const auto& s) { return s.get() == source; });
}

size_t Mixer::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sources_.size();
}

bool Mixer::IsOnly(const MixerSource* source) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sources_.size() == 1 && sources_.front().get() == source;
}

void Mixer::SetVolume(int volume) { volume_.store(std::clamp(volume, 0, 100)); }

// Output thread.
size_t Mixer::Pull(float* dst, size_t frames) {
  PullDry(dst, frames);
  const int volume = volume_.load();
  if (volume != 100) {
    const float gain = static_cast<float>(volume) / 100.0f;
    const size_t samples = frames * static_cast<size_t>(channels_);
    for (size_t i = 0; i < samples; ++i) dst[i] *= gain;
  }
  return frames;
}

// Output thread.
size_t Mixer::PullDry(float* dst, size_t frames) {
  std::fill(dst, dst + frames * static_cast<size_t>(channels_), 0.0f);
  size_t sound = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& source : sources_)
    sound = std::max(sound, std::min(source->MixInto(dst, frames, channels_), frames));
  return sound;
}

}  // namespace zengine
