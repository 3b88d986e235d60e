// The off-center location, asked and echoed alike by every shape.
#pragma once

// Asks for run.offset: X, Y and Z in the order typed.
void ask_offset();

// The three echo lines of run.offset.
void write_offset_echo();
