// SecretText: a text that must not outlive its use, such as a password. Its
// characters are overwritten before the storage is replaced, cleared or
// freed, so no copy stays behind in freed memory.
#pragma once

#include <cstddef>
#include <string>

class SecretText {
 public:
  SecretText() = default;
  ~SecretText() { Wipe(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // Replaces the text with the first length characters of text.
  // false when the storage cannot be had (the text is then empty).
  bool Assign(const char* text, std::size_t length);
  void Clear() { Wipe(); }
  const std::string& Get() const { return text_; }
  bool IsEmpty() const { return text_.empty(); }

 private:
  void Wipe();

  std::string text_;
};
