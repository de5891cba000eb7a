// Starting a helper program (an encoder, a desktop query) with posix_spawn, which does not
// copy this process's memory map as a fork would: with every library loaded, that copy
// alone costs several milliseconds.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zengine {

// Starts argv[0] (a path) with `argv`. Its standard input and output are the descriptors
// `input` and `output` (-1: /dev/null), its error output is discarded, and it starts with
// no signal blocked and the usual actions for those this process may ignore or handle.
// The child's pid, or -1 when it could not be started. Any thread.
pid_t SpawnHelper(const std::vector<std::string>& argv, int input, int output);

}  // namespace zengine
