// The tone: a square wave at the tone's frequency, filled by SDL's audio thread.

#include "platform/sdl/tone.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv::sdl {
namespace {

constexpr int kSampleRate = 48000;
// About a fifth of full scale: the PC speaker was loud, but a square wave at full scale hurts.
constexpr int16_t kAmplitude = 6000;

// The audio thread's fill: a square wave at the tone's frequency, silence when it is off or
// above what the sample rate can carry.
void SDLCALL fill_tone(void* user, Uint8* stream, int len) {
  auto* t = static_cast<ToneState*>(user);
  const unsigned hz = t->hz.load(std::memory_order_relaxed);
  if (hz == 0 || hz >= kSampleRate / 2) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    return;
  }
  const double step = static_cast<double>(hz) / kSampleRate;
  const int samples = len / static_cast<int>(sizeof(int16_t));
  for (int i = 0; i < samples; ++i) {
    const int16_t v = t->phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    std::memcpy(stream + static_cast<std::ptrdiff_t>(i) * sizeof v, &v, sizeof v);
    t->phase += step;
    if (t->phase >= 1.0) t->phase -= 1.0;
  }
}

}  // namespace

void Tone::set(unsigned hz) {
  if (audio_ == 0) {
    if (hz == 0 || audio_failed_) return;
    if (!open_audio()) return;
  }
  tone_.hz.store(hz, std::memory_order_relaxed);
  SDL_PauseAudioDevice(audio_, hz == 0 ? 1 : 0);
}

void Tone::close() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
}

// The audio device, opened at the first tone. Without one the tone is silence.
bool Tone::open_audio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio_failed_ = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = fill_tone;
  want.userdata = &tone_;
  SDL_AudioSpec have{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_failed_ = true;
    return false;
  }
  return true;
}

}  // namespace qv::sdl
