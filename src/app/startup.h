#pragma once
int program_entry();
