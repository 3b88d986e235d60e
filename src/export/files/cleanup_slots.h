// Between the cleanup slots (cleanup_slots.cc) and the system's handler of the
// signals that end a run (file_system_*.cc).
#pragma once

// Installs the handler, once; the first hold_for_cleanup calls it.
void install_cleanup_handler();

// For the handler: remove(path) for each path held now. Safe in a signal handler.
void remove_held_paths(void (*remove)(const char* path));

// Whether the run's outputs are in place, so that a signal no longer ends it.
// Safe in a signal handler.
bool run_is_done();
