#include "audio/WebAudio.h"

#include "engine/base/Log.h"

#include <emscripten.h>

// The page's side, kept in Module.zooAudioMixer. Only one mixer lives at a time; a new one replaces
// the last. The formatter would break the JavaScript, so it stays as written.
// clang-format off

// The context's sample rate, or -1 without Web Audio, 0 when the browser refused a context.
EM_JS(int, zoo_audio_open, (), {
    var Context = typeof AudioContext !== "undefined" ? AudioContext
                  : typeof webkitAudioContext !== "undefined" ? webkitAudioContext : null;
    var hook = {cues: 0, played: 0, state: function() { return "unavailable"; }};
    Module["zooAudio"] = hook;
    if (!Context) {
        return -1;
    }
    var ctx;
    try {
        ctx = new Context();
    } catch (e) {
        return 0;
    }
    // A resume overtaken by closing, or refused, leaves the context as it was: nothing to report.
    var quietly = function(promise) { if (promise) { promise.catch(function() {}); } };
    var master = ctx.createGain();
    master.connect(ctx.destination);
    Module.zooAudioMixer = {ctx: ctx, master: master, buffers: [], voices: [], music: null,
                            musicSource: null, musicOffset: 0, musicStarted: 0, pausedByPage: false,
                            quietly: quietly};
    hook.state = function() { return ctx.state; };
    // A context may only start inside a user gesture; these stay for the page's life and wake
    // whichever mixer is current, unless the page itself put it to sleep.
    if (!Module.zooAudioGestures && typeof document !== "undefined") {
        Module.zooAudioGestures = true;
        var wake = function() {
            var m = Module.zooAudioMixer;
            if (m && !m.pausedByPage && m.ctx.state !== "running" && m.ctx.state !== "closed") {
                m.quietly(m.ctx.resume());
            }
        };
        ["pointerdown", "touchend", "keydown"].forEach(function(type) {
            document.addEventListener(type, wake, true);
        });
    }
    return ctx.sampleRate;
});

// Returns the cue's index; the music is kept apart.
EM_JS(int, zoo_audio_add, (const float* samples, int count, int music), {
    var m = Module.zooAudioMixer;
    var buffer = null;
    // A buffer cannot be empty; a cue without a sample stays null and plays as nothing.
    if (count > 0) {
        buffer = m.ctx.createBuffer(1, count, m.ctx.sampleRate);
        buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
    }
    if (music) {
        m.music = buffer;
        return -1;
    }
    m.buffers.push(buffer);
    if (buffer) {
        Module["zooAudio"].cues++;
    }
    return m.buffers.length - 1;
});

EM_JS(void, zoo_audio_play, (int cue, int maxVoices), {
    var m = Module.zooAudioMixer;
    var buffer = m.buffers[cue];
    // Sources started in a sleeping context would all sound at once when it wakes.
    if (!buffer || m.ctx.state !== "running") {
        return;
    }
    if (m.voices.length >= maxVoices) {
        m.voices.shift().stop();
    }
    var source = m.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(m.master);
    source.onended = function() {
        var i = m.voices.indexOf(source);
        if (i >= 0) {
            m.voices.splice(i, 1);
        }
        source.disconnect();
    };
    m.voices.push(source);
    source.start();
    Module["zooAudio"].played++;
});

// The loop carries on from where it stopped, as the desktop mixer's does.
EM_JS(void, zoo_audio_music, (int on), {
    var m = Module.zooAudioMixer;
    if (on && m.music && !m.musicSource) {
        var source = m.ctx.createBufferSource();
        source.buffer = m.music;
        source.loop = true;
        source.connect(m.master);
        source.start(0, m.musicOffset);
        m.musicStarted = m.ctx.currentTime - m.musicOffset;
        m.musicSource = source;
    } else if (!on && m.musicSource) {
        m.musicOffset = (m.ctx.currentTime - m.musicStarted) % m.music.duration;
        m.musicSource.stop();
        m.musicSource.disconnect();
        m.musicSource = null;
    }
});

EM_JS(void, zoo_audio_mute, (int muted), {
    var m = Module.zooAudioMixer;
    m.master.gain.value = muted ? 0 : 1;
    if (muted) {
        m.voices.forEach(function(source) { source.stop(); });
        m.voices = [];
    }
});

EM_JS(void, zoo_audio_page_hidden, (int hidden), {
    var m = Module.zooAudioMixer;
    if (hidden) {
        if (m.ctx.state === "running") {
            m.pausedByPage = true;
            m.quietly(m.ctx.suspend());
        }
    } else if (m.pausedByPage) {
        m.pausedByPage = false;
        m.quietly(m.ctx.resume());
    }
});

EM_JS(void, zoo_audio_close, (), {
    var m = Module.zooAudioMixer;
    if (m.musicSource) {
        m.musicSource.stop();
    }
    m.voices.forEach(function(source) { source.stop(); });
    m.quietly(m.ctx.close());
    delete Module.zooAudioMixer;
});

// clang-format on

namespace audio {

namespace {
// As on the desktop: enough for every cue of a busy moment at once; the oldest gives way beyond it.
constexpr int MaxVoices = 16;
} // namespace

WebAudio::WebAudio(const engine::SoundBank& bank) {
    const int rate = zoo_audio_open();
    if (rate < 0) {
        engine::Log::Warning("No sound: this browser has no Web Audio");
        return;
    }
    if (rate == 0) {
        engine::Log::Warning("No sound: the browser refused to open an audio context");
        return;
    }
    available = true;
    for (const auto& [name, sound] : bank.Cues()) {
        const std::vector<float> samples = engine::SoundBank::Synthesise(sound, rate);
        cues.emplace(name, zoo_audio_add(samples.data(), static_cast<int>(samples.size()), 0));
    }
    if (bank.Music()) {
        const std::vector<float> samples = engine::SoundBank::Synthesise(*bank.Music(), rate);
        zoo_audio_add(samples.data(), static_cast<int>(samples.size()), 1);
    }
}

WebAudio::~WebAudio() {
    if (available) {
        zoo_audio_close();
    }
}

void WebAudio::Play(std::string_view cue) {
    const auto found = cues.find(cue);
    if (found == cues.end()) {
        if (available && unknown.emplace(cue).second) {
            engine::Log::Warning("No sound for the cue \"" + std::string(cue) + "\"");
        }
        return;
    }
    if (!available || IsMuted()) {
        return;
    }
    zoo_audio_play(found->second, MaxVoices);
}

void WebAudio::SetMusic(bool value) {
    engine::Audio::SetMusic(value);
    if (available) {
        zoo_audio_music(value && !IsMuted());
    }
}

void WebAudio::SetMuted(bool value) {
    engine::Audio::SetMuted(value);
    if (available) {
        zoo_audio_mute(value);
        zoo_audio_music(IsMusicOn() && !value);
    }
}

void WebAudio::Suspend() {
    if (available) {
        zoo_audio_page_hidden(1);
    }
}

void WebAudio::Resume() {
    if (available) {
        zoo_audio_page_hidden(0);
    }
}

} // namespace audio
