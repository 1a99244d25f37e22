/*
 * Hands control straight to program_entry, whose result becomes the process's exit status.
 */
#include "app/startup.h"

int main() { return program_entry(); }
