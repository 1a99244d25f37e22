#include "platform/terminal.h"

#include "platform/signal_cleanup.h"

#include "platform/cell_colours.h"
#include "platform/cp437.h"
#include "platform/mouse_driver.h"
#include "platform/signals.h"
#include "platform/video.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Button, drag and all-motion reports are asked for in turn, so a terminal that lacks a later mode
// keeps the earlier ones. 1006 selects the SGR form, whose coordinates have no upper limit of 223.
constexpr const char* mouse_on_sequence = "\033[?1000h\033[?1002h\033[?1003h\033[?1006h";
constexpr const char* mouse_off_sequence = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l";

enum class ColourModel { mono, eight, sixteen };

// Everything the terminal module keeps but the signal flags below; terminal_reset_state()
// puts a fresh record in place.
struct TerminalState {
    TerminalInfo info{};
    SCREEN* screen = nullptr;
    ColourModel colours = ColourModel::mono;
    std::array<bool, 256> pair_ready{};
    VideoMemory shown{};  // what the terminal shows, pointer included
    bool shown_valid = false;
    bool cursor_was_visible = false;
    int cursor_row = -1; // where the last present left the terminal's cursor
    int cursor_col = -1;
    termios original{};
    bool have_original = false;
    int wake_pipe[2] = {-1, -1};
    bool size_notice_question = false; // Esc was typed on the size notice
    // Written by the signal handlers without allocation.
    std::array<char, 512> restore_text{};
    std::size_t restore_length = 0;
    // Runs before the program ends on a signal held back (see ending_deferred).
    void (*ending_cleanup)() = nullptr;
};

TerminalState state;

// What the signal handlers note for the main loop. They stay objects of their own type,
// the only kind a handler may write, outside the record a reset assigns.
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t suspend_pending = 0;
volatile std::sig_atomic_t resume_pending = 0;
// SIGTERM and the like while work that must be undone is open: the program ends at its
// next look at the terminal, after the cleanup.
volatile std::sig_atomic_t ending_deferred = 0;
volatile std::sig_atomic_t ending_pending = 0; // the signal's number
// An ending signal ends the program with 128 + its number, as shells report a process it
// killed.
constexpr int ending_status_base = 128;

void write_all(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        // A short write goes on with the rest and an interrupted one is tried again; after another
        // error the remaining text is dropped, because a handler has nobody to report to.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        text += n;
        length -= std::size_t(n);
    }
}

void wake_main_loop() {
    if (state.wake_pipe[1] >= 0) {
        char c = 1;
        // The result may be ignored: when the pipe is full, the bytes already in it will wake the
        // loop.
        [[maybe_unused]] ssize_t n = ::write(state.wake_pipe[1], &c, 1);
    }
}

// Leaves the terminal as the shell expects it; safe inside a signal handler.
void emergency_restore() {
    if (!state.info.active) return;
    write_all(STDOUT_FILENO, state.restore_text.data(), state.restore_length);
    if (state.have_original) tcsetattr(STDIN_FILENO, TCSANOW, &state.original);
}

extern "C" void on_wake_signal(int sig) {
    // The write to the pipe may change errno, and the interrupted code may be about to read it.
    int saved = errno;
    if (sig == SIGWINCH) resize_pending = 1;
    if (sig == SIGTSTP) suspend_pending = 1;
    if (sig == SIGCONT) resume_pending = 1;
    wake_main_loop();
    errno = saved;
}

// A half-written temporary file goes before the terminal is given back.
extern "C" void on_ending_signal(int sig) {
    if (ending_deferred) {
        int saved = errno;
        ending_pending = sig;
        wake_main_loop();
        errno = saved;
        return;
    }
    signal_cleanup_run();
    emergency_restore();
    _exit(ending_status_base + sig);
}

extern "C" void on_crash_signal(int sig) {
    signal_cleanup_run();
    emergency_restore();
    std::signal(sig, SIG_DFL);
    // The signal mask is full during the handler, so the raised signal waits until it returns and
    // then takes its default action; the parent sees the process die of the original signal.
    std::raise(sig);
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigfillset(&sa.sa_mask); // a second signal waits until the handler is done
    // Interrupted reads and writes resume by themselves. poll is not restarted by this flag, so
    // terminal_wait still returns when a signal comes.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void install_ending_handlers() {
    for (int sig : ending_signals()) set_handler(sig, on_ending_signal);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        set_handler(sig, on_crash_signal);
    // A write past the file size limit then fails and is reported as a full disk.
    for (int sig : {SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_IGN);
}

void install_signal_handlers() {
    set_handler(SIGWINCH, on_wake_signal);
    set_handler(SIGTSTP, on_wake_signal);
    set_handler(SIGCONT, on_wake_signal);
    install_ending_handlers();
}

const char* capability(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    // tigetstr gives null for an absent capability and (char*)-1 for a name that is not a string
    // capability; both become null here.
    return (s && s != reinterpret_cast<const char*>(-1)) ? s : nullptr;
}

void put_capability(const char* name) {
    if (const char* s = capability(name)) write_all(STDOUT_FILENO, s, std::strlen(s));
}

// The program's own input modes: mouse reports, and the keypad in application mode so
// that its keys arrive as the cursor keys printed on them, whatever Num Lock says.
void input_modes_on() {
    if (state.info.mouse)
        write_all(STDOUT_FILENO, mouse_on_sequence, std::strlen(mouse_on_sequence));
    put_capability("smkx");
}

void input_modes_off() {
    if (state.info.mouse)
        write_all(STDOUT_FILENO, mouse_off_sequence, std::strlen(mouse_off_sequence));
    put_capability("rmkx");
}

void append_restore(const char* text) {
    if (!text || text == reinterpret_cast<const char*>(-1)) return;
    std::size_t n = std::strlen(text);
    // A sequence that does not fit is left out whole, because half an escape sequence would garble
    // the terminal.
    if (state.restore_length + n >= state.restore_text.size()) return;
    std::memcpy(state.restore_text.data() + state.restore_length, text, n);
    state.restore_length += n;
}

void build_restore_text() {
    state.restore_length = 0;
    if (state.info.mouse) append_restore(mouse_off_sequence);
    append_restore(capability("rmkx"));
    append_restore(tigetstr(const_cast<char*>("sgr0")));
    append_restore(tigetstr(const_cast<char*>("cnorm")));
    append_restore(tigetstr(const_cast<char*>("rmcup")));
}

// Raw keys with flow control off; Ctrl-C and Ctrl-\ arrive as keys, Ctrl-Z still suspends.
void set_program_modes() {
    raw();
    noecho();
    nonl();
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
        // raw() turned signal keys off altogether. ISIG brings them back, and disabling the
        // interrupt and quit characters below leaves the suspend key working.
        t.c_lflag |= ISIG;
        t.c_lflag &= ~tcflag_t(IEXTEN);
        t.c_cc[VINTR] = _POSIX_VDISABLE;
        t.c_cc[VQUIT] = _POSIX_VDISABLE;
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    // Records these modes as the ones reset_prog_mode brings back after a suspend or stop; without
    // it the changes made past ncurses would be lost then.
    def_prog_mode();
}

bool detect_mouse() {
    // Being set is enough here, even to an empty value, unlike NO_COLOR.
    if (std::getenv("TAVREL_NO_MOUSE")) return false;
    const char* kmous = tigetstr(const_cast<char*>("kmous"));
    if (kmous && kmous != reinterpret_cast<const char*>(-1) && *kmous) return true;
    const char* term = std::getenv("TERM");
    if (!term) return false;
    // Matched as prefixes, so "xterm-256color" counts as "xterm". This catches terminals whose
    // terminfo entry has no kmous.
    for (const char* prefix : {"xterm", "tmux", "screen", "rxvt", "alacritty", "kitty", "foot",
                               "wezterm", "vte", "gnome", "konsole", "st-"})
        if (std::strncmp(term, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

void choose_colour_model() {
    state.colours = ColourModel::mono;
    // The convention asks for a value: NO_COLOR set but empty leaves the colours on.
    const char* no_color = std::getenv("NO_COLOR");
    if ((no_color && *no_color) || !has_colors()) return;
    // COLORS and COLOR_PAIRS have no useful value until start_color has run.
    if (start_color() == ERR || COLORS < 8) return;
    // Sixteen colours need 16 * 16 = 256 pairs. A terminal with 256 colours but 64 pairs therefore
    // gets the eight-colour model, which needs 8 * 8.
    state.colours = (COLORS >= 16 && COLOR_PAIRS >= 256) ? ColourModel::sixteen : ColourModel::eight;
}

// PC colour numbers (blue = 1, red = 4) to curses numbers (red = 1, blue = 4).
constexpr std::array<short, 16> pc_to_curses = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Numbers the pairs by background row and sets each one up on first use. With sixteen colours, fg
// 7 on bg 1 is 1 * 16 + 7 = 23; with eight it is 15. In the eight-colour model both must be below
// 8, or two combinations would share an index.
short colour_pair(int fg, int bg) {
    int per_row = state.colours == ColourModel::sixteen ? 16 : 8;
    int index = bg * per_row + fg;
    if (!state.pair_ready[index]) {
        init_pair(short(index), pc_to_curses[fg], pc_to_curses[bg]);
        state.pair_ready[index] = true;
    }
    return short(index);
}

struct Style {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool invisible = false;
};

ColourDepth colour_depth() {
    switch (state.colours) {
    case ColourModel::mono:
        return ColourDepth::mono;
    case ColourModel::eight:
        return ColourDepth::eight;
    case ColourModel::sixteen:
        break;
    }
    return ColourDepth::sixteen;
}

Style style_of(uint8_t attr) {
    CellColours c = cell_colours(attr, colour_depth());
    Style s;
    if (c.blink) s.attrs |= A_BLINK;
    if (c.bold) s.attrs |= A_BOLD;
    if (c.reverse) s.attrs |= A_REVERSE;
    if (c.underline) s.attrs |= A_UNDERLINE;
    s.invisible = c.invisible;
    if (state.colours != ColourModel::mono) s.pair = colour_pair(c.fg, c.bg);
    return s;
}

// Never sent: a terminal may join the character after it into the same cell (tmux joins
// any), so the row would take fewer columns than curses counts, and every later cell of
// it would land elsewhere. Without it each character of an emoji sequence shows on its own.
constexpr char32_t zero_width_joiner = 0x200D;

char32_t glyph_of(const Cell& cell) {
    // A code point set on the cell wins over its CP437 byte.
    if (cell.code_point) return cell.code_point;
    if (cell.ch == 0x00 || cell.ch == 0xFF) return U' ';
    return cp437_to_unicode[cell.ch];
}

void draw_cell(int row, int col, Cell cell) {
    Style s = style_of(cell.attr);
    if (s.invisible) cell = Cell{' ', cell.attr};
    if (state.info.utf8) {
        std::array<wchar_t, cell_marks + 2> text{};
        std::size_t n = 0;
        text[n++] = wchar_t(glyph_of(cell));
        for (char32_t mark : cell.marks)
            if (mark && mark != zero_width_joiner) text[n++] = wchar_t(mark);
        cchar_t cc{};
        setcchar(&cc, text.data(), s.attrs, s.pair, nullptr);
        mvadd_wch(row, col, &cc);
        return;
    }
    chtype glyph = chtype(uint8_t(cp437_to_ascii[cell.ch]));
    if (char acs = cp437_acs_letter(cell.ch)) glyph = NCURSES_ACS(acs);
    mvaddch(row, col, glyph | s.attrs | COLOR_PAIR(s.pair));
}

// A half of a wide character whose other half has been drawn over shows as a blank.
Cell paired_or_blank(const Cell* row_cells, int col) {
    const Cell& cell = row_cells[col];
    // For a whole cell this result means nothing, and the test below does not depend on it.
    bool paired = cell.part == CellPart::wide_left
                      ? col + 1 < screen_cols && row_cells[col + 1].part == CellPart::wide_right
                      : col > 0 && row_cells[col - 1].part == CellPart::wide_left;
    if (cell.part == CellPart::whole || paired) return cell;
    return Cell{' ', cell.attr};
}

bool holds_wide_cells(const Cell* row_cells) {
    for (int col = 0; col < screen_cols; ++col)
        if (row_cells[col].part != CellPart::whole) return true;
    return false;
}

// A row with wide characters is drawn whole when anything on it changed, so that a wide
// character and the cell it covers never go out of step on the terminal.
bool draw_row(int row, const Cell* cells) {
    Cell* shown = &state.shown[std::size_t(row * screen_cols)];
    bool wide = holds_wide_cells(cells) || holds_wide_cells(shown);
    bool changed = false;
    for (int col = 0; col < screen_cols; ++col) {
        if (state.shown_valid && shown[col] == cells[col]) continue;
        changed = true;
        if (wide) break;
        draw_cell(row, col, cells[col]);
        shown[col] = cells[col];
    }
    if (!wide || !changed) return changed;
    for (int col = 0; col < screen_cols; ++col) {
        Cell cell = paired_or_blank(cells, col);
        shown[col] = cells[col];
        // The terminal draws a wide character over both cells; without Unicode each cell
        // shows its stand-in.
        if (cell.part == CellPart::wide_right && state.info.utf8) continue;
        draw_cell(row, col, cell);
    }
    return true;
}

// Writes `text` from `row` on, broken at blanks to fit the terminal's width; the next row.
int put_wrapped(int row, const std::string& text) {
    std::size_t width = std::size_t(std::max(COLS, 1));
    std::size_t start = 0;
    while (start < text.size() && row < LINES) {
        std::size_t length = std::min(width, text.size() - start);
        if (start + length < text.size()) {
            // The search starts one past the width, so a word that just fits stays whole. At width
            // 4, "Quit TAVREL" gives "Quit"; "TAVREL" then has no blank after its start and is cut
            // into "TAVR" and "EL".
            std::size_t blank = text.rfind(' ', start + length);
            if (blank != std::string::npos && blank > start) length = blank - start;
        }
        mvaddnstr(row++, 0, text.c_str() + start, int(length));
        start += length;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    return row;
}

void show_size_notice() {
    erase();
    attrset(A_NORMAL);
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", COLS, LINES);
    int row = put_wrapped(0, std::string("TAVREL needs 80x25 (now ") + size + "). Enlarge the window, or Esc to quit");
    if (state.size_notice_question) put_wrapped(row + 1, "Quit TAVREL? (y/n)");
    curs_set(0);
    refresh();
    // The notice has overwritten the screen, so the stored copy no longer matches it.
    state.shown_valid = false;
}

void apply_resize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    // Makes the next refresh clear and repaint the real screen, whatever ncurses believes is on
    // it.
    clearok(curscr, TRUE);
    state.shown_valid = false;
}

void suspend_now() {
    input_modes_off();
    endwin();
    // The program's handler would just set the flag again; the default action is needed for the
    // process to stop.
    std::signal(SIGTSTP, SIG_DFL);
    kill(getpid(), SIGTSTP);
    // Continued here.
    set_handler(SIGTSTP, on_wake_signal);
    reset_prog_mode();
    input_modes_on();
    apply_resize();
}

// Continued after a stop the program did not ask for (SIGSTOP): the shell may have put
// the terminal back into line mode, so the program's modes go back on.
void resume_after_stop() {
    reset_prog_mode();
    input_modes_on();
    apply_resize();
}

bool cursor_addressing() {
    const char* cup = tigetstr(const_cast<char*>("cup"));
    return cup && cup != reinterpret_cast<const char*>(-1) && *cup;
}

// After curses has ended: the cursor at the hardware cursor's cell.
void place_cursor_after_exit() {
    const char* cup = capability("cup");
    if (!cup || terminal_too_small()) return;
    const char* text = tiparm(cup, std::clamp(video.cursor.row, 0, screen_rows - 1),
                              std::clamp(video.cursor.col, 0, screen_cols - 1));
    // putp, not a plain write: the capability may hold padding.
    if (text) putp(text);
    std::fflush(stdout);
}

void drain_wake_pipe() {
    char buf[64];
    while (::read(state.wake_pipe[0], buf, sizeof buf) > 0) {}
}

} // namespace

bool terminal_start(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "tavrel: standard input and output must be a terminal";
        return false;
    }
    setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    state.info.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    if (tcgetattr(STDIN_FILENO, &state.original) == 0) state.have_original = true;
    if (pipe2(state.wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) state.wake_pipe[0] = state.wake_pipe[1] = -1;
    install_signal_handlers();
    state.screen = newterm(nullptr, stdout, stdin);
    if (!state.screen) {
        error = "tavrel: this terminal type is not known (check TERM)";
        return false;
    }
    set_term(state.screen);
    if (!cursor_addressing()) {
        // A terminal that cannot place the cursor would show nothing usable.
        endwin();
        delscreen(state.screen);
        state.screen = nullptr;
        if (state.have_original) tcsetattr(STDIN_FILENO, TCSANOW, &state.original);
        error = "tavrel: this terminal cannot place the cursor (check TERM)";
        return false;
    }
    set_program_modes();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    curs_set(0);
    choose_colour_model();
    state.info.colour = state.colours != ColourModel::mono;
    state.info.mouse = detect_mouse();
    build_restore_text();
    input_modes_on();
    state.info.active = true;
    state.shown_valid = false;
    return true;
}

void terminal_stop() {
    if (!state.info.active) return;
    // A terminal without an alternate screen (linux, vt100) keeps what was drawn: it shows
    // the screen as the program leaves it (the shutdown clears it), with the cursor where
    // the program put it rather than where curses parks it.
    bool keeps_screen = !capability("smcup");
    if (keeps_screen) {
        if (terminal_too_small())
            erase(); // the size notice goes too
        else
            terminal_present();
        refresh();
    }
    input_modes_off();
    curs_set(1);
    endwin();
    if (keeps_screen) place_cursor_after_exit();
    delscreen(state.screen);
    state.screen = nullptr;
    if (state.have_original) tcsetattr(STDIN_FILENO, TCSANOW, &state.original);
    state.info.active = false;
}

void terminal_ask_quit_on_size_notice(bool asking) {
    if (state.size_notice_question == asking) return;
    state.size_notice_question = asking;
    if (terminal_too_small()) show_size_notice();
}

const TerminalInfo& terminal_info() {
    return state.info;
}

void terminal_assume_utf8(bool utf8) {
    state.info.utf8 = utf8;
}

void start_without_terminal() {
    setlocale(LC_ALL, "");
    install_ending_handlers();
}

void terminal_reset_state() {
    terminal_stop();
    for (int& fd : state.wake_pipe)
        if (fd >= 0) close(fd);
    state = TerminalState{};
    resize_pending = 0;
    suspend_pending = 0;
    resume_pending = 0;
    ending_deferred = 0;
    ending_pending = 0;
}

bool terminal_too_small() {
    return state.info.active && (LINES < screen_rows || COLS < screen_cols);
}

void terminal_present() {
    if (!state.info.active) return;
    if (terminal_too_small()) {
        show_size_notice();
        return;
    }
    int pointer_row = -1, pointer_col = -1;
    bool pointer = mouse_pointer_shown(pointer_row, pointer_col);
    bool changed = !state.shown_valid;
    std::array<Cell, screen_cols> cells{};
    for (int row = 0; row < screen_rows; ++row) {
        for (int col = 0; col < screen_cols; ++col) cells[std::size_t(col)] = video_cell(row, col);
        if (pointer && row == pointer_row && pointer_col >= 0 && pointer_col < screen_cols)
            cells[std::size_t(pointer_col)] =
                Cell{mouse_driver.pointer_char, mouse_driver.pointer_attr};
        if (draw_row(row, cells.data())) changed = true;
    }
    state.shown_valid = true;
    bool cursor_visible = video.cursor.visible;
    // Hidden, the cursor rests on the selection, for screen readers that follow it.
    int row = cursor_visible ? video.cursor.row : video.cursor.selection_row;
    int col = cursor_visible ? video.cursor.col : video.cursor.selection_col;
    row = std::clamp(row, 0, screen_rows - 1);
    col = std::clamp(col, 0, screen_cols - 1);
    move(row, col);
    if (row != state.cursor_row || col != state.cursor_col) {
        state.cursor_row = row;
        state.cursor_col = col;
        changed = true;
    }
    if (cursor_visible != state.cursor_was_visible) {
        curs_set(cursor_visible ? 1 : 0);
        state.cursor_was_visible = cursor_visible;
        changed = true;
    }
    if (changed || cursor_visible) refresh();
}

int terminal_read(uint8_t* buffer, int capacity) {
    if (!state.info.active) return 0;
    // The descriptor stays blocking (the shell shares it), so look before reading.
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return 0;
    ssize_t n = ::read(STDIN_FILENO, buffer, std::size_t(capacity));
    return n > 0 ? int(n) : 0;
}

void terminal_defer_ending(void (*cleanup)()) {
    state.ending_cleanup = cleanup;
    ending_deferred = cleanup != nullptr;
    if (!cleanup) terminal_end_if_asked();
}

bool terminal_ending_asked() {
    return ending_pending != 0;
}

void terminal_end_if_asked() {
    if (!ending_pending) return;
    void (*cleanup)() = state.ending_cleanup;
    state.ending_cleanup = nullptr;
    if (cleanup) cleanup();
    signal_cleanup_run();
    emergency_restore();
    _exit(ending_status_base + ending_pending);
}

void terminal_wait(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {state.wake_pipe[0], POLLIN, 0}};
    int count = state.wake_pipe[0] >= 0 ? 2 : 1;
    terminal_end_if_asked();
    if (resize_pending || suspend_pending || resume_pending) return;
    int r = poll(fds, nfds_t(count), timeout_ms);
    if (r > 0 && count == 2 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    terminal_end_if_asked();
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // The terminal is gone: nothing can be shown or typed any more.
        signal_cleanup_run();
        emergency_restore();
        _exit(0);
    }
}

void terminal_service_signals() {
    terminal_end_if_asked();
    if (!state.info.active) return;
    if (suspend_pending) {
        suspend_pending = 0;
        suspend_now();
    }
    if (resume_pending) {
        resume_pending = 0;
        resize_pending = 0;
        resume_after_stop();
        terminal_present();
    }
    if (resize_pending) {
        resize_pending = 0;
        apply_resize();
        terminal_present();
    }
}

void terminal_bell() {
    if (state.info.active) beep();
}

std::vector<KnownSequence> terminal_key_sequences() {
    struct Capability {
        const char* name;
        Key key;
    };
    static constexpr Capability capabilities[] = {
        {"kf1", 0x3B00},  {"kf2", 0x3C00},  {"kf3", 0x3D00},  {"kf4", 0x3E00},  {"kf5", 0x3F00},
        {"kf6", 0x4000},  {"kf7", 0x4100},  {"kf8", 0x4200},  {"kf9", 0x4300},  {"kf10", 0x4400},
        {"kf11", 0x8500}, {"kf12", 0x8600}, {"khome", 0x4700}, {"kend", 0x4F00}, {"kpp", 0x4900},
        {"knp", 0x5100},  {"kich1", 0x5200}, {"kdch1", 0x5300}, {"kcuu1", 0x4800}, {"kcud1", 0x5000},
        {"kcub1", 0x4B00}, {"kcuf1", 0x4D00}, {"kcbt", 0x0F00},
    };
    std::vector<KnownSequence> result;
    if (!state.info.active) return result;
    for (const Capability& c : capabilities) {
        const char* s = tigetstr(const_cast<char*>(c.name));
        if (!s || s == reinterpret_cast<const char*>(-1) || s[0] != '\033' || std::strlen(s) < 2) continue;
        result.push_back({s, c.key});
    }
    return result;
}

void terminal_clear_after_exit() {
    // Fixed sequences, written directly, work even after terminal_stop has deleted the ncurses
    // screen.
    const char* text = "\033[H\033[2J";
    write_all(STDOUT_FILENO, text, std::strlen(text));
}
