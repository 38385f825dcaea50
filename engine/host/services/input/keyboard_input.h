#pragma once

// Per-key states and the frame's key text, polled once per frame from the core object's keyboard device. Keys
// are indexed by DirectInput scan code, as the input library gives them.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/input/key_state.h"

#include <cstdint>

class CoreRender;

class KeyboardInput
{
  public:
    static const int KEY_COUNT = 256;

    explicit KeyboardInput(CoreRender* core);

    // Captures the keyboard once and moves every key's state; builds the key text.
    void Update();

    // One update from a snapshot of which keys are down (KEY_COUNT entries) at now_ms: the step that Update
    // takes after it has queried the device.
    void Apply(const bool* down, int32_t now_ms);

    // Raw query of the device; false without a core object or a keyboard device, and for unnamed codes.
    bool IsKeyDown(uint32_t scan_code) const;

    // KEY_STATE_UP for codes above 255.
    KeyState GetKeyState(uint32_t scan_code) const;

    // Sets all states to up (focus return).
    void ClearStates();

    // The key's present press was spent elsewhere (it skipped a film): the key is up from now until it has
    // been let go, and the press and its release give no state and no word.
    void SpendPress(uint32_t scan_code);

    EngineString GetEventText() const { return key_text_; }

    // "" for an unnamed code.
    const EngineString& GetKeyName(uint32_t scan_code) const;

    // The scan code of a letter or digit on a US layout ('a' counts as 'A'); 0 for other characters.
    static int ScanCodeOfCharacter(char c);

  private:
    KeyState states_[KEY_COUNT];
    bool spent_[KEY_COUNT];
    int32_t last_release_[KEY_COUNT];
    EngineString names_[KEY_COUNT];
    char letters_[KEY_COUNT]; // the character of each letter and digit key, 0 for other codes
    EngineString key_text_;
    CoreRender* core_;
};
