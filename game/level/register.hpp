#pragma once
// The level module's part of the game's registration and static reset.
#include "engine/core/registry.hpp"

namespace game {

// Gameplay_Script_Handler, starFxController, ChapterScript, LevelHandler,
// LetterTyping and Hint_Populate_Data with their bindable operations.
void register_level_components(engine::ComponentRegistry& registry);

// Empties the controller and star singletons and clears the hint switch.
void reset_level_statics();

}  // namespace game
