// The off-center question, its echo lines.
#include "shapes/offset.h"

#include "output/output_file.h"
#include "run/prompts.h"
#include "run/run_state.h"

// The answers stay in run.offset, where shifted() and shifted_to_double() read them for each
// point, so this comes before the first record.
void ask_offset() {
  ask_xyz("\nOff-center location (X Y Z) seperated by spaces\n", &run.offset.x, &run.offset.y, &run.offset.z);
}

// Callers set run.echo_lead and open the output first; the values passed here fill only the %
// 8.3f, not the leading %c.
void write_offset_echo() {
  write_echo_line("\n%c                  OFF-CENTER X AXIS = % 8.3f", double(run.offset.x));
  write_echo_line("\n%c                  OFF-CENTER Y AXIS = % 8.3f", double(run.offset.y));
  write_echo_line("\n%c                  OFF-CENTER Z AXIS = % 8.3f", double(run.offset.z));
}
