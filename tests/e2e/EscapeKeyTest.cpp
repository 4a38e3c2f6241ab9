// Escape backs out of one layer at a time, as the README's controls table says.

#include "engine/system/FrameRunner.h"
#include "session/BackOut.h"
#include "session/GameSession.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zoo::test::TestScene;

TEST(EscapeKey, PutsTheOpenedBoxAwayThenLeavesTheEnclosure) {
    struct Case {
        const char* what;
        const char* script;
        const char* thenTap;
        const char* query;
        const char* argument;
        std::string after;
    };
    for (const Case& c : {
             // The opened box is put away by Back, which claims what it gave: the zebra goes home.
             Case{"an opened box", "box-opened.script", "", "animals", "Zebra", "1"},
             Case{"the enclosure view", "box-opened.script", "claim", "focused", "", "none"},
         }) {
        SCOPED_TRACE(c.what);
        TestScene driver(zoo::test::ForScripts());
        ASSERT_TRUE(driver.Play(c.script));
        if (*c.thenTap) {
            const auto located = driver.Session().Locate(c.thenTap);
            ASSERT_TRUE(located.point) << located.problem;
            driver.Session().Press(*located.point);
            driver.Session().Runner().RunFrame();
            driver.Session().Release(*located.point);
            driver.Session().Runner().RunFor(3);
        }
        EXPECT_TRUE(zoo::BackOut(driver.Session()));
        driver.Session().Runner().RunFor(3);
        const std::vector<std::string> arguments = std::string(c.argument).empty()
                                                       ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.argument};
        EXPECT_EQ(driver.Session().Query(c.query, arguments), c.after);
    }
}

} // namespace
