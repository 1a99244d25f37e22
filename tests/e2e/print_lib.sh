# Shared steps of the printing scenarios, sourced after lib.sh.

# The program has ended: its tmux session goes, so that another can start.
end_session() {
    tm kill-server 2>/dev/null || true
    rm -f "$WORK/exit"
}

# make_settings DIR [OFFSET=BYTE,BYTE,... ...]: the settings file the program writes at
# exit, in DIR (both the colour and the monochrome name), with the given bytes changed.
make_settings() {
    local dir=$1
    shift
    mkdir -p "$dir"
    end_session
    start_program "$WORK" "VELKDATA=$dir"
    wait_for "TAVREL V6.4v"
    quit_program
    end_session
    local file
    file=$(ls "$dir"/velk6.* | head -1)
    [ -s "$file" ] || fail "no settings file was written"
    perl -e '
        my ($file, @changes) = @ARGV;
        open(my $f, "+<", $file) or die; binmode $f;
        for my $c (@changes) {
            my ($offset, $bytes) = split /=/, $c;
            seek($f, $offset, 0);
            print $f pack("C*", split(/,/, $bytes));
        }
        close $f;' "$file" "$@"
    for name in velk6.dat velk6.mon; do [ -e "$dir/$name" ] || cp "$file" "$dir/$name"; done
}

# Offsets in the settings record.
OFF_HEADER_OFF=5
OFF_PRINT_MODE=6
OFF_INIT_CODE=96
OFF_FORMFEED_CODE=107
OFF_END_CODE=173
OFF_LINE_NUMBERS=191

# The rows of the file list: 5 is ".", 6 is "..", then the files in name order.
file_row() { echo $((7 + $1)); }

# cursor_to ROW: from the top of the list, down to ROW of the first column, once the
# screen takes keys.
cursor_to() {
    program_settled
    keys Home
    local i
    for ((i = 5; i < $1; i++)); do keys Down; done
    program_settled
}

# tag_two_copies_and_next: tags the first file of the list with two copies, then the
# second file.
tag_two_copies_and_next() {
    cursor_to "$(file_row 0)"
    keys Space
    keys '#'
    wait_for "How many copies?"
    keys 2 Enter
    wait_gone "How many copies?"
    cursor_to "$(file_row 1)"
    keys Space
}

# confirmation_shows TEXT: the print confirmation of the file under the cursor is open,
# showing TEXT (the box has the file's encoding on its lower edge).
confirmation_shows() { shows "$1" && screen_text | grep -qE '╚═+(CP437|UTF-8)═+╝'; }

# print_file_at ROW CONFIRM: P and [P]rint for the file at ROW of the list; waits for the
# confirmation, which shows CONFIRM, and takes it.
print_file_at() {
    cursor_to "$1"
    keys p
    wait_for "[P]rint"
    keys p
    wait_until 10 "the print confirmation showing $2" confirmation_shows "$2"
    keys Enter
}

# sheet_prompt N: until single-sheet feeding asks for sheet N (the prompt for the sheet
# before may still be there).
sheet_prompt() {
    wait_for "S I N G L E   S H E E T   F E E D"
    wait_for "$(printf 'Insert page:%5d ' "$1")"
}

# header_text NAME FILE_DATE: the page header box of a copy; the printing date stands as
# @@@@ (see expect_bytes), FILE_DATE as the 22 columns it prints ("Mar. 14 2001   1:07 PM").
header_text() {
    perl -e '
        my ($name, $date) = @ARGV;
        my $h = chr(196);
        my $l = sub { join("", @_) . "\r\n" };
        print $l->(chr(218), $h x 15, chr(194), $h x 60, chr(191));
        print $l->(chr(179), " Filename:     ", chr(179), " ", uc($name), " " x (59 - length $name), chr(179));
        print $l->(chr(195), $h x 15, chr(197), $h x 25, chr(194), $h x 10, chr(194), $h x 23, chr(180));
        print $l->(chr(179), " Current date: ", chr(179), " \@\@\@\@  ", chr(179), "File Date:", chr(179), " $date", chr(179));
        print $l->(chr(192), $h x 15, chr(193), $h x 25, chr(193), $h x 10, chr(193), $h x 23, chr(217));
        print "\r\n";' "$1" "$2"
}

# expect_bytes FILE EXPECTED_FILE: byte for byte, with the header's printing date
# (marked @@@@ in the expected text, 22 columns) free.
expect_bytes() {
    perl -e '
        my ($got_file, $want_file) = @ARGV;
        local $/; open(my $g, "<", $got_file) or die "no $got_file"; binmode $g; my $got = <$g>;
        open(my $w, "<", $want_file) or die; binmode $w; my $want = <$w>;
        my $pattern = join("(?:[A-Z][a-z][a-z][. ]|June|July) [ 1-3][0-9] 20[0-9][0-9]  [ 1][0-9]:[0-5][0-9] [AP]M",
                           map { quotemeta } split(/\@\@\@\@/, $want, -1));
        exit(($got =~ /\A$pattern\z/s) ? 0 : 1);' "$1" "$2" ||
        fail "the printer got other bytes: $(od -c "$1" | head -40) ---- expected: $(od -c "$2" | head -40)"
}

# masked_dates FILE: the file's bytes with every date and time of a page header (the
# printing date moves with the clock) as @@@@.
masked_dates() {
    perl -e 'local $/; binmode STDIN; binmode STDOUT; my $t = <STDIN>;
        $t =~ s/(?:[A-Z][a-z][a-z][. ]|June|July) [ 1-3][0-9] 20[0-9][0-9]  [ 1][0-9]:[0-5][0-9] [AP]M/\@\@\@\@/g;
        print $t;' < "$1"
}

# redirect ROW NAME: R on the file of ROW into NAME, up to the prompt's closing.
redirect() {
    cursor_to "$(file_row "$1")"
    keys r
    wait_for "Enter Filename to Redirect"
    keys -l "$2"
    keys Enter
    wait_gone "Enter Filename to Redirect"
}

# In the print options window: option_shows LABEL VALUE, and step_to LABEL VALUE, which
# steps the value of the option under the bar on until it is VALUE.
option_shows() { screen_text | grep -qE "$1 +$2 "; }
step_to() {
    local i
    for ((i = 0; i < 40; i++)); do
        option_shows "$1" "$2" && return 0
        keys Right
        program_settled
    done
    fail "$1 never showed $2"
}
