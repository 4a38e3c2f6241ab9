/*
 * Checks how a game session takes its content folder: broken content has to stop the start with an
 * error that says what is wrong, and sound content has to reach a drawn, playable first scene. The
 * refusal tests are tables whose rows edit one content file, as raw text or as parsed JSON, and
 * hand the edit to ExpectRefused, which starts a session on an edited copy. The JSON helpers
 * locate the part a row changes. The last two tests run the unedited content through a script and
 * then look at the pixels, or at the log and the file system.
 */
#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/LogCapture.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "scene/ContentError.h"
#include "session/GameSession.h"
#include "session/ScriptRunner.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// ZOO_SOURCE_DIR has to be defined by the build. The tests read this folder in place; edits go to
// the copy that ExpectRefused makes.
const std::filesystem::path SourceContent = std::filesystem::path(ZOO_SOURCE_DIR) / "content";

// Hides the shared helper's name inside this namespace, so a plain declaration gives a test its
// folder and the label is written in one place.
struct TempFolder : zoo::test::TempFolder {
    TempFolder() : zoo::test::TempFolder("zoo-scene") {}
};

// A caller that passes no content folder plays the source content. ExpectRefused passes its edited
// copy instead.
zoo::SessionOptions Headless(const std::filesystem::path& data,
                             const std::filesystem::path& content = SourceContent) {
    zoo::SessionOptions o;
    o.dataFolder = data;
    o.contentFolder = content;
    o.headless = true;
    // The seed is the same for all sessions made here, so no outcome hangs on a seed that differs
    // between runs.
    o.seed = 1;
    o.logToStderr = false;
    o.memoryNotifications = true;
    return o;
}

// Starts the game on a copy of the content with one file edited, and expects the start to stop with
// `message`.
void ExpectRefused(const std::string& file, const std::function<void(std::string&)>& edit,
                   const std::string& message) {
    // A whole table runs through this one function, so the expected message in the trace is what
    // tells which row failed.
    SCOPED_TRACE(message);
    TempFolder data;
    const auto content = data.path / "content";
    // Without the recursive option, copy takes the files that lie directly in the folder and does
    // not descend into subfolders. The edited file therefore has to be a top-level one.
    std::filesystem::copy(SourceContent, content);
    std::string text = engine::ReadWholeFile(content / file);
    edit(text);
    // An ASSERT inside `edit` leaves just that callback, so the failure has to be picked up here
    // before a session starts on unedited text. The check covers the whole running test: after one
    // row has failed this way, the later rows return here as well.
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the session reads it.
    std::ofstream(content / file, std::ios::trunc) << text;

    // The session is built outside the try block, so the expected error has to come from Start().
    // The save folder lies beside the content copy, and both are inside the temporary folder.
    zoo::GameSession session(Headless(data.path / "save", content));
    try {
        session.Start();
        // Reached when Start() returned normally, which means the edit was accepted.
        ADD_FAILURE() << "no error for " << message;
    } catch (const zoo::ContentError& e) {
        // Looks for the message as a part of the error text, so a row may give just the telling
        // piece, as the row for the species "Tigger" does without a path.
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    } catch (const std::exception& e) {
        // Handlers are tried in order, so this one sees the errors that are not a ContentError. A
        // parser or file error that escapes unwrapped fails the row even if its text would match.
        ADD_FAILURE() << "not a content error: " << e.what();
    }
}

} // namespace

TEST(GameScene, BadContentNamesTheFileAndTheField) {
    // One text replacement: `from` is searched for literally, spaces and quotes included, so the
    // rows depend on how the content files are formatted.
    struct Case {
        std::string file;
        std::string from, to;
        std::string message;
    };
    // Most rows step just over a limit or misspell one name. In the lock cloud row, for example,
    // the third colour component becomes 1.5, above the upper limit of 1, and the message has to
    // name it by its index from zero, color[2].
    const Case cases[] = {
        {"animals.json", "\"clips\": 9", "\"clips\": 7", "content/animals.json: animals[0].clips"},
        {"animals.json", "\"#F4F4F0\"", "\"white\"", "content/animals.json: animals[0].model[0].color"},
        {"islands.json", "\"kind\": \"Tiger\"", "\"kind\": \"Tigger\"", "unknown species \"Tigger\""},
        {"ui.json", "\"name\": \"CounterText\"", "\"name\": \"Counter\"",
         "content/ui.json: layouts.BoxOverlay: no \"CounterText\""},
        {"ui-portrait.json", "\"Panel/ClaimButton\"", "\"Panel/Claim\"",
         "content/ui-portrait.json: layouts.BoxReveal.Panel/Claim: the layout has no object \"Panel/Claim\""},
        {"ui-portrait.json", "\"TopBar\"", "\"TopBars\"",
         "content/ui-portrait.json: layouts.TopBars: ui.json has no layout \"TopBars\""},
        {"ui-portrait.json", "\"EnclosurePopUp\"", "\"EnclosurePopup\"",
         "content/ui-portrait.json: popups.EnclosurePopup: popups.json has no popup \"EnclosurePopup\""},
        {"ui-portrait.json", "\"pivot\"", "\"pivots\"",
         "a portrait placement sets anchor, anchorMin, anchorMax, pivot, position, size or stretch"},
        {"ui-portrait.json", "1280", "640",
         "content/ui-portrait.json: referenceResolution: expected a width and a height above 0, narrower "
         "than tall"},
        {"dialogue.json", "{", "[", "content/dialogue.json"},
        {"models.json", "\"burst\": 26", "\"burst\": -1",
         "content/models.json: heal.particles: Burst must be >= 0"},
        {"models.json", "\"swirl\"", "\"spiral\"",
         "content/models.json: rewardedVideo.style: unknown clip style"},
        {"models.json", "\"motion\": \"Pulse\"", "\"motion\": \"Wobble\"",
         "content/models.json: enclosure.marks.skull.motion: unknown motion \"Wobble\""},
        {"models.json", "\"perSide\": 4", "\"perSide\": 1",
         "content/models.json: enclosure.posts.perSide: expected a whole number from 2 to 32"},
        {"models.json", "\"#3EA054\"", "\"green\"", "content/models.json: island.trees.model[1].color"},
        {"models.json", "\"color\": [0.97, 0.98, 1.0, 0.96]", "\"color\": [0.97, 0.98, 1.5]",
         "content/models.json: island.lockClouds.puff.color[2]: expected a fraction from 0 to 1"},
        {"popups.json", "\"name\": \"ComingSoon\"", "\"name\": \"ComingLater\"",
         "the game has no popup \"ComingLater\""},
        {"islands.json", "\"portrait\"", "\"upright\"",
         "content/islands.json: enclosure.camera.portrait: missing"},
        {"islands.json", "\"fieldOfView\": 40", "\"fieldOfView\": 190",
         "content/islands.json: islands[0].camera.fieldOfView: expected a number above 0 and below 180"},
        {"islands.json", "-8.75", "-28.62",
         "content/islands.json: islands[0].camera.portrait.lookAt: the camera looks straight up or down"},
    };
    for (const Case& c : cases) {
        // The callback refers to `c` and is called before ExpectRefused returns, so the reference
        // stays valid.
        ExpectRefused(
            c.file,
            [&](std::string& text) {
                // Finds the first occurrence and leaves the later ones alone. A short pattern such
                // as "1280" or "{" thus relies on its first place in the file being the intended
                // one.
                const auto at = text.find(c.from);
                // Guards the replace below, which would throw for a position of npos. A pattern
                // that has gone from the content is reported by its text, and ExpectRefused then
                // stops the row.
                ASSERT_NE(at, std::string::npos) << c.from;
                text.replace(at, c.from.size(), c.to);
            },
            c.message);
    }
}

namespace {

// Returns a reference into the document, so a change made through it ends up in the file that
// ExpectRefused writes. A missing key throws out of the row's edit and fails the test, rather than
// leaving the document as it was.
engine::Json& Member(engine::Json& object, std::string_view key) {
    for (auto& [name, value] : object.AsObject()) {
        if (name == key) {
            return value;
        }
    }
    throw std::invalid_argument("no member " + std::string(key));
}

// Finds a list entry by its "name" member, which keeps a row's edit independent of the entry's
// position in the list.
engine::Json& Named(engine::Json& list, std::string_view name) {
    for (engine::Json& entry : list.AsArray()) {
        if (entry.Get("name").AsString() == name) {
            return entry;
        }
    }
    throw std::invalid_argument("no entry " + std::string(name));
}

// Removes every layout node of that name below `node`.
void RemoveNode(engine::Json& node, std::string_view name) {
    // A node without children ends the recursion. `node` itself stays even if it bears the name,
    // because just its descendants are compared.
    if (!node.IsObject() || !node.Find("children")) {
        return;
    }
    auto& children = Member(node, "children").AsArray();
    // Matches go first, with their whole subtrees, and the loop below then descends into the
    // children that are left. If nothing matches, no error is raised here: the start then succeeds
    // and the row fails with "no error for".
    std::erase_if(children, [&](const engine::Json& child) { return child.Get("name").AsString() == name; });
    for (engine::Json& child : children) {
        RemoveNode(child, name);
    }
}

// The first layout node of that name at or below `node`.
engine::Json* FindDeep(engine::Json& node, std::string_view name) {
    // The node's own name is tested before its children, so the search runs in document order and
    // a parent wins over a descendant of the same name. A node without a name is passed over and
    // its children are still searched.
    if (const engine::Json* own = node.Find("name"); own && own->AsString() == name) {
        return &node;
    }
    if (!node.Find("children")) {
        return nullptr;
    }
    for (engine::Json& child : Member(node, "children").AsArray()) {
        // Null means that this subtree has no match, so the search goes on with the next sibling.
        if (engine::Json* found = FindDeep(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Turns the null result of FindDeep into an exception, so a row can use the node directly.
engine::Json& Deep(engine::Json& node, std::string_view name) {
    engine::Json* found = FindDeep(node, name);
    if (!found) {
        throw std::invalid_argument("no node " + std::string(name));
    }
    return *found;
}

// Removes the member together with its key, which is different from setting it to null. An absent
// key is no error here.
void Drop(engine::Json& object, std::string_view key) {
    std::erase_if(object.AsObject(), [&](const auto& member) { return member.first == key; });
}

} // namespace

// Content that the start used to let through, to fail once a popup opened, a link was tapped or the
// game began, or never.
TEST(GameScene, ContentThatWouldFailInPlayIsRefusedAtStart) {
    using engine::Json;
    // The edit gets the parsed document, so these rows depend on its structure and not on spacing
    // or on which occurrence of a text comes first.
    struct Case {
        std::string file;
        std::function<void(Json&)> edit;
        std::string message;
    };
    // The messages give positions in the edited document. Pushing a copy of popups[1], for
    // instance, is expected to fail at popups[10], so the unedited file has to hold ten popups;
    // adding one there shifts the expected index.
    const Case cases[] = {
        {"popups.json", [](Json& d) { Member(d, "popups").AsArray().clear(); },
         "content/popups.json: popups: the game shows a popup \"BoxesReward\", which is missing"},
        {"popups.json",
         [](Json& d) {
             // The popup is found by name, but the message names it by its index, 3. Reordering
             // popups.json therefore changes the message and not the edit.
             RemoveNode(Member(Named(Member(d, "popups"), "NoBoxes"), "layout"), "CountdownText");
         },
         "content/popups.json: popups[3].layout: no \"CountdownText\", which the game needs"},
        {"popups.json", [](Json& d) { RemoveNode(Member(d, "offerEntry"), "ProductName"); },
         "content/popups.json: offerEntry: no \"ProductName\", which the game needs"},
        {"popups.json", [](Json& d) { Member(d, "popups").Push(Json(Member(d, "popups").AsArray()[1])); },
         "content/popups.json: popups[10].name: a second popup \"EnclosureCompleted\""},
        {"popups.json", [](Json& d) { Member(d, "popups").AsArray()[0].Set("showSeconds", -1); },
         "content/popups.json: popups[0].showSeconds: expected a number of at least 0"},
        {"popups.json",
         [](Json& d) {
             Member(Member(Member(d, "popups").AsArray()[2], "layout"), "image").Set("radius", -4);
         },
         "content/popups.json: popups[2].layout.image.radius: expected a number of at least 0"},
        {"islands.json", [](Json& d) { Member(Member(d, "enclosure"), "slots").AsArray().clear(); },
         "content/islands.json: enclosure.slots: an enclosure has 3 slots, found 0"},
        {"islands.json",
         [](Json& d) {
             Json& slots = Member(Member(d, "enclosure"), "slots");
             // The copy is a separate value before Push changes the list, so it does not refer
             // into a list that is growing. Three slots become four.
             slots.Push(Json(slots.AsArray()[0]));
         },
         "content/islands.json: enclosure.slots: an enclosure has 3 slots, found 4"},
        {"islands.json",
         [](Json& d) {
             // With the entry gone there is no index to blame, so the message names the list and
             // the missing kind.
             std::erase_if(Member(Member(d, "islands").AsArray()[0], "enclosures").AsArray(),
                           [](const Json& e) { return e.Get("kind").AsString() == "Zebra"; });
         },
         "content/islands.json: islands[0].enclosures: island 0 needs its Zebra enclosure"},
        {"islands.json",
         [](Json& d) {
             Json& enclosures = Member(Member(d, "islands").AsArray()[1], "enclosures");
             // The copy of the first enclosure lands at index 9, behind the nine that are there,
             // and the later of the two is the one reported.
             enclosures.Push(Json(enclosures.AsArray()[0]));
         },
         "content/islands.json: islands[1].enclosures[9].kind: a second Alpaca enclosure"},
        {"islands.json",
         [](Json& d) {
             Json& first = Member(Member(d, "islands").AsArray()[0], "enclosures").AsArray()[1];
             // Overwriting the kind also takes away the one that stood there, yet the expected
             // error is about the Lion entry itself.
             first.Set("kind", "Lion");
         },
         "content/islands.json: islands[0].enclosures[1].kind: island 0 of the game has no Lion enclosure"},
        {"islands.json",
         [](Json& d) { Member(Member(d, "islands").AsArray()[1], "position").AsArray()[0] = Json(-34); },
         "content/islands.json: islands[1].position: the islands lie from left to right in island order"},
        {"models.json", [](Json& d) { Member(Member(d, "island"), "ground").AsArray().clear(); },
         "content/models.json: island.ground: an island needs at least one ground layer"},
        {"islands.json", [](Json& d) { Member(d, "enclosure").Set("size", -1); },
         "content/islands.json: enclosure.size: expected a number above 0"},
        {"islands.json", [](Json& d) { Member(Member(d, "overview"), "fieldOfView") = Json(200); },
         "content/islands.json: overview.fieldOfView: expected a number above 0 and below 180"},
        {"offers.json",
         [](Json& d) { Member(d, "offers").AsArray()[0].Set("linkFormat", "https://play.example.com/{2}"); },
         "content/offers.json: offers[0].linkFormat: not a link with {0} for the tag and {1}"},
        {"offers.json",
         [](Json& d) { Member(d, "offers").AsArray()[2].Set("linkFormat", "file:///etc/passwd?{0}&{1}"); },
         "content/offers.json: offers[2].linkFormat: only http:// and https:// addresses are opened"},
        {"animals.json",
         [](Json& d) {
             Json& model = Member(Member(d, "animals").AsArray()[0], "model");
             // Stops at the first size above the limit: the last pass starts with 64 parts and
             // leaves 65, the number in the message.
             while (model.Size() <= 64) {
                 model.Push(Json(model.AsArray()[0]));
             }
         },
         "content/animals.json: animals[0].model: a model has at most 64 parts, found 65"},
        {"offers.json",
         [](Json& d) {
             Json& offers = Member(d, "offers");
             // The same step past a limit: 32 offers would pass, so the loop ends with 33.
             while (offers.Size() <= 32) {
                 offers.Push(Json(offers.AsArray()[0]));
             }
         },
         "content/offers.json: offers: the offer wall holds at most 32 offers, found 33"},
        {"ui.json", [](Json& d) { Member(d, "referenceResolution").AsArray()[0] = Json(0); },
         "content/ui.json: referenceResolution: expected a width and a height above 0"},
        {"ui.json", [](Json& d) { RemoveNode(Member(Member(d, "layouts"), "HealthBar"), "FeedButton"); },
         "content/ui.json: layouts.HealthBar: no \"FeedButton\", which the game needs"},
        {"ui.json", [](Json& d) { RemoveNode(Member(Member(d, "layouts"), "TopBar"), "FoodCounter"); },
         "content/ui.json: layouts.TopBar: no \"FoodCounter\", which the game needs"},
        // Each of these played on with an error or a warning in the log, or a control the player lacked.
        {"islands.json", [](Json& d) { Member(d, "enclosure").Set("size", 1e308); },
         "content/islands.json: enclosure.size: expected a number between -3.4e38 and 3.4e38"},
        {"models.json", [](Json& d) { Member(d, "rewardedVideo").Set("seconds", 1e308); },
         "content/models.json: rewardedVideo.seconds: expected a number between -3.4e38 and 3.4e38"},
        {"models.json", [](Json& d) { Member(d, "rewardedVideo").Set("seconds", 1e7); },
         "content/models.json: rewardedVideo.seconds: expected a number above 0 and below 3601"},
        {"popups.json", [](Json& d) { d.Set("entrySpacing", 1e308); },
         "content/popups.json: entrySpacing: expected a number between -3.4e38 and 3.4e38"},
        {"popups.json", [](Json& d) { d.Set("entrySpacing", 1e9); },
         "content/popups.json: entrySpacing: expected a number above 0 and below 10000"},
        {"ui.json", [](Json& d) { Member(Member(d, "layouts"), "BoxReveal").Set("name", "Reveal"); },
         "content/ui.json: layouts: no \"BoxReveal\", which the game needs"},
        {"ui.json", [](Json& d) { Drop(Deep(Member(Member(d, "layouts"), "DialogueBox"), "Text"), "text"); },
         "content/ui.json: layouts.DialogueBox: \"Text\" lacks the component the game needs"},
        {"ui.json", [](Json& d) { RemoveNode(Member(Member(d, "layouts"), "DialogueBox"), "EyeL"); },
         "content/ui.json: layouts.DialogueBox.children[0].children[0]: \"Avatar\" has no \"EyeL\", which "
         "its \"Blink\" animation "
         "needs"},
        {"ui.json", [](Json& d) { Drop(Member(Member(d, "layouts"), "RaycasterBlocker"), "image"); },
         "content/ui.json: layouts.RaycasterBlocker: \"RaycasterBlocker\" lacks the component the game "
         "needs"},
        {"popups.json",
         [](Json& d) {
             // Leaves the popup with neither a "close" nor an "ok" button. One of the two would be
             // enough.
             RemoveNode(Member(Named(Member(d, "popups"), "EnclosureCompleted"), "layout"), "close");
         },
         "content/popups.json: popups[1].layout: no \"close\" or \"ok\" button, which the player needs to "
         "close it"},
    };
    for (const Case& c : cases) {
        ExpectRefused(
            c.file,
            [&](std::string& text) {
                // The file is parsed, changed and written out anew, so its layout may differ from
                // the source while the rest of its data stays. Helpers report a missing node by an
                // exception, so no ASSERT is needed in this callback.
                Json document = Json::Parse(text);
                c.edit(document);
                text = document.Dump(engine::JsonFormat::Pretty);
            },
            c.message);
    }
}

TEST(GameScene, ANewGameStartsWithTheGuideAndItsPictureHasTheGameOnIt) {
    TempFolder data;
    zoo::GameSession session(Headless(data.path));
    zoo::ScriptRunner runner(session, nullptr);
    // The script both checks and advances the game: its wait carries the scene past the opening
    // moments, so the picture below is taken 1.5 seconds in.
    std::istringstream script("wait 1.5\nexpect step 0\nexpect boxes 30\nexpect popup NoBoxes hidden\n");
    runner.Run(script, "start");
    // The guide has to be speaking, since its white box is looked for in the picture further down.
    EXPECT_NE(session.Query("dialogue", {}), "");

    render::StbFont font = render::StbFont::InContent(SourceContent);
    // The size is repeated in the pixel arithmetic of `at` and in the scan below, so the three
    // have to change together.
    render::OffscreenRenderer renderer(1280, 720, font);
    const auto pixels = renderer.Draw(session.Scene().Scene());
    auto at = [&](int x, int yFromTop) {
        // Rows run from the top and a pixel takes four entries, of which the first three are read.
        // For x = 20 and y = 20 the index is (20 * 1280 + 20) * 4 = 102480.
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * 1280 + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    // The sea at the top corner, the island in the middle, the guide's white box in the bottom-left
    // corner.
    const auto sea = at(20, 20);
    // Compares blue with red instead of asking for an exact colour, which leaves room for changes
    // of shade.
    EXPECT_GT(sea[2], sea[0] + 60) << "blue sea in the corner";
    const auto island = at(640, 300);
    EXPECT_NE(island, sea) << "something drawn over the sea in the middle";
    const auto dialogue = at(240, 690);
    // The three channels together have to exceed 705 of at most 765, an average above 235.
    EXPECT_GT(dialogue[0] + dialogue[1] + dialogue[2], 3 * 235) << "the guide's box is white";
    int distinct = 0;
    // No pixel has negative channels, so the first sample counts as a change.
    std::array<int, 3> last{-1, -1, -1};
    for (int x = 0; x < 1280; x += 8) {
        const auto c = at(x, 300);
        // Adds one when the colour differs from the previous sample, so this counts changes along
        // the row and not separate colours. Of the 160 samples a flat row would give 1; passing
        // needs at least ten changes after the first sample.
        distinct += c != last;
        last = c;
    }
    EXPECT_GT(distinct, 10) << "the picture is not blank";
}

TEST(GameScene, ALogFileThatIsNotAFileIsLeftAloneAndTheGamePlaysOn) {
    TempFolder data;
    // Opening a pipe for writing normally blocks until a reader opens it, so a session that simply
    // opened its log here would hang. The pipe has to exist before the session is made.
    ASSERT_EQ(::mkfifo((data.path / "player.log").c_str(), 0600), 0);
    // Set up before the session, so that a warning given while it is built or started is captured
    // too.
    engine::LogCapture logs;
    zoo::GameSession session(Headless(data.path));
    zoo::ScriptRunner runner(session, nullptr);
    std::istringstream script("wait 1.5\nexpect step 0\nexpect boxes 30\n");
    runner.Run(script, "start");
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "playing on without the log file"));
    // The pipe must still be there as a pipe, neither deleted nor replaced by an ordinary file.
    EXPECT_TRUE(std::filesystem::is_fifo(data.path / "player.log"));
}
