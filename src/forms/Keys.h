#pragma once

namespace tollmere::forms {

// Key characters as the windows' key-press handlers see them; a handler that
// swallows a key sets it to kNoKey.
inline constexpr char kNoKey = 0;
inline constexpr char kEnter = 13;
inline constexpr char kSpace = ' ';

// No push button is a window's default or cancel button, so Enter goes to the
// focused control: on a focused push button it clicks it, as Space does.
constexpr bool clicksFocusedPushButton(char Key)
{
    return Key == kEnter || Key == kSpace;
}

} // namespace tollmere::forms
