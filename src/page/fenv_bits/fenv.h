// The exception bits of <fenv.h> where the C library gives none (WebAssembly has
// no floating-point flags): the software extended format raises its own in them.
// Only the page's build puts this folder first, and only while the numbers lack them.
#pragma once

#include_next <fenv.h>

#ifndef FE_INVALID
#define FE_INVALID 1
#define FE_DIVBYZERO 4
#define FE_OVERFLOW 8
#define FE_UNDERFLOW 16
#define FE_INEXACT 32
#endif
