/*
 * Turns a JSON description of sounds into samples. Parse walks the document with Reader, which
 * checks types and ranges and throws std::invalid_argument naming the source and the field at
 * fault, so a bank is returned only when the whole document is good. Synthesise then renders one
 * sound as mono floats: voices are added on top of each other, the notes of a voice follow one
 * another, and each sample is an oscillator value scaled by an envelope.
 */
#include "engine/system/SoundBank.h"

#include "engine/base/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

// Long enough for a music loop, short enough that a typo cannot fill the memory with samples.
constexpr double MaxSeconds = 120;

// Checks and converts the parsed JSON. Each method is given the path of the value it reads and
// extends it for nested values, so a message can point at a place such as
// "cues.step.voices[0].notes[2]".
class Reader {
public:
    explicit Reader(const std::string& source) : source(source) {}

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw std::invalid_argument(source + ": " + field + ": " + problem);
    }

    const Json& Member(const Json& object, const std::string& field, std::string_view key) const {
        const Json* found = object.Find(key);
        if (!found) {
            Fail(field, "missing \"" + std::string(key) + "\"");
        }
        return *found;
    }

    double Number(const Json& value, const std::string& field, double low, double high) const {
        if (!value.IsNumber()) {
            Fail(field, "expected a number, found " + std::string(Json::KindName(value.GetType())));
        }
        const double number = value.AsDouble();
        // Written as a negated "inside the range" so that a NaN, for which each comparison is
        // false, is refused too.
        if (!(number >= low && number <= high)) {
            std::ostringstream range;
            range << "must be from " << low << " to " << high << ", not " << number;
            Fail(field, range.str());
        }
        return number;
    }

    double OptionalNumber(const Json& object, const std::string& field, std::string_view key, double fallback,
                          double low, double high) const {
        const Json* found = object.Find(key);
        return found ? Number(*found, field + "." + std::string(key), low, high) : fallback;
    }

    // Returns a frequency in hertz, or 0 for a rest. A plain number must be at least 20, so 0 can
    // only come from "-".
    double Pitch(const Json& value, const std::string& field) const {
        if (value.IsNumber()) {
            return Number(value, field, 20, 20000);
        }
        if (!value.IsString()) {
            Fail(field, "expected a frequency or a note name, found " +
                            std::string(Json::KindName(value.GetType())));
        }
        const std::string& name = value.AsString();
        if (name == "-") {
            return 0;
        }
        // Semitones above C, indexed by letter. Octave numbers change at C, not at A, which is why
        // A and B hold the largest values.
        static constexpr int Steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
        std::size_t at = 0;
        if (name.empty() || name[0] < 'A' || name[0] > 'G') {
            Fail(field, "\"" + name + "\" is not a note name like C4, F#5 or Bb3, nor \"-\" for a rest");
        }
        int semitone = Steps[name[0] - 'A'];
        ++at;
        if (at < name.size() && (name[at] == '#' || name[at] == 'b')) {
            semitone += name[at] == '#' ? 1 : -1;
            ++at;
        }
        // Exactly one octave digit must remain, and the length is tested before the character is
        // read: "C", "C44" and "C9" all fail here.
        if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') {
            Fail(field, "\"" + name + "\" is not a note name like C4, F#5 or Bb3, nor \"-\" for a rest");
        }
        const int octave = name[at] - '0';
        // Semitones from A4, which is 440 Hz and lies 9 above C4. C4 gives -9, about 261.6 Hz; F#5
        // gives 12 + 6 - 9 = 9, about 740 Hz; Bb3 gives -12 + 10 - 9 = -11, about 233.1 Hz.
        const int fromA4 = (octave - 4) * 12 + semitone - 9;
        return 440.0 * std::pow(2.0, fromA4 / 12.0);
    }

    SoundBank::Wave WaveOf(const Json& value, const std::string& field) const {
        if (!value.IsString()) {
            Fail(field, "expected a wave name, found " + std::string(Json::KindName(value.GetType())));
        }
        const std::string& name = value.AsString();
        if (name == "sine") {
            return SoundBank::Wave::Sine;
        }
        if (name == "triangle") {
            return SoundBank::Wave::Triangle;
        }
        if (name == "square") {
            return SoundBank::Wave::Square;
        }
        if (name == "saw") {
            return SoundBank::Wave::Saw;
        }
        if (name == "noise") {
            return SoundBank::Wave::Noise;
        }
        Fail(field, "unknown wave \"" + name + "\" (sine, triangle, square, saw or noise)");
    }

    SoundBank::Voice VoiceOf(const Json& value, const std::string& field) const {
        if (!value.IsObject()) {
            Fail(field, "expected an object");
        }
        SoundBank::Voice voice;
        voice.wave = WaveOf(Member(value, field, "wave"), field + ".wave");
        // A factor on the pitch, reached at the end of each note: 2 glides up an octave, 0.5 down
        // one, and 1 holds the pitch.
        voice.bend = OptionalNumber(value, field, "bend", 1, 0.125, 8);
        voice.volume = OptionalNumber(value, field, "volume", 1, 0, 1);
        if (const Json* envelope = value.Find("envelope")) {
            const std::string at = field + ".envelope";
            if (!envelope->IsObject()) {
                Fail(at, "expected an object");
            }
            SoundBank::Envelope& e = voice.envelope;
            // The current value is passed as the fallback, so a member left out keeps the default
            // of Envelope.
            e.attack = OptionalNumber(*envelope, at, "attack", e.attack, 0, 10);
            e.decay = OptionalNumber(*envelope, at, "decay", e.decay, 0, 10);
            e.sustain = OptionalNumber(*envelope, at, "sustain", e.sustain, 0, 1);
            e.release = OptionalNumber(*envelope, at, "release", e.release, 0, 10);
        }
        const Json& notes = Member(value, field, "notes");
        if (!notes.IsArray() || notes.Size() == 0) {
            Fail(field + ".notes", "expected a list of [pitch, seconds] notes");
        }
        for (std::size_t i = 0; i < notes.Size(); ++i) {
            const std::string at = field + ".notes[" + std::to_string(i) + "]";
            const Json& note = notes.At(i);
            if (!note.IsArray() || note.Size() != 2) {
                Fail(at, "expected [pitch, seconds]");
            }
            // The lower bound keeps the length above zero, because Synthesise divides by it.
            voice.notes.push_back({Pitch(note.At(0), at), Number(note.At(1), at, 0.001, MaxSeconds)});
        }
        return voice;
    }

    SoundBank::Sound SoundOf(const Json& value, const std::string& field) const {
        if (!value.IsObject()) {
            Fail(field, "expected an object");
        }
        SoundBank::Sound sound;
        sound.delay = OptionalNumber(value, field, "delay", 0, 0, 10);
        sound.volume = OptionalNumber(value, field, "volume", 1, 0, 1);
        const Json& voices = Member(value, field, "voices");
        if (!voices.IsArray() || voices.Size() == 0) {
            Fail(field + ".voices", "expected a list of voices");
        }
        for (std::size_t i = 0; i < voices.Size(); ++i) {
            sound.voices.push_back(VoiceOf(voices.At(i), field + ".voices[" + std::to_string(i) + "]"));
        }
        // The limit on single notes is not enough: two notes of 70 seconds each pass it, yet
        // together they last 140.
        if (sound.Seconds() > MaxSeconds) {
            Fail(field, "lasts longer than 120 seconds");
        }
        return sound;
    }

private:
    // A reference, not a copy: the string given to the constructor must outlive the Reader.
    const std::string& source;
};

// Gives one sample from -1 to 1. The phase is the position within a cycle, from 0 up to but not
// including 1. The triangle runs from -1 at phase 0 through 0 at 0.25 to 1 at 0.5 and back.
double Oscillator(SoundBank::Wave wave, double phase, std::uint32_t& noise) {
    switch (wave) {
    case SoundBank::Wave::Sine:
        return std::sin(2 * std::numbers::pi * phase);
    case SoundBank::Wave::Triangle:
        return 1 - 4 * std::abs(phase - 0.5);
    case SoundBank::Wave::Square:
        return phase < 0.5 ? 1 : -1;
    case SoundBank::Wave::Saw:
        return 2 * phase - 1;
    case SoundBank::Wave::Noise:
        // Noise ignores the phase, so pitch and bend do not colour it. Each call advances the
        // caller's state, relying on unsigned wrap-around; the upper 24 bits, divided by 2^23 less
        // 1, give a value from -1 to just under 1.
        noise = noise * 1664525U + 1013904223U;
        return static_cast<double>(noise >> 8U) / static_cast<double>(1U << 23U) - 1;
    }
    return 0;
}

// Loudness at t seconds into a note: up to 1 during attack, down to sustain during decay, then
// level. With attack 0.1, decay 0.1 and sustain 0.5, t = 0.15 gives 1 - 0.5 * 0.05 / 0.1 = 0.75. A
// zero attack or decay never enters its branch, so nothing is divided by zero.
double Level(const SoundBank::Envelope& e, double t, double length) {
    double level = e.sustain;
    if (t < e.attack) {
        level = t / e.attack;
    } else if (t < e.attack + e.decay) {
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    }
    // The release is taken out of the end of the note rather than added after it, and is cut to
    // the note's length. In a 1 second note with release 0.2, t = 0.9 halves the level.
    const double release = std::min(e.release, length);
    if (release > 0 && length - t < release) {
        level *= std::max(0.0, (length - t) / release);
    }
    return level;
}

} // namespace

// Voices start together, so the longest one counts, not their sum. Rests count like other notes.
double SoundBank::Sound::Seconds() const {
    double longest = 0;
    for (const Voice& voice : voices) {
        double total = 0;
        for (const Note& note : voice.notes) {
            total += note.seconds;
        }
        longest = std::max(longest, total);
    }
    return delay + longest;
}

SoundBank SoundBank::Parse(std::string_view text, const std::string& source) {
    Json document;
    try {
        document = Json::Parse(text);
    } catch (const JsonError& e) {
        throw std::invalid_argument(source + ": " + e.what());
    }
    Reader reader(source);
    if (!document.IsObject()) {
        reader.Fail("the document", "expected an object with \"cues\" and \"music\"");
    }
    SoundBank bank;
    const Json& cues = reader.Member(document, "the document", "cues");
    if (!cues.IsObject()) {
        reader.Fail("cues", "expected an object of cues by name");
    }
    for (const auto& [name, value] : cues.AsObject()) {
        bank.cues.emplace(name, reader.SoundOf(value, "cues." + name));
    }
    // Music may be left out, whereas "cues" must be present, even if empty.
    if (const Json* music = document.Find("music")) {
        bank.music = reader.SoundOf(*music, "music");
    }
    return bank;
}

SoundBank SoundBank::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::invalid_argument("cannot read the sounds file " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    // "content/sounds.json": the folder and the file, as the author knows them.
    return Parse(text.str(), (file.parent_path().filename() / file.filename()).generic_string());
}

// The pointer refers into this bank, so it must not be used after the bank is gone.
const SoundBank::Sound* SoundBank::Find(std::string_view cue) const {
    const auto found = cues.find(cue);
    return found == cues.end() ? nullptr : &found->second;
}

std::vector<float> SoundBank::Synthesise(const Sound& sound, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000) {
        throw std::invalid_argument("sample rate " + std::to_string(sampleRate) +
                                    " is outside 8000 to 192000 a second");
    }
    const double rate = sampleRate;
    // The delay is part of the buffer: 0.5 seconds of delay and a 1 second note at 48000 a second
    // make 72000 samples, the first 24000 silent.
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(sound.Seconds() * rate)), 0.0);
    // A fixed seed for each call makes the same sound come out with the same samples every time.
    std::uint32_t noise = 0x2545F491U;
    for (const Voice& voice : sound.voices) {
        auto at = static_cast<std::size_t>(sound.delay * rate);
        for (const Note& note : voice.notes) {
            const auto count = static_cast<std::size_t>(note.seconds * rate);
            double phase = 0;
            // Note lengths are cut to whole samples, so a voice may finish slightly before the
            // buffer does; the rest stays as it was. The test against the buffer size keeps
            // rounding from writing past the end.
            for (std::size_t i = 0; i < count && at < mix.size(); ++i, ++at) {
                // A rest still moves the position on through the loop header, and leaves what
                // other voices have added there.
                if (note.frequency <= 0) {
                    continue;
                }
                const double t = static_cast<double>(i) / rate;
                const double frequency = note.frequency * std::pow(voice.bend, t / note.seconds);
                mix[at] += voice.volume * Level(voice.envelope, t, note.seconds) *
                           Oscillator(voice.wave, phase, noise);
                // The phase is summed step by step because a bend changes the frequency within the
                // note; t times the current frequency would give the wrong pitch. fmod keeps it in
                // the range Oscillator expects.
                phase = std::fmod(phase + frequency / rate, 1.0);
            }
        }
    }
    std::vector<float> samples(mix.size());
    // Clipping comes after the mix and the sound's volume: voices adding up to 1.5 give 0.75 at
    // volume 0.5, but are cut to 1 at full volume.
    std::transform(mix.begin(), mix.end(), samples.begin(),
                   [&](double s) { return static_cast<float>(std::clamp(s * sound.volume, -1.0, 1.0)); });
    return samples;
}

} // namespace engine
