#!/bin/bash
# A UTF-8 file printed and redirected: through LPT1 mapped to a raw queue of a private
# CUPS server the printer gets code page 437 bytes (é as 82h, the box line as DAh C4h
# BFh, the euro as E), with the line broken at the right margin by characters; R writes
# the same page in UTF-8, the header box and the euro included.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start_with_queue testq

dir="$WORK/files"
mkdir -p "$dir"
printf 'Caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac\n\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\t|\n\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\n' > "$dir/u.txt"
touch -d "2001-03-14 13:07" "$dir/u.txt"
# Header on, right margin 21: the third line breaks after its second word, and its line
# feed then joins the rest to the next line (smart mode).
make_settings "$WORK/conf" "$OFF_HEADER_OFF=0" "300=21,0"

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "u.txt"
print_file_at "$(file_row 0)" "UTF-8"
wait_for "TAVREL V6.4v"
wait_gone "Printing."

captures=$(wait_captures 1)
expected="$WORK/expected.bin"
{
    header_text u.txt "Mar. 14 2001   1:07 PM"
    printf 'Caf\x82 cr\x8ame E\r\n\xda\xc4\xbf     |\r\n\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82 \x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\r\n\x82\x82 \r\f'
} > "$expected"
expect_bytes "$captures" "$expected"

# The same file redirected into u8.txt: UTF-8 throughout.
cursor_to "$(file_row 0)"
keys r
wait_for "Enter Filename to Redirect"
keys -l u8.txt
keys Enter
wait_gone "Enter Filename to Redirect"
wait_for "u8.txt"
perl -e '
    binmode STDOUT;
    my ($b) = @ARGV;
    my $h = "\xe2\x94\x80";
    my $l = sub { join("", @_) . "\r\n" };
    print $l->("\xe2\x94\x8c", $h x 15, "\xe2\x94\xac", $h x 60, "\xe2\x94\x90");
    print $l->("\xe2\x94\x82 Filename:     \xe2\x94\x82 U.TXT", " " x 54, "\xe2\x94\x82");
    print $l->("\xe2\x94\x9c", $h x 15, "\xe2\x94\xbc", $h x 25, "\xe2\x94\xac", $h x 10, "\xe2\x94\xac", $h x 23, "\xe2\x94\xa4");
    print $l->("\xe2\x94\x82 Current date: \xe2\x94\x82 \@\@\@\@  \xe2\x94\x82File Date:\xe2\x94\x82 Mar. 14 2001   1:07 PM\xe2\x94\x82");
    print $l->("\xe2\x94\x94", $h x 15, "\xe2\x94\xb4", $h x 25, "\xe2\x94\xb4", $h x 10, "\xe2\x94\xb4", $h x 23, "\xe2\x94\x98");
    print "\r\n";
    my $e = "\xc3\xa9";
    print "Caf${e} cr\xc3\xa8me \xe2\x82\xac\r\n\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90     |\r\n", $e x 10, " ", $e x 10, "\r\n", $e x 2, " ";
' > "$WORK/expected.txt"
expect_bytes "$dir/u8.txt" "$WORK/expected.txt"
quit_program
pass
