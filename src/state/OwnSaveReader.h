#pragma once

#include "state/sGameData.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zoo {

// The game's own saves read without a graph (internal to state/): a stream in the records and
// shapes EncodeSave writes, taken only when encoding what was read gives back its bytes, so that it
// never reads a stream otherwise than DecodeSave's graph reader does. nullopt for any other stream:
// the formatter's, another writer's, a damaged one.
std::optional<sGameData> ReadOwnSave(std::span<const std::uint8_t> bytes);

} // namespace zoo
