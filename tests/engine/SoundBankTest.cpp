/*
 * Tests sounds that are described in JSON and turned into float samples at a chosen rate. The
 * results are judged by measurement, through length, peak level and rate of sign changes, and not
 * against stored waveforms. One test loads the shipped sound file, while the others parse small
 * descriptions built in place. Bad descriptions must be refused with a message that names the path
 * to the faulty field.
 */
#include "engine/system/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using engine::SoundBank;
using testing::HasSubstr;

// The build has to define this macro as a path string.
const std::filesystem::path SourceTree = ZOO_SOURCE_DIR;

// Works on absolute values, so a negative swing counts as well. Empty input gives 0.
float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

// Sign changes a second: twice the frequency of a plain tone.
double Crossings(const std::vector<float>& samples, int rate) {
    int count = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive, so silence produces no crossings.
        count += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    }
    // Divides by the length, so the samples must not be empty.
    return count * static_cast<double>(rate) / static_cast<double>(samples.size());
}

// Builds a bank with a single cue named "c". Both arguments are pasted in as raw JSON: the voice
// text may hold several objects separated by commas, and the sound text must end with a comma
// because "voices" follows it directly.
SoundBank OneCue(const std::string& voice, const std::string& sound = "") {
    return SoundBank::Parse(R"({"cues": {"c": {)" + sound + R"("voices": [)" + voice + "]}}}", "sounds.json");
}

} // namespace

TEST(SoundBank, EveryShippedSoundIsAudibleAndStaysInRange) {
    const SoundBank bank = SoundBank::Load(SourceTree / "content" / "sounds.json");
    ASSERT_FALSE(bank.Cues().empty());
    ASSERT_TRUE(bank.Music().has_value());
    auto check = [](const std::string& name, const SoundBank::Sound& sound) {
        for (const int rate : {22050, 48000}) {
            const auto samples = SoundBank::Synthesise(sound, rate);
            // The length in samples is a rounded product, hence the tolerance of one sample.
            EXPECT_NEAR(static_cast<double>(samples.size()), sound.Seconds() * rate, 1) << name;
            EXPECT_GT(Peak(samples), 0.02f) << name << " is silent";
            EXPECT_LE(Peak(samples), 1.0f) << name;
            EXPECT_TRUE(
                std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
        }
    };
    for (const auto& [name, sound] : bank.Cues()) {
        check(name, sound);
    }
    check("music", *bank.Music());
    // A loop that joins without a click: it fades to nothing at both ends.
    const auto music = SoundBank::Synthesise(*bank.Music(), 44100);
    EXPECT_LT(std::abs(music.front()), 0.01f);
    EXPECT_LT(std::abs(music.back()), 0.01f);
}

TEST(SoundBank, PitchesAreHertzOrNoteNames) {
    const struct {
        // Raw JSON, so note names bring their own quotes while numbers have none.
        const char* pitch;
        double hertz;
    } cases[] = {{"440", 440},       {"1000", 1000},      {"\"A4\"", 440},
                 {"\"C5\"", 523.25}, {"\"F#5\"", 739.99}, {"\"Bb3\"", 233.08}};
    for (const auto& c : cases) {
        const SoundBank bank = OneCue(std::string(R"({"wave": "sine", "notes": [[)") + c.pitch + ", 1]]}");
        const auto samples = SoundBank::Synthesise(*bank.Find("c"), 48000);
        // A tone changes sign twice a period: one second of A4 gives about 880 changes, halved to
        // 440. C5 lies three semitones higher, at 440 × 2^(3/12) ≈ 523.25.
        EXPECT_NEAR(Crossings(samples, 48000) / 2, c.hertz, 2) << c.pitch;
    }
}

TEST(SoundBank, RestsDelaysAndVolumeShapeTheSamples) {
    // The flat envelope holds the square at full level from its first sample to its last, so the
    // peak depends on the two volumes alone.
    const SoundBank bank = OneCue(R"({"wave": "square", "notes": [["-", 0.5], ["A4", 0.5]], "volume": 0.5,
        "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}})",
                                  R"("delay": 0.25, "volume": 0.8, )");
    const auto samples = SoundBank::Synthesise(*bank.Find("c"), 8000);
    // 0.25 s of delay, 0.5 s of rest and 0.5 s of tone make 1.25 s, which is 10000 samples at 8000
    // a second. The tone starts at sample 6000.
    ASSERT_EQ(samples.size(), 10000U);
    // The delay and the rest: silence for the first 0.75 s; then the square at 0.5 × 0.8.
    EXPECT_EQ(Peak({samples.begin(), samples.begin() + 6000}), 0.0f);
    EXPECT_NEAR(Peak({samples.begin() + 6000, samples.end()}), 0.4f, 1e-6);
}

TEST(SoundBank, LoudVoicesTogetherAreClippedToTheRange) {
    const SoundBank bank =
        OneCue(R"({"wave": "saw", "notes": [[220, 0.2]]}, {"wave": "square", "notes": [[330, 0.2]]},
        {"wave": "noise", "notes": [[100, 0.2]]})");
    const auto samples = SoundBank::Synthesise(*bank.Find("c"), 44100);
    EXPECT_LE(Peak(samples), 1.0f);
    // Shows that the mix really comes close to the limit; a quiet one would pass the check above
    // without testing anything.
    EXPECT_GT(Peak(samples), 0.9f);
}

TEST(SoundBank, BadSoundsNameTheFieldAtFault) {
    // Each message is a part of the expected text, not the whole. In the case with two notes of
    // 100 s, the limit of 120 s applies to their sum, so the error names the cue and not a note.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"cues": {"tap": {"voices": [{"wave": "sinus", "notes": [[440, 1]]}]}}})",
         R"(sounds.json: cues.tap.voices[0].wave: unknown wave "sinus")"},
        {R"({"cues": {"tap": {"voices": [{"wave": "sine", "notes": [["H4", 1]]}]}}})",
         R"(cues.tap.voices[0].notes[0]: "H4" is not a note name)"},
        {R"({"cues": {"tap": {"voices": [{"wave": "sine", "notes": [[440]]}]}}})",
         "cues.tap.voices[0].notes[0]: expected [pitch, seconds]"},
        {R"({"cues": {"tap": {"voices": [{"wave": "sine", "notes": []}]}}})",
         "cues.tap.voices[0].notes: expected"},
        {R"({"cues": {"tap": {"volume": 2, "voices": [{"wave": "sine", "notes": [[440, 1]]}]}}})",
         "cues.tap.volume: must be from 0 to 1, not 2"},
        {R"({"cues": {"tap": {"voices": [{"wave": "sine", "notes": [[5, 1]]}]}}})",
         "cues.tap.voices[0].notes[0]: must be from 20 to 20000, not 5"},
        {R"({"cues": {"tap": {"voices": [{"wave": "sine", "notes": [[440, 100], [440, 100]]}]}}})",
         "cues.tap: lasts longer than 120 seconds"},
        {R"({"cues": {"tap": {}}})", "cues.tap: missing \"voices\""},
        {R"({"music": {}})", "the document: missing \"cues\""},
        {R"({"cues": )", "sounds.json: line 1"},
    };
    for (const auto& c : cases) {
        try {
            // Caught by hand because the message has to be inspected; the line after this one is
            // reached only if the text was accepted.
            SoundBank::Parse(c.text, "sounds.json");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.text;
        }
    }
    EXPECT_THROW(SoundBank::Load(SourceTree / "no-such-folder" / "sounds.json"), std::invalid_argument);
    // The description is valid, as the pitch test shows, so it is the sample rate of 100 that gets
    // refused.
    EXPECT_THROW(SoundBank::Synthesise(*OneCue(R"({"wave": "sine", "notes": [[440, 1]]})").Find("c"), 100),
                 std::invalid_argument);
}
