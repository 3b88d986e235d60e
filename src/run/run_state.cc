// The run-wide record itself.
#include "run/run_state.h"

run_state run;
