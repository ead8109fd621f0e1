#include "radio_satellite.h"

#include "sim/demo_config.h"

namespace {

std::string Text(uint32_t bytes, char first) {
  std::string text;
  for (uint32_t line = 0; text.size() < bytes; ++line) {
    text += std::string(1, static_cast<char>(first + line % 26)) + " line " + std::to_string(line) +
            " of a file that came down through Dire Wolf\r\n";
  }
  text.resize(bytes);
  return text;
}

}  // namespace

SimConfig RadioSatelliteConfig(int64_t nowSeconds) {
  SimConfig config;
  config.seed = 11;
  config.satelliteClockSeconds = nowSeconds;
  config.serialBitsPerSecond = 1000000;
  config.radioBitsPerSecond = 100000000;
  config.frameOverheadBytes = 0;
  config.uplinkFrameBytes = 256;
  config.pactimeMs = 2;
  config.serverTurnaroundMs = 10;
  config.echo = false;
  config.softwareFlow = false;
  config.connectDelayMs = 5;
  config.carrierAfterMessageMs = 1;
  config.loginDelayMs = 200;
  // The server cannot see the frames Dire Wolf still has to send, so its idle limit would
  // count a long download at a slow rate as quiet (at 1200 bit/s a 20 KB file outlasts the
  // 120 s); Dire Wolf itself gives up a link that goes silent.
  config.idleTimeoutMs = 0;
  config.files = GenerateSimFiles(4, 5, nowSeconds, "N0CALL");
  config.files[1].body = Text(kRadioLargeFileBytes, 'A');
  config.files[2].body = Text(kRadioResumedFileBytes, 'a');
  return config;
}
