#pragma once
// Keys that press on-screen buttons: each entry names a key of engine::Input
// ("camera", "horn", "pause", "back") and an operation; when the key goes down,
// the first active, interactable button bound to that operation is pressed, as
// a tap on it would. A key therefore does nothing while its button is hidden.
// One press presses one button: entries for the same key are tried in order
// and the first whose button shows wins.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

struct KeyShortcut {
    std::string key;
    std::string operation;  // "Operation" or "Type.Operation"
    void fields(Fields& f) {
        f("key", key);
        f("operation", operation);
    }
};

class KeyShortcuts : public Component {
public:
    std::vector<KeyShortcut> shortcuts;

    void on_update() override;
    void fields(Fields& f) override { f("shortcuts", shortcuts); }
};

}  // namespace engine
