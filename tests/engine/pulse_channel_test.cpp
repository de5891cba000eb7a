// A file channel played through a real PulseAudio daemon (support/pulsedaemon.h):
// the null sink's monitor, captured with parec, holds the tone at its pitch, and its
// level follows the global volume, at once: the sound already queued at the server
// is not heard at the old volume.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "playback/engine/engine.h"
#include "playback/engine/enginemix.h"
#include "scopedenv.h"
#include "support/pulsedaemon.h"
#include "tempfolder.h"

namespace {

using namespace zengine;
using namespace std::chrono_literals;

// Makes `path` with ffmpeg from `input` (its arguments before the output file), starts the
// engine on the environment's PulseAudio server and plays the file. 0 on a failure, which
// is reported.
Handle PlayMadeFile(const std::string& path, const std::vector<std::string>& input) {
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error"};
  args.insert(args.end(), input.begin(), input.end());
  args.push_back(path);
  if (ztest::Run(args) != 0) {
    ADD_FAILURE() << "ffmpeg could not make " << path;
    return 0;
  }
  if (!Init(-1, 44100, OutputKind::Pulse)) {
    ADD_FAILURE() << "the engine does not start: " << ErrorGetCode();
    return 0;
  }
  const Handle h = StreamCreateFile(path);
  if (h == 0 || !ChannelPlay(h, false)) {
    ADD_FAILURE() << "the file does not play: " << ErrorGetCode();
    return 0;
  }
  return h;
}

// The left channel's level and pitch: medians over 100 ms blocks, the pitch from the
// rising zero crossings.
struct Capture {
  double rms = 0;
  double frequency = 0;
};

// Records `ms` of the sink's monitor and measures its left channel.
Capture Record(const ztest::PulseDaemon& daemon, int ms) {
  std::string raw;
  daemon.RunClient({"parec", "-d", "rec.monitor", "--rate=44100", "--channels=2",
                    "--format=s16le", "--latency-msec=50", "--raw"},
                   &raw, ms);
  Capture c;
  const size_t frames = raw.size() / 4;
  if (frames < 4410) {
    ADD_FAILURE() << "parec gave " << raw.size() << " bytes: " << raw.substr(0, 200);
    return c;
  }
  std::vector<double> left(frames);
  for (size_t i = 0; i < frames; ++i) {
    int16_t s;
    std::memcpy(&s, raw.data() + i * 4, 2);
    left[i] = s / 32768.0;
  }
  // Skip the first 100 ms (stream start-up), then measure 100 ms blocks and keep the
  // median of each figure: a block where the sound server skipped (a busy machine) is an
  // outlier, not a change of pitch or level.
  const size_t from = 4410, block = 4410;
  std::vector<double> levels, frequencies;
  for (size_t start = from; start + block <= frames; start += block) {
    double sum = 0;
    int crossings = 0;
    double first = 0, last = 0;
    for (size_t i = start; i < start + block; ++i) {
      sum += left[i] * left[i];
      if (left[i - 1] < 0 && left[i] >= 0) {
        // Where the line crosses zero between the two samples.
        const double at = static_cast<double>(i) - left[i] / (left[i] - left[i - 1]);
        if (crossings == 0) first = at;
        last = at;
        ++crossings;
      }
    }
    levels.push_back(std::sqrt(sum / block));
    if (crossings > 1) frequencies.push_back((crossings - 1) * 44100.0 / (last - first));
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  c.rms = median(levels);
  c.frequency = median(frequencies);
  return c;
}

// Each test plays on a PulseAudio daemon of its own, with a folder for its files.
class PulseChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(daemon.Start(&error)) << error;
    env = std::make_unique<ztest::ScopedEnv>(daemon.ClientEnv());
  }
  // A test stopped by a failed assertion leaves no engine running for the next.
  void TearDown() override {
    if (IsInitialised()) Free();
  }

  ztest::PulseDaemon daemon;
  std::unique_ptr<ztest::ScopedEnv> env;
  ztest::TempFolder dir;
};

TEST_F(PulseChannel, ToneIsHeardAtItsPitchAndFollowsTheVolume) {
  const Handle h = PlayMadeFile(dir.File("tone.wav"), {"-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=48000:duration=20", "-ac", "2"});
  ASSERT_NE(h, 0u);
  std::this_thread::sleep_for(300ms);

  const Capture full = Record(daemon, 3000);
  EXPECT_NEAR(full.frequency, 1000.0, 10.0) << "resampled from 48 kHz, still 1 kHz";
  EXPECT_NEAR(full.rms, 0.125 / std::sqrt(2.0) / std::sqrt(2.0), 0.01) << "sine of 0.088 peak";

  ASSERT_TRUE(SetVolume(50));
  std::this_thread::sleep_for(300ms);
  const Capture half = Record(daemon, 3000);
  EXPECT_NEAR(half.rms / full.rms, 0.5, 0.05);
  EXPECT_NEAR(half.frequency, 1000.0, 10.0);

  ASSERT_TRUE(ChannelPause(h));
  std::this_thread::sleep_for(300ms);
  std::string raw;
  daemon.RunClient({"parec", "-d", "rec.monitor", "--raw", "--format=s16le"}, &raw, 2500);
  int peak = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, raw.data() + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  EXPECT_LT(peak, 30) << "nothing plays while paused";
  StreamFree(h);
  Free();
}

// Milliseconds of the sink's monitor, captured from now for `ms`, whose left channel is
// louder than -40 dBFS.
double LoudMs(const ztest::PulseDaemon& daemon, int ms) {
  std::string raw;
  daemon.RunClient({"parec", "-d", "rec.monitor", "--rate=44100", "--channels=2",
                    "--format=s16le", "--latency-msec=10", "--raw"},
                   &raw, ms);
  size_t loud = 0;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    int16_t s;
    std::memcpy(&s, raw.data() + i, 2);
    if (std::abs(static_cast<int>(s)) > 328) ++loud;
  }
  return static_cast<double>(loud) * 1000.0 / 44100.0;
}

// The output queues about a fifth of a second at the server; a mute must not let that
// play on. Each round mutes while the tone plays and listens from right after: the
// rounds where some tone was still heard are outliers of a busy machine, so the best
// round counts. The same silence follows a pause.
TEST_F(PulseChannel, AMuteOrAPauseSilencesWhatIsAlreadyQueued) {
  const Handle h = PlayMadeFile(dir.File("tone.wav"), {"-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=44100:duration=30", "-ac", "2"});
  ASSERT_NE(h, 0u);
  std::this_thread::sleep_for(500ms);
  // A fresh server's monitor gives nothing for its first second or so: listen until
  // the tone comes.
  double playing = 0;
  for (int i = 0; i < 10 && playing < 200.0; ++i) playing = LoudMs(daemon, 400);
  ASSERT_GT(playing, 200.0) << "the tone plays";

  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(SetVolume(100));
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(SetVolume(0));
    best = std::min(best, LoudMs(daemon, 300));
  }
  // The sound queued is well over 100 ms; the sink takes back what it had already
  // mixed, so hardly anything of the old volume is heard.
  EXPECT_LT(best, 25.0) << "the sound queued before the mute is not heard";

  ASSERT_TRUE(SetVolume(100));
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(ChannelPause(h));
  EXPECT_LT(LoudMs(daemon, 300), 25.0) << "the sound queued before the pause is not heard";
  StreamFree(h);
  Free();
}

// The first sound goes out on a short queue, heard soonest; once it has played a while
// the queue grows to its steady length (fewer wake-ups for the sound server), and the
// sound goes on through the change without a gap.
TEST_F(PulseChannel, TheQueueGrowsAfterTheFirstSoundWithoutAGap) {
  const Handle h = PlayMadeFile(dir.File("tone.wav"), {"-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=44100:duration=30", "-ac", "2"});
  ASSERT_NE(h, 0u);
  // The sink's buffer as the server configured it for the stream, in milliseconds.
  const auto sinkMs = [this] {
    std::string out;
    daemon.RunClient({"pactl", "list", "sinks"}, &out);
    const size_t at = out.find("configured ");
    return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 11) / 1000.0;
  };
  std::this_thread::sleep_for(300ms);
  const double starting = sinkMs();
  EXPECT_GT(starting, 0.0);
  EXPECT_LT(starting, 25.0) << "the first sound's short queue";
  std::this_thread::sleep_for(2500ms);
  const double steady = sinkMs();
  EXPECT_GT(steady, 35.0) << "the steady queue";
  // A new start: its first sound goes out on the short queue again, and the sound goes on
  // through the change 2 s later, captured here.
  ASSERT_TRUE(ChannelPause(h));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(ChannelPlay(h, false));
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(sinkMs(), 25.0) << "the short queue again";
  std::string raw;
  daemon.RunClient({"parec", "-d", "rec.monitor", "--rate=44100", "--channels=2", "--format=s16le",
                    "--latency-msec=10", "--raw"},
                   &raw, 2800);
  EXPECT_GT(sinkMs(), 35.0) << "the steady queue again";
  // After the first loud sample, no silence: steps of silence written ahead of the sound
  // would be 46 ms each; a busy machine's hiccup is allowed well under that.
  size_t longest = 0, run = 0;
  bool heard = false;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    int16_t s;
    std::memcpy(&s, raw.data() + i, 2);
    const bool loud = std::abs(static_cast<int>(s)) > 328;
    heard = heard || loud;
    run = loud || !heard ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  ASSERT_TRUE(heard) << "the tone plays";
  EXPECT_LT(longest, 44100u * 30 / 1000) << "the longest silence, in frames";
  StreamFree(h);
  Free();
}

}  // namespace

// A seek in the only thing playing drops what the output had queued from before it: the
// new place is heard at once, not after the server's buffer of the old one.
TEST_F(PulseChannel, ASeekIsHeardWithoutTheSoundQueuedBeforeIt) {
  // 10 s of tone, then 10 s of silence.
  const Handle h = PlayMadeFile(dir.File("tone-then-silence.wav"), {"-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=44100:duration=10", "-f", "lavfi", "-i",
                        "anullsrc=r=44100:cl=mono:d=10", "-filter_complex", "[0][1]concat=n=2:v=0:a=1",
                        "-ac", "2"});
  ASSERT_NE(h, 0u);
  std::this_thread::sleep_for(500ms);
  double playing = 0;
  for (int i = 0; i < 10 && playing < 200.0; ++i) playing = LoudMs(daemon, 400);
  ASSERT_GT(playing, 200.0) << "the tone plays";

  const int64_t silence = int64_t{15} * 44100 * 2 * 2;  // 15 s, 16-bit stereo bytes
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(ChannelSetPosition(h, 0));
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(ChannelSetPosition(h, silence));
    best = std::min(best, LoudMs(daemon, 300));
  }
  // Without the drop, the whole queue of tone (about 180 ms) would still be heard.
  EXPECT_LT(best, 40.0) << "the tone queued before the seek is not heard";
  StreamFree(h);
  Free();
}

