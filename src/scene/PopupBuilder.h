#pragma once

#include "engine/scene/Template.h"
#include "scene/UiLayout.h"

#include <string_view>

namespace zoo {

struct SceneContent;

// The popup of popups.json named `name` as the catalogue makes it: its layout, the views its name
// binds and its closing controls. Throws ContentError when the content has no such popup.
engine::Template PopupTemplate(const SceneContent& content, std::string_view name,
                               const UiLayout::TextureTable& textures = {});

} // namespace zoo
