// The text notation in which stored byte strings (key map sequences, button
// strings, the answerback message) are shown and typed.
//
//   <CR> <LF> <ESC> <CSI>   0x0D 0x0A 0x1B 0x9B
//   ^@ .. ^_                0x00 .. 0x1F (the character AND 0x1F)
//   \xHH                    any byte, two hexadecimal digits (written in lower case)
//   \\  \<  \^              the characters \ < ^
//   anything else           itself
//
// Every irregular form is taken literally except a malformed \x escape, which
// makes decoding fail. Decoding the encoding of any byte string gives back the
// same bytes.
#pragma once

#include <string>

// Replaces the raw bytes in `text` by their display form. Always succeeds.
bool EncodeSequence(std::string& text);

// Replaces the typed text in `text` by the bytes that it denotes. Returns false
// and leaves `text` unchanged when a \x escape lacks its two hexadecimal digits.
bool DecodeSequence(std::string& text);
