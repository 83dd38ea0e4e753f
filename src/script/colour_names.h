// Colour attributes in words, as a person reads them: "yellow on blue",
// "blink white on red", with the sixteen PC colours' names.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/short_string.h"

namespace vantor {

// Reads `text` as [blink] FOREGROUND [on BACKGROUND]: the foreground one of
// the sixteen colours, the background one of the eight that an attribute's
// three bits hold (black when no "on" follows), "blink" setting bit 7.
// Letters count in any case and blanks in any number; a colour's words may
// also be written together or with a hyphen ("lightblue", "light-blue"),
// "gray" stands for "grey", and "bright" for "light" (bright black is dark
// grey, bright white white). False for anything else.
bool ReadColourNames(std::string_view text, int32_t& attribute);

// The attribute in words: "[blink ]FOREGROUND on BACKGROUND", which
// ReadColourNames reads back as the same byte.
ShortString<80> ColourNamesOf(uint8_t attribute);

}  // namespace vantor
