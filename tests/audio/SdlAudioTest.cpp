/*
 * Tests the SDL mixer without a sound card. SDL's disk driver writes the mixed output to a file,
 * which Recorded reads back as floats and Peak reduces to its loudest sample. The last test names
 * a driver that doesn't exist, to check that the mixer still accepts calls without a device.
 */
#include "audio/SdlAudio.h"

#include "engine/base/LogCapture.h"
#include "engine/system/SoundBank.h"
#include "support/TempFolder.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

namespace {

const engine::SoundBank Bank = engine::SoundBank::Parse(
    R"({"cues": {"beep": {"voices": [{"wave": "square", "notes": [[440, 0.2]], "volume": 0.5}]}}})", "test");

// What SDL's disk driver wrote while the mixer played `play`: the mixer's own output, sample by sample.
std::vector<float> Recorded(const std::function<void(audio::SdlAudio&)>& play) {
    zoo::test::TempFolder folder("zoo-audio");
    const auto file = folder / "out.raw";
    // Set before the mixer is constructed, because SDL reads these variables when audio is started
    // and the device opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        audio::SdlAudio mixer(Bank);
        EXPECT_TRUE(mixer.HasDevice());
        play(mixer);
        // Leaves the audio thread time to write the cue; the end of the block then destroys the
        // mixer before the file is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    unsetenv("SDL_AUDIODRIVER");
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
        // A wave swings to both sides of zero, so the size of a sample counts, not its sign.
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

} // namespace

TEST(SdlAudio, MixesACueIntoTheDeviceAndMutingSilencesIt) {
    const auto played = Recorded([](audio::SdlAudio& mixer) { mixer.Play("beep"); });
    ASSERT_FALSE(played.empty());
    // 0.5 is the volume of the cue's one voice.
    EXPECT_NEAR(Peak(played), 0.5f, 1e-3);

    const auto muted = Recorded([](audio::SdlAudio& mixer) {
        mixer.SetMuted(true);
        mixer.Play("beep");
    });
    // Needed because Peak of an empty recording is 0 too, which would pass for silence.
    ASSERT_FALSE(muted.empty());
    EXPECT_EQ(Peak(muted), 0.0f);
}

TEST(SdlAudio, WithoutADeviceTheGameGoesOnSilentlyWithALogLine) {
    engine::LogCapture log;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::SdlAudio mixer(Bank);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(mixer.HasDevice());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No sound"));
    mixer.SetMusic(true);
    mixer.Play("beep");
    mixer.SetMuted(true);
    EXPECT_TRUE(mixer.IsMuted());
}
