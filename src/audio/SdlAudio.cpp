/*
 * Turns named sounds into mono float samples and sums them into the buffer SDL asks for. The
 * constructor opens the device paused, fills the cue list and only then lets the callback run.
 * After that, game calls change the voice list and the flags under the device lock, which SDL also
 * holds around the callback. The music samples are handed over by an atomic flag instead.
 */
#include "audio/SdlAudio.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {
// Enough for every cue of a busy moment at once; the oldest gives way beyond it.
constexpr std::size_t MaxVoices = 16;
} // namespace

SdlAudio::SdlAudio(const engine::SoundBank& bank) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("No sound: SDL audio could not start (") + SDL_GetError() + ")");
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = &SdlAudio::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Only the rate may differ from the request, so Mix can rely on mono floats, and sounds are
    // made at the obtained rate.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        engine::Log::Warning(std::string("No sound: no audio device could be opened (") + SDL_GetError() +
                             ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    for (const auto& [name, sound] : bank.Cues()) {
        cues.emplace_back(name, engine::SoundBank::Synthesise(sound, obtained.freq));
    }
    if (bank.Music()) {
        // The loop is captured by value, so the thread does not depend on the bank outliving the
        // constructor.
        musicMaker = std::thread([this, loop = *bank.Music(), rate = obtained.freq] {
            music = engine::SoundBank::Synthesise(loop, rate);
            musicReady.store(true, std::memory_order_release);
        });
    }
    SDL_PauseAudioDevice(device, 0);
}

SdlAudio::~SdlAudio() {
    // Closing the device first ends the callback before the samples it reads are destroyed. A
    // failed start leaves device at 0 and has nothing to undo here.
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (musicMaker.joinable()) {
        musicMaker.join();
    }
}

void SdlAudio::Play(std::string_view cue) {
    const auto found = std::find_if(cues.begin(), cues.end(), [&](const auto& c) { return c.first == cue; });
    if (found == cues.end()) {
        if (device != 0 && unknown.emplace(cue).second) {
            engine::Log::Warning("No sound for the cue \"" + std::string(cue) + "\"");
        }
        return;
    }
    if (device == 0 || IsMuted()) {
        return;
    }
    SDL_LockAudioDevice(device);
    if (playing.size() >= MaxVoices) {
        playing.erase(playing.begin());
    }
    // The voice points into cues, which must not change once playback has begun.
    playing.push_back({&found->second, 0});
    SDL_UnlockAudioDevice(device);
}

void SdlAudio::SetMusic(bool value) {
    engine::Audio::SetMusic(value);
    if (device == 0) {
        return;
    }
    SDL_LockAudioDevice(device);
    musicOn = value;
    SDL_UnlockAudioDevice(device);
}

void SdlAudio::SetMuted(bool value) {
    engine::Audio::SetMuted(value);
    if (device == 0) {
        return;
    }
    SDL_LockAudioDevice(device);
    silent = value;
    // Cues cut off by muting do not come back, while the music keeps its position.
    if (value) {
        playing.clear();
    }
    SDL_UnlockAudioDevice(device);
}

void SdlAudio::Callback(void* self, Uint8* stream, int length) {
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(float));
}

void SdlAudio::Mix(float* out, std::size_t count) {
    std::memset(out, 0, count * sizeof(float));
    if (silent) {
        return;
    }
    if (musicOn && musicReady.load(std::memory_order_acquire) && !music.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] += music[musicPosition];
            musicPosition = (musicPosition + 1) % music.size();
        }
    }
    for (Voice& voice : playing) {
        // With 1024 samples asked for, a 1500-sample cue gives 1024, then 476, and is then
        // dropped.
        const std::size_t n = std::min(count, voice.samples->size() - voice.position);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] += (*voice.samples)[voice.position + i];
        }
        voice.position += n;
    }
    std::erase_if(playing, [](const Voice& v) { return v.position >= v.samples->size(); });
    // Overlapping sounds can add up beyond the float range of -1 to 1.
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

} // namespace audio
