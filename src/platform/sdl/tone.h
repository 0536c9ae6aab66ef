// tone.h: the tone as a square wave on the audio device, opened at the first tone.
// Platform-internal.
#pragma once

#include <SDL.h>

#include <atomic>

#include "platform/core/internal.h"

namespace qv::sdl {

struct ToneState {
  std::atomic<unsigned> hz{0};
  double phase = 0.0;  // 0..1 through one period; touched by the audio thread only
};

class Tone {
 public:
  ~Tone() { close(); }
  // A square wave at hz; 0 stops it. Without an audio device the tone is silence.
  void set(unsigned hz);
  // Closes the audio device, if one was opened; before SDL_Quit.
  void close();

 private:
  bool open_audio();

  SDL_AudioDeviceID audio_ = 0;
  bool audio_failed_ = false;
  ToneState tone_;
};

}  // namespace qv::sdl
