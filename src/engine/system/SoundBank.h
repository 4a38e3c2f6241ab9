#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Sounds authored as synthesis parameters (the game's content/sounds.json) and made into samples at
// start, so the game carries no recordings:
//
//   {"cues": {"tap": {"volume": 0.4, "delay": 0, "voices": [{"wave": "sine", "notes": [["A5", 0.06]],
//     "envelope": {"attack": 0.004, "decay": 0.02, "sustain": 0.6, "release": 0.03},
//     "bend": 1.5, "volume": 1}]}, ...},
//    "music": {... the same shape, played as a loop ...}}
//
// A cue's voices sound together; each plays its notes one after another. A pitch is a frequency in
// hertz, a note name ("C4", "F#5", "Bb3") or "-" for a rest. The envelope shapes every note and its
// release ends inside the note's length, so a loop joins without a click. "bend" glides each note's
// pitch to that multiple by its end. Waves: sine, triangle, square, saw, noise.
class SoundBank {
public:
    enum class Wave { Sine, Triangle, Square, Saw, Noise };
    struct Note {
        // 0: a rest.
        double frequency = 0;
        double seconds = 0;
    };
    struct Envelope {
        double attack = 0.01;
        double decay = 0.05;
        double sustain = 0.7;
        double release = 0.05;
    };
    struct Voice {
        Wave wave = Wave::Sine;
        std::vector<Note> notes;
        Envelope envelope;
        double bend = 1;
        double volume = 1;
    };
    struct Sound {
        double delay = 0;
        double volume = 1;
        std::vector<Voice> voices;
        // The seconds it lasts, its delay included.
        double Seconds() const;
    };

    // Throws std::invalid_argument naming the source and the field at fault ("sounds.json:
    // cues.tap.voices[0].wave: unknown wave \"sinus\" (sine, triangle, square, saw or noise)").
    static SoundBank Parse(std::string_view text, const std::string& source);
    // Parse of a file; a file that cannot be read throws std::invalid_argument naming it.
    static SoundBank Load(const std::filesystem::path& file);

    // Mono samples in [-1, 1] at the given rate (8000 to 192000 a second).
    static std::vector<float> Synthesise(const Sound& sound, int sampleRate);

    const std::map<std::string, Sound, std::less<>>& Cues() const { return cues; }
    const Sound* Find(std::string_view cue) const;
    const std::optional<Sound>& Music() const { return music; }

private:
    std::map<std::string, Sound, std::less<>> cues;
    std::optional<Sound> music;
};

} // namespace engine
