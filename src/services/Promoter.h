#pragma once

#include "engine/scene/Component.h"

#include <string>

namespace zoo {

// A button target whose address is authored in the scene; no game code calls it.
class Promoter : public engine::Component {
public:
    // Hands the address to the platform as one argument of a spawned program, never to a shell.
    void OpenURL(const std::string& url);
};

} // namespace zoo
