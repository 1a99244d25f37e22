// Temporary: the two flags through which browser, print, setup and fileops ask the main
// loop to scan again. They are on their way out, replaced by the results of the commands;
// nothing new may use them, and no other main-loop state belongs in core.
#pragma once

// Scan, sort and draw the list again before the next command.
extern bool rebuild_requested;
// The same, asked for from inside a menu: the loop rebuilds once the menu is left.
extern bool reread_requested;
