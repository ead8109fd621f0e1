// The ncursesw presenter of the video memory. The presenter's record holds the curses screen,
// the colour mode, the copy of the cells and cursor last drawn (only changes are sent), the
// time of the last drawing (busy work is drawn at most every 30 ms; a drawing held back is
// due when that interval ends, and every wait of the clock asks for it then), whether the terminal
// is too small or handed to a child program, and the key decoder. Only the main thread uses it.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/cell_style.h"
#include "platform/linux/cp437.h"
#include "platform/linux/key_decoder.h"
#include "platform/linux/last_screen.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/video_text.h"
#include "platform/video.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr auto kBatchInterval = std::chrono::milliseconds(30);
constexpr int kEscapeDelayMs = 25;
constexpr int kKeyPollMs = 20;
const char kTooSmall[] = "Please make this window at least 80 columns by 25 rows.";

struct CursesPresenter {
  bool active = false;
  bool suspended = false;
  bool tooSmall = false;
  bool alternateScreen = false;
  SCREEN* screen = nullptr;
  ColourMode mode = ColourMode::kMonochrome;
  bool haveDrawn = false;  // false: the next drawing is a full one
  ScreenCell drawn[kScreenRows][kScreenColumns];
  int drawnColumn = 0, drawnRow = 0;
  uint16_t drawnShape = 0;
  Steady::time_point lastDrawing;
  KeyDecoder keys;
};

CursesPresenter gPresenter;

// UTF-8 output whatever the locale says, since the glyphs of code page 437 need it. Only the
// character type is taken from the environment: numbers keep the C locale's form.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

void SetUpColours() {
  if (!has_colors() || start_color() == ERR) {
    gPresenter.mode = ColourMode::kMonochrome;
    return;
  }
  if (COLORS >= 16 && COLOR_PAIRS >= PairCount(ColourMode::kSixteen)) {
    gPresenter.mode = ColourMode::kSixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= PairCount(ColourMode::kEight)) {
    gPresenter.mode = ColourMode::kEight;
  } else {
    gPresenter.mode = ColourMode::kMonochrome;
    return;
  }
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int pair = 1; pair < PairCount(gPresenter.mode); ++pair) {
    int foreground, background;
    PairColours(gPresenter.mode, pair, foreground, background);
    init_pair(static_cast<short>(pair), static_cast<short>(foreground),
              static_cast<short>(background));
  }
}

void DrawCell(int row, int column, const ScreenCell& cell) {
  CellStyle style = StyleOf(cell.attribute, gPresenter.mode);
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.reverse) attributes |= A_REVERSE;
  if (style.underline) attributes |= A_UNDERLINE;
  wchar_t text[2] = {style.invisible ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(cell.character)),
                     L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, static_cast<short>(style.pair), nullptr);
  mvadd_wch(row, column, &shown);
}

void ShowCursor(int column, int row, uint16_t shape) {
  // Shape 0x2000 (or a start line below the end line) switches the cursor off, as on the PC.
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  bool hidden = (shape & 0x2000) != 0 || start > end;
  if (hidden) {
    curs_set(0);
  } else if (end - start >= 4) {
    if (curs_set(2) == ERR) curs_set(1);
  } else {
    curs_set(1);
  }
  move(row - 1, column - 1);
}

void CheckSize() {
  gPresenter.tooSmall = LINES < kScreenRows || COLS < kScreenColumns;
  gPresenter.haveDrawn = false;
  erase();
  clearok(curscr, TRUE);
  if (gPresenter.tooSmall) {
    attrset(A_NORMAL);
    mvaddnstr(0, 0, kTooSmall, COLS);
    curs_set(0);
    refresh();
  }
}

// The terminal's size as the kernel knows it, for a resize that happened while curses was not
// looking (during a child program).
void FollowWindowSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
  }
}

// True when the host screen shows every cell and the cursor of gVideo.
bool ShowsVideo() {
  const CursesPresenter& p = gPresenter;
  if (!p.haveDrawn || gVideo.cursorColumn != p.drawnColumn || gVideo.cursorRow != p.drawnRow ||
      gVideo.cursorShape != p.drawnShape) {
    return false;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      if (!(gVideo.cells[row][column] == p.drawn[row][column])) return false;
    }
  }
  return true;
}

// Draws what changed; without `now` only once the batch interval has passed since the last
// drawing. Returns the milliseconds until a drawing held back is due, or -1.
int Draw(bool now) {
  CursesPresenter& p = gPresenter;
  if (!p.active || p.suspended || p.tooSmall) return -1;
  Steady::time_point time = Steady::now();
  if (!now && p.haveDrawn && time - p.lastDrawing < kBatchInterval) {
    if (ShowsVideo()) return -1;
    auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(kBatchInterval - (time - p.lastDrawing));
    return static_cast<int>(std::max<int64_t>(wait.count(), 1));
  }
  bool changed = !p.haveDrawn || gVideo.cursorColumn != p.drawnColumn ||
                 gVideo.cursorRow != p.drawnRow || gVideo.cursorShape != p.drawnShape;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell& cell = gVideo.cells[row][column];
      if (p.haveDrawn && cell == p.drawn[row][column]) continue;
      DrawCell(row, column, cell);
      p.drawn[row][column] = cell;
      changed = true;
    }
  }
  if (!changed) return -1;
  int column = std::clamp(gVideo.cursorColumn, 1, kScreenColumns);
  int row = std::clamp(gVideo.cursorRow, 1, kScreenRows);
  ShowCursor(column, row, gVideo.cursorShape);
  refresh();
  p.drawnColumn = gVideo.cursorColumn;
  p.drawnRow = gVideo.cursorRow;
  p.drawnShape = gVideo.cursorShape;
  p.haveDrawn = true;
  p.lastDrawing = time;
  return -1;
}

// Takes everything the keyboard has sent so far into the decoder.
void ReadInput() {
  if (!gPresenter.active || gPresenter.suspended) return;
  for (;;) {
    wint_t input;
    int result = get_wch(&input);
    if (result == ERR) break;
    if (result == KEY_CODE_YES && input == KEY_RESIZE) {
      CheckSize();
      Draw(true);
      continue;
    }
    gPresenter.keys.Feed({result == KEY_CODE_YES, static_cast<int>(input)});
  }
  gPresenter.keys.Flush();
}

// What the terminal shows after the program (or while a child program runs): the last screen
// at its place with its colours, the cursor where the program left it. Only a terminal that
// cannot place it so, or is too small for it, gets the screen as plain text.
void LeaveScreenBehind() {
  std::string screen = LastScreenOutput(gPresenter.mode, gPresenter.alternateScreen, LINES, COLS);
  if (screen.empty()) screen = gPresenter.alternateScreen ? VideoAsText() : "\n";
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
}

class CursesTerminal : public Terminal {
 public:
  ~CursesTerminal() override { EndTerminal(); }

  bool KeyReady() override {
    ReadInput();
    return gPresenter.keys.Ready();
  }

  KeyCode ReadKey() override {
    for (;;) {
      ReadInput();
      if (gPresenter.keys.Ready()) return gPresenter.keys.Take();
      Draw(true);
      CheckTermination();
      pollfd keyboard{STDIN_FILENO, POLLIN, 0};
      int ready = ::poll(&keyboard, 1, kKeyPollMs);
      if (ready > 0 && (keyboard.revents & POLLIN) == 0) {
        // The terminal has hung up: nothing will come, but do not spin.
        timespec pause{0, kKeyPollMs * 1000000L};
        ::nanosleep(&pause, nullptr);
      }
    }
  }

  int Refresh(bool now) override { return Draw(now); }

  void Bell() override {
    if (gPresenter.active && !gPresenter.suspended) beep();
  }

  int VideoMode() override { return gPresenter.mode == ColourMode::kMonochrome ? 7 : 3; }

  void Suspend() override {
    if (!gPresenter.active || gPresenter.suspended) return;
    Draw(true);
    def_prog_mode();
    endwin();
    gPresenter.suspended = true;
    LeaveScreenBehind();
  }

  void Resume() override {
    if (!gPresenter.active || !gPresenter.suspended) return;
    gPresenter.suspended = false;
    reset_prog_mode();
    FollowWindowSize();
    gPresenter.keys.Reset();
    CheckSize();
    Draw(true);
  }
};

}  // namespace

std::unique_ptr<Terminal> MakeCursesTerminal() {
  if (gPresenter.active) return nullptr;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  ChooseLocale();
  gPresenter = CursesPresenter{};
  gPresenter.screen = newterm(nullptr, stdout, stdin);
  if (gPresenter.screen == nullptr) return nullptr;
  set_term(gPresenter.screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  const char* enterScreen = tigetstr(const_cast<char*>("smcup"));
  gPresenter.alternateScreen = enterScreen != nullptr && enterScreen != reinterpret_cast<char*>(-1);
  SetUpColours();
  gPresenter.active = true;

  static bool registered = false;
  if (!registered) {
    std::atexit(EndTerminal);
    registered = true;
  }
  CheckSize();
  Draw(true);
  return std::make_unique<CursesTerminal>();
}

void EndTerminal() {
  if (!gPresenter.active) return;
  if (!gPresenter.suspended) {
    Draw(true);
    endwin();
    LeaveScreenBehind();
  }
  gPresenter.active = false;
  gPresenter.suspended = false;
  delscreen(gPresenter.screen);
  gPresenter.screen = nullptr;
}
