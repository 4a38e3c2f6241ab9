#pragma once

#include "engine/system/Audio.h"
#include "engine/system/SoundBank.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace audio {

// The browser's mixer over the page's Web Audio: every cue of the bank made into samples once, at the
// context's own rate, and handed to the page as a buffer; each Play is a new source through one master
// gain. Browsers keep the context suspended until the player first taps, clicks or presses a key, so
// cues asked for before then are not heard (the music starts then). A page without Web Audio says so
// in the log and stays silent; the game plays on.
//
// The page's test hook reads Module.zooAudio: {cues: buffers made, played: cues started, state()}.
class WebAudio : public engine::Audio {
public:
    explicit WebAudio(const engine::SoundBank& bank);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    bool HasContext() const { return available; }

    void Play(std::string_view cue) override;
    void SetMusic(bool playing) override;
    void SetMuted(bool value) override;

    // The page going hidden and visible again: everything pauses where it is and carries on.
    void Suspend();
    void Resume();

private:
    // The index of each cue's buffer on the page.
    std::map<std::string, int, std::less<>> cues;
    std::set<std::string, std::less<>> unknown;
    bool available = false;
};

} // namespace audio
