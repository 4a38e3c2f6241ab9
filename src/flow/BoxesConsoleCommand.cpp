/*
 * Lets a developer top up the box stock from the console. Start registers the handler; the handler
 * looks up the running game when the command is typed, changes its data, saves it and answers with
 * the new count.
 */
#include "flow/BoxesConsoleCommand.h"

#include "engine/base/Format.h"
#include "engine/scene/GameObject.h"
#include "flow/Game.h"
#include "platform/DeveloperConsole.h"
#include "state/GameData.h"
#include "state/SaveFile.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zoo {

namespace {
constexpr std::string_view CommandName = "Boxes";

std::string AddBoxes(std::string_view /*arguments*/) {
    if (!Game::Instance) {
        throw std::runtime_error("there is no game running to add boxes to");
    }
    GameData& data = Game::Instance->Data();
    data.AddBoxes(BoxesConsoleCommand::BoxesPerCommand);
    // The stock reaches the cap, where AddBoxes itself does not save.
    SaveFile::Save(Game::SafeFilePath(), data);
    return engine::Format("{0} of {1} boxes", data.RemainingBoxes(), data.MaxBoxes());
}
} // namespace

void BoxesConsoleCommand::Start() {
    if (!Console) {
        throw std::logic_error("BoxesConsoleCommand on \"" + GetGameObject().Name() + "\" has no console");
    }
    // The handler is a free function holding no pointer to this component, so the one registered
    // by an earlier scene still works and is kept.
    if (!Console->HasCommand(CommandName)) {
        Console->AddCommand(std::string(CommandName), "Add boxes", AddBoxes);
    }
}

} // namespace zoo
