/*
 * Checks the dialogue box and its word-by-word typewriter apart from the rest of the game. Build
 * puts label, typewriter, animator and box on one object, and a frame runner moves game time on in
 * fixed steps. The typewriter tests first run one frame, in which the typewriter starts and clears
 * its label, then collect the shown texts with Reveal or time them with TimeUntil. The box tests
 * call its static operations or the box itself and read back the animator's triggers and the
 * typewriter's line.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Log.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/FrameRunner.h"
#include "engine/ui/TextLabel.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoo {
namespace {

// Timing checks allow three frames of slack, which is 0.05 s.
constexpr double Frame = 1.0 / 60.0;

// The dialogue box alone: a label, its typewriter (which finds the label itself) and an animator that
// keeps every trigger it is given, so the box's animations can be read back.
class DialogueBox : public testing::Test {
protected:
    // The default pace of 0.025 s is longer than a frame of about 0.017 s, so two words never fall
    // into the same frame and Reveal sees each of them.
    void Build(std::vector<std::string> lines, float timePerCharacter = 0.025F) {
        engine::Scene::BuildScope scope(scene);
        engine::GameObject& object = scene.CreateGameObject("Dialogue");
        label = &object.AddComponent<engine::TextLabel>();
        // Gives the clearing test something to see disappear.
        label->SetText("left over");
        typer = &object.AddComponent<TypewriterText>();
        typer->timePerCharacter = timePerCharacter;
        auto controller = std::make_shared<engine::AnimatorController>("Dialogue");
        // With a single state and no transitions nothing uses up a trigger, so it stays set until
        // a test resets it.
        controller->AddTrigger("Start").AddTrigger("End").AddTrigger("SwitchMessage").AddState("Idle");
        animator = &object.AddComponent<engine::Animator>();
        animator->SetController(controller);
        box = &object.AddComponent<OnboardingDialogContent>();
        box->dialogueContents = std::move(lines);
        box->typer = typer;
        box->OnboardingAnimator = animator;
    }

    // The next step is static and outlives the fixture. A test's lambda captures local variables
    // by reference, so leaving it in place would let a later click write to variables that no
    // longer exist.
    void TearDown() override {
        OnboardingDialogContent::OnNextDialog = [] {};
    }

    // The label's texts as the reveal shows them, each once, until the reveal ends.
    std::vector<std::string> Reveal() {
        std::vector<std::string> shown;
        // Stops after 600 frames, or 10 s of game time, so a reveal that never ends fails its test
        // instead of hanging it.
        for (int frame = 0; frame < 600 && typer->IsPlaying(); ++frame) {
            runner.RunFrame();
            // The empty label of the lead-in is skipped, and a text that stays up for several
            // frames is stored once.
            if (!label->Text().empty() && (shown.empty() || shown.back() != label->Text())) {
                shown.push_back(label->Text());
            }
        }
        return shown;
    }

    // Game time at which the label first reads `text`; -1 if it never does within `limit` seconds.
    double TimeUntil(const std::string& text, double limit = 5) {
        // Frames may have run before the call, so the result is a difference and not the clock's
        // own value.
        const double start = engine::Time::TimeSinceStart();
        while (engine::Time::TimeSinceStart() - start < limit) {
            runner.RunFrame();
            if (label->Text() == text) {
                return engine::Time::TimeSinceStart() - start;
            }
        }
        return -1;
    }

    engine::Scene scene;
    // Built from the scene, so it has to be declared after it.
    engine::FrameRunner runner{scene, Frame};
    engine::TextLabel* label = nullptr;
    TypewriterText* typer = nullptr;
    engine::Animator* animator = nullptr;
    OnboardingDialogContent* box = nullptr;
};

TEST_F(DialogueBox, TheTypewriterClearsItsLabelWhenItStarts) {
    Build({});
    runner.RunFrame();
    EXPECT_EQ(label->Text(), "");
}

struct RevealCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* line;
    std::vector<std::string> shown;
};

// DialogueBox is already a testing::Test, so the parameter comes from the bare interface;
// TestWithParam would bring in a second Test base.
class TypewriterReveal : public DialogueBox, public testing::WithParamInterface<RevealCase> {};

TEST_P(TypewriterReveal, WordsAppearOneAtATimeEachFollowedByASpace) {
    Build({});
    runner.RunFrame();
    typer->PlayText(GetParam().line);
    EXPECT_EQ(Reveal(), GetParam().shown);
    EXPECT_FALSE(typer->IsPlaying());
}

// Each space ends a word, even an empty one. "a  b" therefore splits into "a", "" and "b", and the
// empty word shows up as a step that adds just a space.
INSTANTIATE_TEST_SUITE_P(Lines, TypewriterReveal,
                         testing::Values(RevealCase{"TwoWords", "Hello zoo", {"Hello ", "Hello zoo "}},
                                         RevealCase{"OneWord", "Hi", {"Hi "}},
                                         RevealCase{"DoubleSpace", "a  b", {"a ", "a  ", "a  b "}}),
                         [](const testing::TestParamInfo<RevealCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DialogueBox, TheFirstWordComesAfterTheHalfSecondLeadIn) {
    Build({});
    runner.RunFrame();
    typer->PlayText("Welcome keeper");
    const double first = TimeUntil("Welcome ");
    EXPECT_GE(first, 0.5);
    EXPECT_LT(first, 0.5 + 3 * Frame);
}

TEST_F(DialogueBox, EachFurtherWordWaitsForTimePerCharacter) {
    Build({}, 0.1F);
    runner.RunFrame();
    typer->PlayText("one two three four");
    // TimeUntil returns -1 when the text never appears, so a positive result means the first word
    // was shown.
    ASSERT_GT(TimeUntil("one "), 0);
    // Each interval is measured from the previous word: a pace of one word per 0.1 s, not one a frame.
    for (const char* shown : {"one two ", "one two three ", "one two three four "}) {
        const double since = TimeUntil(shown);
        EXPECT_GE(since, 0.1) << shown;
        EXPECT_LT(since, 0.1 + 3 * Frame) << shown;
    }
}

TEST_F(DialogueBox, ANewLineReplacesARunningRevealAfterItsOwnLeadIn) {
    Build({});
    runner.RunFrame();
    typer->PlayText("first line here");
    ASSERT_GT(TimeUntil("first "), 0);
    // The running reveal is dropped at once: the label empties in the same call, and the new line
    // waits its full half second.
    typer->PlayText("second");
    EXPECT_EQ(label->Text(), "");
    const double at = TimeUntil("second ");
    EXPECT_GE(at, 0.5);
    EXPECT_LT(at, 0.5 + 3 * Frame);
}

TEST_F(DialogueBox, AnEmptyLineShowsNothing) {
    Build({});
    runner.RunFrame();
    typer->PlayText("something");
    typer->PlayText("");
    EXPECT_FALSE(typer->IsPlaying());
    // One second is longer than the lead-in, so a word left over from the replaced line would have
    // appeared by now.
    runner.RunFor(1);
    EXPECT_EQ(label->Text(), "");
}

TEST_F(DialogueBox, TheStaticOperationsDriveTheOneBox) {
    Build({"zero", "one", "two"});
    // No frame has run yet; the static calls find the box as soon as Build has closed its scope.
    OnboardingDialogContent::Show();
    EXPECT_TRUE(animator->IsTriggerSet("Start"));
    OnboardingDialogContent::SwitchDialog();
    EXPECT_TRUE(animator->IsTriggerSet("SwitchMessage"));
    OnboardingDialogContent::Hide();
    EXPECT_TRUE(animator->IsTriggerSet("End"));
    OnboardingDialogContent::TypeDialog(2);
    EXPECT_EQ(typer->Text(), "two");
    // Three lines have indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(OnboardingDialogContent::TypeDialog(3), std::out_of_range);
}

TEST_F(DialogueBox, NextRunsTheSameStepAgainUntilAStepReplacesIt) {
    Build({"zero"});
    int first = 0;
    int second = 0;
    OnboardingDialogContent::OnNextDialog = [&] {
        ++first;
        if (first == 2) {
            // The step replaces itself while it is still running, so a click has to cope with the
            // callback changing during its own call. The three clicks run the first step twice and
            // the second once.
            OnboardingDialogContent::OnNextDialog = [&] { ++second; };
        }
    };
    box->NextClicked();
    box->NextClicked();
    box->NextClicked();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(DialogueBox, AnOrderedReadingTypesAllButTheLastLineThenCloses) {
    Build({"zero", "one", "two", "three"});
    for (const char* expected : {"zero", "one", "two"}) {
        box->TypeOrdered();
        EXPECT_EQ(typer->Text(), expected);
        EXPECT_TRUE(animator->IsTriggerSet("SwitchMessage"));
        // Nothing else clears the trigger here, so without the reset the next pass would see the
        // old one and prove nothing.
        animator->ResetTrigger("SwitchMessage");
    }
    EXPECT_FALSE(animator->IsTriggerSet("End"));
    // The fourth call reaches the last line and closes the box instead of typing it, so the
    // typewriter still holds "two".
    box->TypeOrdered();
    EXPECT_TRUE(animator->IsTriggerSet("End"));
    EXPECT_FALSE(animator->IsTriggerSet("SwitchMessage"));
    EXPECT_EQ(typer->Text(), "two");
    box->ResetDisplayedMessages();
    box->TypeOrdered();
    EXPECT_EQ(typer->Text(), "zero");
}

TEST_F(DialogueBox, ARandomLineIsNeverTheFirstAndIsLogged) {
    Build({"zero", "one", "two", "three"});
    // A fixed seed gives the same 60 draws on every run, so whether all three lines turn up does
    // not depend on luck.
    engine::Random::Shared().Seed(3);
    engine::LogCapture logs;
    std::set<std::string> typed;
    for (int i = 0; i < 60; ++i) {
        box->TypeRandom();
        typed.insert(typer->Text());
    }
    EXPECT_EQ(typed, (std::set<std::string>{"one", "two", "three"}));
    EXPECT_EQ(logs.Count(engine::LogLevel::Plain), 60);
    EXPECT_FALSE(logs.Contains(engine::LogLevel::Plain, "0"));
}

TEST_F(DialogueBox, ARandomLineNeedsTwoLines) {
    Build({"zero"});
    EXPECT_THROW(box->TypeRandom(), std::logic_error);
}

TEST(DialogueBoxMissing, TheStaticOperationsNameTheMissingBox) {
    // Requires that boxes built by earlier tests have cleared the static pointer when their scenes
    // were destroyed.
    ASSERT_EQ(OnboardingDialogContent::instance, nullptr);
    try {
        OnboardingDialogContent::Show();
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("OnboardingDialogContent"), std::string::npos);
    }
}

} // namespace
} // namespace zoo
