/*
 * Opens an SDL output device and feeds it from a mixer that two threads share. SDL's audio thread
 * pulls samples through the callback, while calls from the game forward to the same mixer under
 * the device lock, which also holds the callback off. Opening takes the subsystem, then the
 * device, then unpauses it; destruction closes the device before it gives the subsystem back.
 */
#include "engine/audio/sdl_audio_backend.hpp"

#include <SDL.h>

namespace engine {

namespace {

// Locks the device for the lifetime of the guard.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : d_(d) { SDL_LockAudioDevice(d_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(d_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID d_;
};

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
    bool owns = false;
    // If audio is already running, owns stays false, so neither the failure path below nor the
    // destructor shuts down a subsystem that other code started.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("audio: SDL audio could not start: ") + SDL_GetError();
            return nullptr;
        }
        owns = true;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // ~23 ms: low enough for clicks, safe against underruns
    want.callback = &SdlAudioBackend::callback;
    // The device opens paused: the callback cannot run before `backend` is ready.
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        error = std::string("audio: no output device: ") + SDL_GetError();
        if (owns)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Ownership moves into the object only once the device is open. On the failure path above both
    // members still hold their defaults, so the destructor does nothing there and the subsystem is
    // not quit twice.
    backend->device_ = dev;
    backend->owns_subsystem_ = owns;
    SDL_PauseAudioDevice(dev, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (owns_subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::callback(void* userdata, unsigned char* stream, int len) {
    auto* self = static_cast<SdlAudioBackend*>(userdata);
    // len counts bytes and a stereo float frame takes 8 of them, so 8192 bytes are 1024 frames.
    // SDL already holds the device lock while it runs the callback, so no DeviceLock is taken
    // here.
    const int frames = len / static_cast<int>(2 * sizeof(float));
    self->mixer_.mix(reinterpret_cast<float*>(stream), frames);
}

VoiceId SdlAudioBackend::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    DeviceLock lock(device_);
    return mixer_.start(std::move(clip), params);
}

void SdlAudioBackend::update(VoiceId voice, const VoiceParams& params) {
    DeviceLock lock(device_);
    mixer_.update(voice, params);
}

void SdlAudioBackend::stop(VoiceId voice) {
    DeviceLock lock(device_);
    mixer_.stop(voice);
}

bool SdlAudioBackend::playing(VoiceId voice) const {
    // Reads need the lock too, because mix() may be running on the audio thread.
    DeviceLock lock(device_);
    return mixer_.playing(voice);
}

double SdlAudioBackend::position(VoiceId voice) const {
    DeviceLock lock(device_);
    return mixer_.position(voice);
}

void SdlAudioBackend::set_paused(bool paused) {
    DeviceLock lock(device_);
    mixer_.set_paused(paused);
}

void SdlAudioBackend::set_muted(bool muted) {
    DeviceLock lock(device_);
    mixer_.set_muted(muted);
}

int SdlAudioBackend::voice_count() const {
    DeviceLock lock(device_);
    return mixer_.voice_count();
}

}  // namespace engine
