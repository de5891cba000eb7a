// Starting and ending the audio engine for the program: version check, output, recording
// side and options at start; the codec plug-ins once the window shows.
#pragma once

#include <QString>
#include <cstdint>

#include "playback/engine/engine.h"

struct TEngineStart {
  enum Step { Ok, WrongVersion, OutputFailed, RecordFailed };
  Step Result = Ok;
  int ErrorCode = 0;  // the engine's error code when a start step failed
};

// True when an engine version's high word is the one the program was built with.
bool EngineVersionMatches(uint32_t version);

// Runs the start sequence on `kind` (the desktop's sound server for the program). Stops at
// the first failing step. The codec plug-ins are loaded apart (LoadCodecPlugins).
TEngineStart StartEngine(zengine::OutputKind kind);

// Opens the codec libraries and loads the codec plug-ins; their results are not checked
// (a missing codec only makes its streams fail later; the missing ones are reported on
// stderr). The libraries are most of what a start would cost, so the program runs this
// on a worker once its window shows; any thread.
void LoadCodecPlugins();

// Ends the engine: the output, then the recording side.
void EndEngine();

// The message box text of a wrong engine version.
QString WrongEngineVersionText();
