// No quadruple precision in this build: the tests lean on the fixed-point evaluation.
#include "sine_reference.h"

bool have_quad_reference() { return false; }

bool quad_reference(double, double*, double*) { return false; }
