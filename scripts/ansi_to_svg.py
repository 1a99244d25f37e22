#!/usr/bin/env python3
"""Turns a tmux capture with colours (capture-pane -e -p) into an SVG picture of the
screen, cell by cell, so the README can show the program's own screen."""
import html
import re
import sys

COLS, ROWS = 80, 25
CELL_W, CELL_H = 9, 18
# The 16 colours as a PC shows them (curses order: black, red, green, yellow, blue, ...).
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]

def xterm_256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return "#%02x%02x%02x" % (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    v = 8 + (n - 232) * 10
    return "#%02x%02x%02x" % (v, v, v)

def parse(lines):
    grid = []
    fg, bg, reverse, bold = 7, 0, False, False
    for line in lines[:ROWS]:
        row = []
        for token in re.split(r"(\x1b\[[0-9;]*m)", line):
            if token.startswith("\x1b["):
                codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        fg, bg, reverse, bold = 7, 0, False, False
                    elif c == 1:
                        bold = True
                    elif c == 7:
                        reverse = True
                    elif 30 <= c <= 37:
                        fg = c - 30
                    elif 40 <= c <= 47:
                        bg = c - 40
                    elif 90 <= c <= 97:
                        fg = c - 90 + 8
                    elif 100 <= c <= 107:
                        bg = c - 100 + 8
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        if c == 38:
                            fg = codes[i + 2]
                        else:
                            bg = codes[i + 2]
                        i += 2
                    elif c == 39:
                        fg = 7
                    elif c == 49:
                        bg = 0
                    i += 1
                continue
            for ch in token:
                f, b = (bg, fg) if reverse else (fg, bg)
                if bold and f < 8:
                    f += 8
                row.append((ch, xterm_256(f), xterm_256(b)))
        row += [(" ", PALETTE[7], PALETTE[0])] * (COLS - len(row))
        grid.append(row[:COLS])
    while len(grid) < ROWS:
        grid.append([(" ", PALETTE[7], PALETTE[0])] * COLS)
    return grid

def svg(grid):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" font-size="15">'
           % (COLS * CELL_W, ROWS * CELL_H)]
    for r, row in enumerate(grid):
        for c, (_, _, b) in enumerate(row):
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                       % (c * CELL_W, r * CELL_H, CELL_W + 1, CELL_H + 1, b))
        for c, (ch, f, _) in enumerate(row):
            if ch != " ":
                out.append('<text x="%d" y="%d" fill="%s">%s</text>'
                           % (c * CELL_W, r * CELL_H + 14, f, html.escape(ch)))
    out.append("</svg>")
    return "\n".join(out)

if __name__ == "__main__":
    print(svg(parse(sys.stdin.read().split("\n"))))
