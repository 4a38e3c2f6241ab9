#pragma once

#include "engine/system/Audio.h"
#include "engine/system/SoundBank.h"

#include <SDL.h>
#include <atomic>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace audio {

// The window's mixer over SDL's own audio: every cue of the bank made into samples once, at start,
// then mixed in SDL's callback thread with the music loop under them. The loop, by far the longest
// sound, is made on a thread of its own, so that the first frame does not wait for it; the music
// starts once it is ready. Without a sound device it says so in the log and stays silent; the game
// plays on.
class SdlAudio : public engine::Audio {
public:
    explicit SdlAudio(const engine::SoundBank& bank);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool HasDevice() const { return device != 0; }

    void Play(std::string_view cue) override;
    void SetMusic(bool playing) override;
    void SetMuted(bool value) override;

private:
    struct Voice {
        const std::vector<float>* samples;
        std::size_t position;
    };

    static void Callback(void* self, Uint8* stream, int length);
    void Mix(float* out, std::size_t count);

    SDL_AudioDeviceID device = 0;
    std::vector<std::pair<std::string, std::vector<float>>> cues;
    std::vector<float> music; // written by musicMaker until musicReady
    std::atomic<bool> musicReady = false;
    std::thread musicMaker;
    std::set<std::string, std::less<>> unknown;
    // Shared with the callback, under SDL's device lock.
    std::vector<Voice> playing;
    std::size_t musicPosition = 0;
    bool musicOn = false;
    bool silent = false;
};

} // namespace audio
