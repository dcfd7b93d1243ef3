/*
 * Checks the converters that turn bytes of a numbered character set into 16-bit units and back,
 * and the pair that does the same for UTF-8. The tests fetch a converter through Handle and pass
 * it to Units and Bytes, which supply the buffer and return just the converted part. Expectations
 * cover exact code values, round trips, replacement of what has no counterpart, and failure on bad
 * ids, null arguments or short buffers.
 */
#include "platform/yoxc/yoxc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Leaves room for one unit per input byte and one spare, so an empty string still gives the call a
// real buffer. The result is cut to the count the converter reports, or to nothing if a failing
// call leaves n at 0.
std::vector<uint16_t> Units(const YOXCONV_HANDLE* h, const std::string& bytes) {
  std::vector<uint16_t> out(bytes.size() + 1);
  size_t n = 0;
  EXPECT_EQ(yoxconv_yoxstrFromS(h, bytes.data(), bytes.size(), out.data(), out.size(), &n),
            YOX_SUCCEED);
  out.resize(n);
  return out;
}

std::string Bytes(const YOXCONV_HANDLE* h, const std::vector<uint16_t>& units) {
  std::string out(units.size() * 4 + 1, '\0');
  size_t n = 0;
  EXPECT_EQ(yoxconv_yoxstrToS(h, units.data(), units.size(), out.data(), out.size(), &n),
            YOX_SUCCEED);
  out.resize(n);
  return out;
}

const YOXCONV_HANDLE* Handle(int id) {
  const YOXCONV_HANDLE* h = nullptr;
  EXPECT_EQ(yoxconv_HandleGet(id, &h), YOX_SUCCEED) << id;
  return h;
}

TEST(YoxcTest, EveryConverterIdOpensOnThisMachine) {
  for (int id : {1, 2, 3, 4, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17, 32, 33, 36, 855, 857, 860,
                 864, 866, 869, 874, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256,
                 1258}) {
    const YOXCONV_HANDLE* h = Handle(id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(yoxconv_HandleId(h), id);
    // ASCII is the same in every one of them.
    EXPECT_EQ(Bytes(h, Units(h, "spid 42")), "spid 42") << id;
  }
}

TEST(YoxcTest, UnknownIdsAndNullArgumentsFail) {
  // Starts from a non-null value that is never dereferenced, so the null check below proves that
  // the failing call itself cleared the pointer.
  const YOXCONV_HANDLE* h = reinterpret_cast<const YOXCONV_HANDLE*>(1);
  EXPECT_EQ(yoxconv_HandleGet(5, &h), YOX_FAIL);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(yoxconv_HandleGet(1252, nullptr), YOX_FAIL);
  uint16_t out[4];
  size_t n = 0;
  EXPECT_EQ(yoxconv_yoxstrFromS(nullptr, "a", 1, out, 4, &n), YOX_FAIL);
  EXPECT_EQ(yoxconv_yoxstrFromS(Handle(1), "a", 1, out, 4, nullptr), YOX_FAIL);
}

TEST(YoxcTest, Cp1252RoundTrip) {
  const YOXCONV_HANDLE* h = Handle(1252);
  // The literal is split after DF because a hex escape takes in as many hex digits as follow, and
  // the letter e is one of them.
  const std::string bytes = "Gr\xFC\xDF" "e \x80";
  const std::vector<uint16_t> units = Units(h, bytes);
  EXPECT_EQ(units, (std::vector<uint16_t>{'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x20AC}));
  EXPECT_EQ(Bytes(h, units), bytes);
}

TEST(YoxcTest, WhatCannotBeConvertedIsReplaced) {
  const YOXCONV_HANDLE* iso = Handle(1);
  // U+20AC and a surrogate pair (one character) have no place in iso_1.
  EXPECT_EQ(Bytes(iso, {'a', 0x20AC, 0xD83D, 0xDE00, 'b'}), "a??b");
  // 0x81 is undefined in cp1252.
  EXPECT_EQ(Units(Handle(1252), "a\x81" "b"), (std::vector<uint16_t>{'a', 0xFFFD, 'b'}));
}

TEST(YoxcTest, TooSmallABufferFails) {
  uint16_t units[2];
  size_t n = 0;
  EXPECT_EQ(yoxconv_yoxstrFromS(Handle(1), "abc", 3, units, 2, &n), YOX_FAIL);
  char bytes[2];
  const uint16_t in[] = {'a', 'b', 'c'};
  EXPECT_EQ(yoxconv_yoxstrToS(Handle(1), in, 3, bytes, 2, &n), YOX_FAIL);
  EXPECT_EQ(yoxutf8_yoxstrToUTF8(in, 3, bytes, 2, &n), YOX_FAIL);
}

TEST(YoxcTest, Utf8BothWays) {
  const std::string text = "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80";  // u-umlaut, euro, emoji
  uint16_t units[8];
  size_t n = 0;
  ASSERT_EQ(yoxutf8_yoxstrFromUTF8(text.data(), text.size(), units, 8, &n), YOX_SUCCEED);
  EXPECT_EQ(std::vector<uint16_t>(units, units + n),
            (std::vector<uint16_t>{0xFC, 0x20AC, 0xD83D, 0xDE00}));
  char back[16];
  // n goes in by value as the unit count, 4 here, and comes back through its address as the byte
  // count, 9 for this text.
  ASSERT_EQ(yoxutf8_yoxstrToUTF8(units, n, back, sizeof back, &n), YOX_SUCCEED);
  EXPECT_EQ(std::string(back, n), text);
  // A lone surrogate and a broken sequence become the replacement character.
  const uint16_t lone[] = {'x', 0xD800, 'y'};
  ASSERT_EQ(yoxutf8_yoxstrToUTF8(lone, 3, back, sizeof back, &n), YOX_SUCCEED);
  EXPECT_EQ(std::string(back, n), "x\xEF\xBF\xBDy");
  ASSERT_EQ(yoxutf8_yoxstrFromUTF8("a\xC3", 2, units, 8, &n), YOX_SUCCEED);
  EXPECT_EQ(std::vector<uint16_t>(units, units + n), (std::vector<uint16_t>{'a', 0xFFFD}));
}

}  // namespace
