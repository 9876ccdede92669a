#pragma once
// Package names reach the emulator inside one "key=value|key=value" argument: a name that holds a
// separator would add keys of its own choosing.
#include <string_view>

// True for an empty name or one without "|", "=", ";", blanks and control characters.
bool isSafePackageName(std::wstring_view name);
// The same, logging a refused name with where it came from (`source`: "file name", "document", ...).
bool acceptPackageName(std::wstring_view name, const wchar_t* source);

// A value from the network that goes into that argument after "key=" (a game's name, id or address): "|" or a
// control character would end it early; `alsoSemicolon` for the extras of an app-store start, which ";" separates.
bool isSafeArgumentValue(std::wstring_view value, bool alsoSemicolon);
