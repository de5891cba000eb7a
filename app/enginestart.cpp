/*
 * Starts and ends the audio engine. StartEngine checks the engine version, opens output and then
 * recording, and sets the network and WMA options. LoadCodecPlugins runs apart, after a successful
 * start. EndEngine frees both sides.
 */
#include "app/enginestart.h"

#include <cstdio>

bool EngineVersionMatches(uint32_t version) {
  // Only the high 16 bits are compared: 0x02040A00 gives 0x0204, so any low word matches.
  return (version >> 16) == zengine::kExpectedVersionHigh;
}

QString WrongEngineVersionText() {
  return QStringLiteral("Une version incorrecte de BASS.DLL a été chargée !");
}

TEngineStart StartEngine(zengine::OutputKind kind) {
  if (!EngineVersionMatches(zengine::GetVersion())) return {TEngineStart::WrongVersion, 0};
  if (!zengine::Init(-1, 44100, kind)) return {TEngineStart::OutputFailed, zengine::ErrorGetCode()};
  if (!zengine::RecordInit(-1)) {
    // The code is taken before Free is called, so it reports the recording failure.
    const int code = zengine::ErrorGetCode();
    // Output was opened by Init above, so a recording failure releases it rather than leave the
    // engine half started.
    zengine::Free();
    return {TEngineStart::RecordFailed, code};
  }
  zengine::SetConfig(zengine::Option::NetTimeout, 5000);
  zengine::SetConfig(zengine::Option::NetPrebuffer, 0);
  zengine::SetConfig(zengine::Option::NetPlaylist, 1);
  zengine::SetConfig(zengine::Option::WmaAsx, 1);
  zengine::SetConfig(zengine::Option::WmaPrebuffer, 0);
  zengine::SetConfig(zengine::Option::WmaBassFile, 1);
  return {};
}

void LoadCodecPlugins() {
  zengine::PreloadCodecs();
  for (const char* plugin : {"wma", "aac", "ac3", "cd"}) zengine::PluginLoad(plugin);
  const zengine::CodecReport report = zengine::GetCodecReport();
  if (!report.missing.empty()) {
    std::string names;
    // The separator goes only between names: {"a","b"} gives "a, b".
    for (const auto& name : report.missing) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "zovalis: codecs absents de FFmpeg : %s\n", names.c_str());
  }
}

void EndEngine() {
  // StartEngine may have stopped before output opened, so Free runs only when it did; RecordFree
  // runs regardless.
  if (zengine::IsInitialised()) zengine::Free();
  zengine::RecordFree();
}
