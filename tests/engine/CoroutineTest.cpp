/*
 * Checks when coroutines run within a scene's frames and when they stop. Sequencer writes to one
 * journal from its frame callbacks and from two nested sequences, so the order of entries shows
 * how they interleave. One test steps through both waits; the other destroys the owner during the
 * first.
 */
#include "engine/scene/Coroutine.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

class Sequencer : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }

    Coroutine Inner() {
        journal->push_back("inner begins");
        co_await WaitForSeconds{0.5};
        journal->push_back("inner ends");
    }
    Coroutine Outer() {
        journal->push_back("outer begins");
        co_await WaitForSeconds{1.0};
        journal->push_back("outer after wait");
        co_await Inner();
        journal->push_back("outer ends");
    }
};

} // namespace

TEST(Coroutine, ResumesAfterUpdateOnTheFirstFramePastTheWaitAndAwaitsNestedSequences) {
    std::vector<std::string> journal;
    Scene scene;
    auto& s = scene.CreateGameObject("s").AddComponent<Sequencer>();
    // Must be set before the coroutine starts, because its body writes to the journal at once.
    s.journal = &journal;
    s.StartCoroutine(s.Outer());
    EXPECT_EQ(journal, (std::vector<std::string>{"outer begins"})) << "runs at once up to its first wait";

    journal.clear();
    for (int i = 0; i < 4; ++i) {
        scene.Step(0.25); // game time 0.25, 0.5, 0.75, 1.0
    }
    // Four frames give two entries each; the last adds two more, both between its Update and
    // LateUpdate.
    ASSERT_EQ(journal.size(), 4u * 2 + 2);
    EXPECT_EQ(journal[journal.size() - 4], "Update");
    EXPECT_EQ(journal[journal.size() - 3], "outer after wait");
    EXPECT_EQ(journal[journal.size() - 2], "inner begins");
    EXPECT_EQ(journal.back(), "LateUpdate");

    journal.clear();
    scene.Step(0.25);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "inner ends"), 0);
    // The inner wait began at 1.0 and so ends at 1.5, on this step; the outer sequence finishes in
    // the same frame.
    scene.Step(0.25);
    EXPECT_EQ(journal, (std::vector<std::string>{"Update", "LateUpdate", "Update", "inner ends", "outer ends",
                                                 "LateUpdate"}));
    EXPECT_EQ(scene.Coroutines().RunningCount(), 0u);
}

TEST(Coroutine, EndsWithItsOwner) {
    std::vector<std::string> journal;
    Scene scene;
    auto& object = scene.CreateGameObject("s");
    auto& s = object.AddComponent<Sequencer>();
    s.journal = &journal;
    CoroutineHandle handle = s.StartCoroutine(s.Outer());
    EXPECT_TRUE(handle.IsRunning());
    scene.Destroy(object);
    scene.Step(0.1);
    EXPECT_FALSE(handle.IsRunning());
    journal.clear();
    // Two seconds outlast the one-second wait, so a surviving coroutine would write here.
    scene.Step(2.0);
    EXPECT_TRUE(journal.empty());
}
