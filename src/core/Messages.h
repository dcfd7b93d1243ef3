// The 38 error messages; an error code is the index of its text.
#pragma once

inline constexpr int kMessageCount = 38;

// The message table, in code order.
extern const char* const kMessageTable[kMessageCount];

// The text of code 0 .. 37, or null for any other code.
const char* GetMessageText(int code);
