/*
 * Turns 256 key readings a frame into states and a line of key words. Update captures the device,
 * takes a snapshot of all keys through IsKeyDown and hands it to Apply, which steps each state and
 * rebuilds the text from nothing. The name table copied in by the constructor decides which codes
 * count: one without a name reads as up and gets no word. SpendPress and ClearStates change the
 * states between updates, and the text follows at the next Apply.
 */
#include "engine/host/services/input/keyboard_input.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/system_keys.h"

#include <OIS/OISKeyboard.h>

#include <cctype>

namespace
{

struct KeyName
{
    uint8_t code;
    const char* name;
};

// The named keys; every other code has a state but no word in the key text.
const KeyName KEY_NAMES[] = {
    {1, "ESCAPE"},   {2, "1"},        {3, "2"},         {4, "3"},           {5, "4"},
    {6, "5"},        {7, "6"},        {8, "7"},         {9, "8"},           {10, "9"},
    {11, "0"},       {14, "BACK"},    {15, "TAB"},      {16, "Q"},          {17, "W"},
    {18, "E"},       {19, "R"},       {20, "T"},        {21, "Y"},          {22, "U"},
    {23, "I"},       {24, "O"},       {25, "P"},        {28, "RETURN"},     {29, "LCONTROL"},
    {30, "A"},       {31, "S"},       {32, "D"},        {33, "F"},          {34, "G"},
    {35, "H"},       {36, "J"},       {37, "K"},        {38, "L"},          {42, "LSHIFT"},
    {44, "Z"},       {45, "X"},       {46, "C"},        {47, "V"},          {48, "B"},
    {49, "N"},       {50, "M"},       {54, "RSHIFT"},   {55, "MULTIPLY"},   {56, "LMENU"},
    {57, "SPACE"},   {58, "CAPITAL"}, {59, "F1"},       {60, "F2"},         {61, "F3"},
    {62, "F4"},      {63, "F5"},      {64, "F6"},       {65, "F7"},         {66, "F8"},
    {67, "F9"},      {68, "F10"},     {69, "NUMLOCK"},  {70, "SCROLL"},     {71, "NUMPAD7"},
    {72, "NUMPAD8"}, {73, "NUMPAD9"}, {74, "SUBTRACT"}, {75, "NUMPAD4"},    {76, "NUMPAD5"},
    {77, "NUMPAD6"}, {78, "ADD"},     {79, "NUMPAD1"},  {80, "NUMPAD2"},    {81, "NUMPAD3"},
    {82, "NUMPAD0"}, {83, "DECIMAL"}, {87, "F11"},      {88, "F12"},        {100, "F13"},
    {101, "F14"},    {102, "F15"},    {121, "CONVERT"}, {123, "NOCONVERT"}, {157, "RCONTROL"},
    {181, "DIVIDE"}, {184, "RMENU"},  {197, "PAUSE"},   {199, "HOME"},      {200, "UP"},
    {201, "PGUP"},   {203, "LEFT"},   {205, "RIGHT"},   {207, "END"},       {208, "DOWN"},
    {209, "PGDOWN"}, {210, "INSERT"}, {211, "DELETE"},  {219, "LWIN"},      {220, "RWIN"},
    {221, "APPS"},   {223, "SLEEP"},
};

// The keys of the letters and digits on a US layout, in character order.
const uint8_t LETTER_CODES[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Indexed by the digit's value: 0 lies after 9 on the key row, so '0' gives 11 and '1' gives 2.
const uint8_t DIGIT_CODES[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

const EngineString& EmptyName()
{
    // GetKeyName returns a reference, so the empty name has to outlive the call.
    static const EngineString empty;
    return empty;
}

} // namespace

int KeyboardInput::ScanCodeOfCharacter(char c)
{
    // toupper is undefined for a negative char, hence the cast to unsigned first.
    unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z')
    {
        return LETTER_CODES[u - 'A'];
    }
    if (u >= '0' && u <= '9')
    {
        return DIGIT_CODES[u - '0'];
    }
    return 0;
}

KeyboardInput::KeyboardInput(CoreRender* core) : core_(core)
{
    for (int k = 0; k < KEY_COUNT; ++k)
    {
        states_[k] = KEY_STATE_UP;
        spent_[k] = false;
        // Puts the last release far enough back that a first one at 0 ms, 600 ms later by this
        // count, is not below the default limit and so is no double click.
        last_release_[k] = -DEFAULT_DOUBLE_CLICK_MS;
        letters_[k] = 0;
    }
    for (const KeyName& key : KEY_NAMES)
    {
        names_[key.code] = key.name;
    }
    for (int i = 0; i < 26; ++i)
    {
        letters_[LETTER_CODES[i]] = static_cast<char>('A' + i);
    }
    for (int i = 0; i < 10; ++i)
    {
        letters_[DIGIT_CODES[i]] = static_cast<char>('0' + i);
    }
}

bool KeyboardInput::IsKeyDown(uint32_t scan_code) const
{
    if (core_ == nullptr || scan_code >= KEY_COUNT || names_[scan_code].IsEmpty())
    {
        return false;
    }
    OIS::Keyboard* device = core_->GetKeyboardDevice();
    if (device == nullptr)
    {
        // This query also uses up the key's pressed mark, so asking between updates can take a
        // short tap away from the next Update.
        return IsSystemKeyDown(scan_code);
    }
    char letter = letters_[scan_code];
    if (letter >= 'A' && letter <= 'Z')
    {
        // Letters go through their character, so that the key of a letter is found by the letter it types.
        scan_code = static_cast<uint32_t>(ScanCodeOfCharacter(letter));
    }
    return device->isKeyDown(static_cast<OIS::KeyCode>(scan_code));
}

void KeyboardInput::Update()
{
    if (core_ == nullptr)
    {
        return;
    }
    if (OIS::Keyboard* device = core_->GetKeyboardDevice())
    {
        device->capture();
    }
    bool down[KEY_COUNT];
    for (int k = 0; k < KEY_COUNT; ++k)
    {
        down[k] = IsKeyDown(static_cast<uint32_t>(k));
    }
    Apply(down, ProcessClockMs());
}

void KeyboardInput::Apply(const bool* down, int32_t now_ms)
{
    int32_t double_click_ms = core_ ? core_->GetDoubleClickTime() : DEFAULT_DOUBLE_CLICK_MS;
    key_text_ = "";
    for (int k = 0; k < KEY_COUNT; ++k)
    {
        // The spent filter must see up readings too, because an up reading is what clears the
        // mark.
        KeyState state = StepKeyState(states_[k], CountsAsDown(down[k], &spent_[k]), now_ms, double_click_ms,
                                      &last_release_[k]);
        states_[k] = state;
        if (names_[k].IsEmpty() || state == KEY_STATE_UP)
        {
            continue;
        }
        const char* word = state == KEY_STATE_HELD       ? "%s %s_DOWN"
                           : state == KEY_STATE_RELEASED ? "%s %s_UP"
                                                         : "%s %s_DOUBLE_CLICK";
        // Each word brings its own leading space and the words follow scan code order: RETURN (28)
        // released while A (30) is held gives " RETURN_UP A_DOWN".
        key_text_ = EngineString::Format(word, key_text_.CStr(), names_[k].CStr());
    }
}

KeyState KeyboardInput::GetKeyState(uint32_t scan_code) const
{
    return scan_code < KEY_COUNT ? states_[scan_code] : KEY_STATE_UP;
}

void KeyboardInput::ClearStates()
{
    // Spent marks and release times stay. A key still down at the next update becomes held again;
    // one let go meanwhile gives no release word.
    for (KeyState& state : states_)
    {
        state = KEY_STATE_UP;
    }
}

void KeyboardInput::SpendPress(uint32_t scan_code)
{
    if (scan_code < KEY_COUNT)
    {
        // With the state already up, letting go is no step from held, so no release word follows.
        // Marking a key that is not down is undone by the next update.
        states_[scan_code] = KEY_STATE_UP;
        spent_[scan_code] = true;
    }
}

const EngineString& KeyboardInput::GetKeyName(uint32_t scan_code) const
{
    return scan_code < KEY_COUNT ? names_[scan_code] : EmptyName();
}
