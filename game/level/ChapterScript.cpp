/*
 * Binds the chapter's data members to their field names; the component has no other behaviour.
 */
#include "game/level/ChapterScript.hpp"

#include "engine/core/game_object.hpp"

namespace game {

void ChapterScript::fields(engine::Fields& f) {
    f("chapterObject", chapterObject);
    f("levelArray", levelArray);
    f("vehicleObject", vehicleObject);
    f("vehicleArray", vehicleArray);
    f("minimapHeight", minimapHeight);
}

}  // namespace game
