#pragma once

#include "engine/scene/Template.h"
#include "scene/UiLayout.h"

namespace zoo {

struct SceneContent;

// The health bar the overlay makes over each animal, from ui.json's "HealthBar" layout.
engine::Template HealthBarTemplate(const SceneContent& content, const UiLayout::TextureTable& textures = {});

} // namespace zoo
