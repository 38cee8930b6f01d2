#pragma once

// An interface text is named by its number: the built-in English table and the
// language files ("id=text" lines) both count from 0.
using StringId = int;

inline constexpr StringId LastStringId = 42;
