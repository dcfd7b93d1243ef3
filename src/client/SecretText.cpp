#include "src/client/SecretText.h"

#include <new>

void SecretText::Wipe() {
  // Take the whole block into the text's length (no reallocation at the
  // current capacity), then overwrite it through a volatile pointer so the
  // stores cannot be dropped as dead writes.
  text_.resize(text_.capacity(), '\0');
  volatile char* p = text_.data();
  for (std::size_t i = 0; i < text_.size(); ++i) p[i] = '\0';
  text_.clear();
}

bool SecretText::Assign(const char* text, std::size_t length) {
  Wipe();
  // Growing past the capacity frees the old block: it was wiped just above.
  try {
    text_.assign(text, length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
