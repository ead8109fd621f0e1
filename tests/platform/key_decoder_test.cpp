/*
 * Checks how curses input becomes PC key codes. The table test sends each case through DecodeAll,
 * which feeds its inputs, flushes, and drains the decoder into a list to compare. The second test
 * calls Feed, Flush, Ready and Take step by step, because a finished list can't show when a held
 * escape is released.
 */
#include "platform/linux/key_decoder.h"

// Has to stand before curses.h, which reads it to decide whether to declare the wide-character
// functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

KeyInput Char(int c) {
  return {false, c};
}
// The flag keeps key codes apart from characters of the same number: KEY_F(1) is 265, which as a
// character would be U+0109.
KeyInput Key(int k) {
  return {true, k};
}

struct Case {
  const char* name;
  std::vector<KeyInput> inputs;  // what curses read, all waiting at once
  std::vector<KeyCode> expected;
};

std::vector<KeyCode> DecodeAll(const std::vector<KeyInput>& inputs) {
  KeyDecoder decoder;
  for (const KeyInput& input : inputs) decoder.Feed(input);
  // Releases an escape that ends the input; without it "ESC alone" would give an empty list.
  decoder.Flush();
  std::vector<KeyCode> keys;
  while (decoder.Ready()) keys.push_back(decoder.Take());
  return keys;
}

TEST(KeyDecoder, TurnsCursesInputIntoPcKeyCodes) {
  // Extended keys are 256 plus the PC scan code: F1 has scan code 59, so 256 + 59 = 315. An escape
  // joins a following letter of either case into one code, but stays a separate 27 before a digit,
  // a function key or another escape.
  const Case cases[] = {
      {"F1", {Key(KEY_F(1))}, {315}},
      {"F10", {Key(KEY_F(10))}, {324}},
      {"F5 F9", {Key(KEY_F(5)), Key(KEY_F(9))}, {319, 323}},
      {"Home", {Key(KEY_HOME)}, {327}},
      {"Up", {Key(KEY_UP)}, {328}},
      {"PgUp", {Key(KEY_PPAGE)}, {329}},
      {"Left", {Key(KEY_LEFT)}, {331}},
      {"Right", {Key(KEY_RIGHT)}, {333}},
      {"End", {Key(KEY_END)}, {335}},
      {"Down", {Key(KEY_DOWN)}, {336}},
      {"PgDn", {Key(KEY_NPAGE)}, {337}},
      {"Insert", {Key(KEY_IC)}, {338}},
      {"Delete", {Key(KEY_DC)}, {339}},
      {"Alt-x", {Char(27), Char('x')}, {301}},
      {"Alt-X", {Char(27), Char('X')}, {301}},
      {"Alt-r", {Char(27), Char('r')}, {275}},
      {"Alt-t", {Char(27), Char('t')}, {276}},
      {"Alt-d", {Char(27), Char('d')}, {288}},
      {"Alt-h", {Char(27), Char('h')}, {291}},
      {"Alt-b", {Char(27), Char('b')}, {304}},
      {"Alt-q Alt-m Alt-z Alt-a",
       {Char(27), Char('q'), Char(27), Char('M'), Char(27), Char('z'), Char(27), Char('a')},
       {272, 306, 300, 286}},
      {"ESC alone", {Char(27)}, {27}},
      {"ESC ESC", {Char(27), Char(27)}, {27, 27}},
      {"ESC then a digit", {Char(27), Char('1')}, {27, '1'}},
      {"ESC then F2", {Char(27), Key(KEY_F(2))}, {27, 316}},
      {"Enter as CR", {Char('\r')}, {13}},
      {"Enter as LF", {Char('\n')}, {13}},
      {"KEY_ENTER", {Key(KEY_ENTER)}, {13}},
      {"Backspace as DEL", {Char(127)}, {8}},
      {"Backspace as ^H", {Char(8)}, {8}},
      {"KEY_BACKSPACE", {Key(KEY_BACKSPACE)}, {8}},
      {"Ctrl-C", {Char(3)}, {3}},
      {"printable", {Char('a'), Char('W'), Char(' '), Char('~')}, {97, 87, 32, 126}},
      {"UTF-8 into code page 437", {Char(0xE9), Char(0x2591), Char(0xDF)}, {0x82, 0xB0, 0xE1}},
      {"not in code page 437", {Char(0x20AC), Char('a')}, {97}},
      {"keys the PC lacked", {Key(KEY_MOUSE), Key(KEY_F(20)), Char(0)}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.inputs), c.expected) << c.name;
}

TEST(KeyDecoder, HeldEscapeWaitsForTheNextInput) {
  KeyDecoder decoder;
  decoder.Feed(Char(27));
  EXPECT_FALSE(decoder.Ready());  // could still be Alt-letter
  decoder.Feed(Char('x'));
  ASSERT_TRUE(decoder.Ready());
  EXPECT_EQ(decoder.Take(), 301);
  decoder.Feed(Char(27));
  decoder.Flush();  // nothing followed: ESC alone
  ASSERT_TRUE(decoder.Ready());
  EXPECT_EQ(decoder.Take(), 27);
  // The flush ended the wait, so this x is a plain 120 and not the 301 of Alt-x.
  decoder.Feed(Char('x'));
  EXPECT_EQ(decoder.Take(), 'x');
  EXPECT_FALSE(decoder.Ready());
}

}  // namespace
