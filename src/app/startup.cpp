#include "app/startup.h"
int program_entry() { return 0; }
