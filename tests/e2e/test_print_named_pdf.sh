#!/bin/bash
# Printing to a named output file ending in .pdf: made when it is not there; an existing
# one is replaced only after the question R asks, once for a print of two tagged files.
# N keeps it as it was and prints nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

command -v pdftotext >/dev/null || fail "pdftotext is not installed (poppler-utils)"

dir="$WORK/files"
mkdir -p "$dir"
printf 'first text\n' > "$dir/a.txt"
printf 'second file\n' > "$dir/b.txt"
# Printing goes to the named file thesis.pdf.
make_settings "$WORK/conf" "311=2" "319=10" "320=116,104,101,115,105,115,46,112,100,102,0"
question="File Exist!  Overwrite? (y/n)"
reads() { pdftotext "$dir/thesis.pdf" - 2>/dev/null | tr -s '\f\n' '  ' | grep -q "$1"; }

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "b.txt"
print_file_at "$(file_row 0)" "a.txt"
wait_until 10 "thesis.pdf to be made" reads "first text"
program_settled
shows "$question" && fail "the question was asked for a file that was not there"
cp "$dir/thesis.pdf" "$WORK/kept.pdf"

# print_asked ROW: P and [P]rint for the file at ROW (or the tagged ones), up to the
# question.
print_asked() {
    cursor_to "$1"
    keys p
    wait_for "[P]rint"
    keys p
    wait_for "$question"
}

printf 'changed text\n' > "$dir/a.txt"
print_asked "$(file_row 0)"
keys n
wait_gone "$question"
program_settled
confirmation_shows "a.txt" && fail "N went on to print"
cmp -s "$dir/thesis.pdf" "$WORK/kept.pdf" || fail "N changed thesis.pdf"

# Both files tagged: one question, then both in the new document.
cursor_to "$(file_row 0)"
keys Space
cursor_to "$(file_row 1)"
keys Space
print_asked "$(file_row 1)"
keys y
wait_until 10 "Y to replace thesis.pdf" reads "changed text second file"
program_settled
shows "$question" && fail "the question was asked again in the same print"
quit_program
pass
