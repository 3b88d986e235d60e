// Header, echo block and totals of "sphere.vo". Every text carries its line end in
// front of it, so the file never ends with one.
#include "output/output_file.h"

#include <cstdio>
#include <cstdlib>

#include "output/fp_stop.h"
#include "output/output_room.h"
#include "output/output_stream.h"
#include "run/console.h"
#include "run/run_state.h"

// Frames the records with the header, echo lines, block end and totals, passing each text to
// write_output_text, which turns newlines into CR LF. The floating-point stop is settled before
// the file is created, so an error raised earlier ends the run with any existing file untouched. A
// ctds of 0 picks the block-comment texts, and other values pick the lines led by semicolons.
void open_output(int16_t ctds) {
  settle_fp_stop();
  if (!create_output()) {
    console_write("Error opening text file for writing\n");
    std::exit(1);
  }
  if (ctds == 0) {
    write_output_text(
        "\n/*----------------------------------------------------------"
        "\n                     O R B I F O R M "
        "\n                       VERSION 1.1"
        "\n               WRITTEN BY: Lorn Quillfeat"
        "\n\n                      INPUT VALUES:\n");
  } else {
    write_output_text(
        ";----------------------------------------------------------"
        "\n;                     O R B I F O R M "
        "\n;                       VERSION 1.1"
        "\n;               WRITTEN BY: Lorn Quillfeat"
        "\n;\n;                      INPUT VALUES:\n;");
  }
}

// The first conversion in format must be %c, since the lead character is passed ahead of any
// value; text past 159 characters is cut.
void write_echo_line(const char* format) {
  char line[160];
  std::snprintf(line, sizeof line, format, run.echo_lead);
  write_output_text(line);
}

void write_echo_line(const char* format, int value) {
  char line[160];
  std::snprintf(line, sizeof line, format, run.echo_lead, value);
  write_output_text(line);
}

void write_echo_line(const char* format, double value) {
  // Room for the widest float printed in full.
  char line[200];
  std::snprintf(line, sizeof line, format, run.echo_lead, value);
  write_output_text(line);
}

void close_echo_block() {
  char lines[80];
  std::snprintf(lines, sizeof lines, "\n%c\n%c  --------------------------------------------------------*/",
                run.echo_lead, run.echo_lead);
  write_output_text(lines);
}

void write_trailer(int16_t ctds) {
  // close_output flushes without settling the stop, so this call covers the records still in the
  // buffer.
  settle_fp_stop();
  // The longer text has 56 fixed characters, and two counts of at most 20 each bring it to 96 plus
  // the terminator.
  char totals[120];
  if (ctds == 0) {
    std::snprintf(totals, sizeof totals,
                  "\n\n// TOTAL # SPHERES  = %lld\n// TOTAL # CONES OR POLYGONS = %lld",
                  static_cast<long long>(run.sphere_count), static_cast<long long>(run.cone_polygon_count));
  } else {
    std::snprintf(totals, sizeof totals, "\n;\n; TOTAL # coordinates  = %lld",
                  static_cast<long long>(run.sphere_count));
  }
  write_output_text(totals);
  close_output();
}
