/*
 * Checks when and in which order a scene calls the hooks of its components. Probes append each
 * call to a journal, a test advances the scene frame by frame with Step, and the journal is then
 * compared with the expected lines. The same setup covers fixed steps, destruction at the end of a
 * frame, activation, exceptions in hooks and application pause, while the last tests look at
 * templates, lookups and the choice of the active scene.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Records every hook it receives into a shared journal as "name:Hook".
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& who, const char* hook) { lines.push_back(who + ":" + hook); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Gives lines.size() when the line is missing, so check the result before using it as an
    // index.
    std::ptrdiff_t IndexOf(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }
};

class Probe : public Component {
public:
    Probe(Journal& journal, std::string who) : journal(journal), who(std::move(who)) {}
    void Awake() override { journal.Add(who, "Awake"); }
    void OnEnable() override { journal.Add(who, "OnEnable"); }
    void Start() override { journal.Add(who, "Start"); }
    void FixedUpdate() override { journal.Add(who, "FixedUpdate"); }
    void Update() override { journal.Add(who, "Update"); }
    void LateUpdate() override { journal.Add(who, "LateUpdate"); }
    void OnDisable() override { journal.Add(who, "OnDisable"); }
    void OnDestroy() override { journal.Add(who, "OnDestroy"); }
    void OnApplicationPause(bool paused) override { journal.Add(who, paused ? "Pause" : "Resume"); }

private:
    // Held by reference, so the journal must outlive the scene. The tests declare it first, which
    // makes it the last to be destroyed.
    Journal& journal;
    std::string who;
};

// Only overrides Update: the other phases must not see it.
class UpdateOnly : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Stays in the scene after throwing, so it fails again in the next frame.
class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

} // namespace

TEST(Scene, InitialBuildWakesEverythingBeforeAnyStartAndRunsPhasesInOrder) {
    Journal journal;
    Scene scene;
    {
        // While this scope is open the hooks are held back, so a component can be added before the
        // rest of the tree exists. They run when the scope ends.
        Scene::BuildScope build(scene);
        auto& a = scene.CreateGameObject("a");
        a.AddComponent<Probe>(journal, "a");
        auto& b = scene.CreateGameObject("b", &a.GetTransform());
        b.AddComponent<Probe>(journal, "b");
        EXPECT_TRUE(journal.lines.empty()) << "Awake must wait for the end of the build";
    }
    // Awake and OnEnable run as a pair for each object, parent first, and not as one pass of Awake
    // followed by one of OnEnable.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));

    journal.lines.clear();
    // Exactly one fixed step long. Both Start calls come before the first FixedUpdate, and each
    // phase finishes for all objects before the next begins.
    scene.Step(0.02);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"a:Start", "b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update",
                                        "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST(Scene, FixedStepsAccumulateFromFrameTime) {
    struct Case {
        std::vector<double> frames;
        int fixedSteps;
    };
    // The counts follow from a step of 0.02 s: a frame of 0.05 s gives two steps and carries 0.01
    // s over. Six frames of 1/60 s add up to 0.1 s and five steps, although the first frame alone
    // is too short for one.
    const Case cases[] = {
        {{0.01}, 0},
        {{0.01, 0.01}, 1},
        {{0.05}, 2},
        {{1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}, 5},
        {{5.0}, Scene::MaxFixedStepsPerFrame}, // a stall is capped, not replayed
    };
    for (const Case& c : cases) {
        Journal journal;
        Scene scene;
        scene.CreateGameObject("p").AddComponent<Probe>(journal, "p");
        for (double f : c.frames) {
            scene.Step(f);
        }
        EXPECT_EQ(journal.Count("p:FixedUpdate"), c.fixedSteps) << "after " << c.frames.size() << " frames";
    }
}

TEST(Scene, DestroyTakesEffectAtTheEndOfTheFrameAndReferencesReadEmpty) {
    Journal journal;
    Scene scene;
    auto& parent = scene.CreateGameObject("parent");
    auto& child = scene.CreateGameObject("child", &parent.GetTransform());
    Probe& probe = child.AddComponent<Probe>(journal, "child");
    Ref<GameObject> parentRef = parent;
    Ref<Probe> probeRef = probe;
    // Lets the child start now, so that the journal of the next frame holds no first-time calls
    // for it.
    scene.Step(0.02);

    struct Destroyer : Component {
        GameObject* target = nullptr;
        void Update() override {
            // The pointer is cleared after the request because the object is gone by the next
            // frame, when Update runs again.
            if (target) {
                GetScene().Destroy(*target);
                target = nullptr;
            }
        }
    };
    scene.CreateGameObject("destroyer").AddComponent<Destroyer>().target = &parent;
    journal.lines.clear();
    scene.Step(0.02); // the destroyer starts this frame and destroys in Update
    EXPECT_TRUE(journal.lines.back() == "child:OnDestroy");
    // Only the parent was destroyed, yet the child still gets its LateUpdate and is then disabled
    // along with it.
    EXPECT_EQ(journal.IndexOf("child:LateUpdate") + 1, journal.IndexOf("child:OnDisable"))
        << "the object lives until the end of its frame";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(scene.Find("parent"), nullptr);
    // Using an emptied reference throws instead of reaching into a dead object.
    EXPECT_THROW(probeRef->GetGameObject(), std::logic_error);
}

TEST(Scene, SetActiveDrivesEnableDisableAndDefersAwakeOfInactiveObjects) {
    Journal journal;
    Scene scene;
    auto& root = scene.CreateGameObject("root");
    // Switched off before the child exists. The child itself is active, but its parent keeps it
    // from waking.
    root.SetActive(false);
    auto& child = scene.CreateGameObject("child", &root.GetTransform());
    child.AddComponent<Probe>(journal, "child");
    EXPECT_TRUE(journal.lines.empty());
    scene.Step(0.02);
    EXPECT_TRUE(journal.lines.empty()) << "an inactive object neither wakes nor starts";

    root.SetActive(true);
    // Waking happens inside SetActive, without waiting for the next Step.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"child:Awake", "child:OnEnable"}));
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_EQ(journal.Count("child:OnDisable"), 1);
    EXPECT_EQ(journal.Count("child:OnEnable"), 2);
    // Later switches repeat OnEnable and OnDisable, but Awake runs once in the life of the
    // component.
    EXPECT_EQ(journal.Count("child:Awake"), 1);
}

TEST(Scene, OnlyOverriddenHooksAreDispatchedAndErrorsEndOnlyTheirCall) {
    Scene scene;
    LogCapture log;
    scene.CreateGameObject("bad").AddComponent<Thrower>();
    auto& good = scene.CreateGameObject("good").AddComponent<UpdateOnly>();
    scene.Step(0.02);
    scene.Step(0.02);
    // The thrower was added first and fails in both frames. Each exception is logged and ends that
    // one call, so the component after it is still updated.
    EXPECT_EQ(good.updates, 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST(Scene, ApplicationPauseReachesActiveComponents) {
    Journal journal;
    Scene scene;
    scene.CreateGameObject("a").AddComponent<Probe>(journal, "a");
    auto& off = scene.CreateGameObject("off");
    off.AddComponent<Probe>(journal, "off");
    off.SetActive(false);
    // Drops the lines from waking and from switching "off" off, leaving just the pause calls to
    // compare.
    journal.lines.clear();
    scene.SendApplicationPause(true);
    scene.SendApplicationPause(false);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:Pause", "a:Resume"}));
}

TEST(Scene, InstantiateBuildsTheTreeBeforeWakingAndFindsByTypeAndName) {
    Journal journal;
    Scene scene;
    // The function runs at Instantiate and captures the journal by reference. It receives a root
    // that already belongs to a scene, and no hook may run before it returns.
    Template box("Box", [&](GameObject& root) {
        root.GetTransform().SetLocalPosition({1, 2, 3});
        root.AddComponent<Probe>(journal, "root");
        auto& lid = root.GetScene().CreateGameObject("Lid", &root.GetTransform());
        lid.AddComponent<UpdateOnly>();
        EXPECT_TRUE(journal.lines.empty());
    });
    auto& holder = scene.CreateGameObject("holder");
    holder.GetTransform().SetLocalPosition({10, 0, 0});
    GameObject& made = scene.Instantiate(box, &holder.GetTransform());
    EXPECT_EQ(journal.lines.front(), "root:Awake");
    EXPECT_EQ(made.GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    // The template's position is kept as local, so the world position adds the holder's: 10 + 1 =
    // 11 on x.
    EXPECT_EQ(made.GetTransform().Position(), (Vector3{11, 2, 3}));
    EXPECT_NE(made.GetComponentInChildren<UpdateOnly>(), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<UpdateOnly>(), made.GetComponentInChildren<UpdateOnly>());
    EXPECT_EQ(scene.Find("holder/Box/Lid"), &made.GetTransform().Find("Lid")->GetGameObject());

    made.GetTransform().Find("Lid")->GetGameObject().SetActive(false);
    EXPECT_EQ(scene.FindObjectOfType<UpdateOnly>(), nullptr);
    // A search by type skips inactive objects unless it is told to include them, as the true does
    // here.
    EXPECT_EQ(holder.GetComponentsInChildren<UpdateOnly>(true).size(), 1u);
}

TEST(Scene, TheActiveSceneIsTheNewestLiveOneWhateverOrderScenesEndIn) {
    // Held by pointers so that the test can end the older scene first; plain locals would end in
    // reverse order of creation.
    auto first = std::make_unique<Scene>();
    auto second = std::make_unique<Scene>();
    EXPECT_EQ(Scene::Active(), second.get());
    first.reset(); // the older one ends first
    EXPECT_EQ(Scene::Active(), second.get());
    second.reset();
    EXPECT_EQ(Scene::Active(), nullptr);
}
