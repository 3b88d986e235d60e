// What the exporter asks of the file system beyond the C library: exclusive
// creation, identity, free space, scratch files and cleanup when a signal ends
// the run. The build picks the system's way (file_system_posix.cc,
// file_system_win32.cc). Failures give the system's reason in why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Opens INPUT for reading in binary: "-" is the standard input. Null on failure
// (input_file.cc).
std::FILE* open_input(const std::string& path, std::string& why);
// The standard input, set to binary where the system tells text apart.
std::FILE* binary_standard_input();

// Whether the stream is a regular file, which can be read again from the start.
bool is_regular_file(std::FILE* file);

// Whether path names the file the stream reads (false when path does not exist).
bool same_file(std::FILE* file, const std::string& path);

// Creates path for writing, only if nothing (not even a link) is there, with the
// usual mode (0666 less the umask). Null on failure; name_taken tells that
// something was there.
std::FILE* create_new_file(const std::string& path, bool& name_taken, std::string& why);

// Puts from in the place of to, replacing what was there, in one step.
bool replace_file(const std::string& from, const std::string& to, std::string& why);

// Gives the file at place (a link itself, not what it names) the new name aside
// too, so that it can be put back after place is replaced; where the file system
// has no second names, moves it there. had_one is false when nothing is at place;
// name_taken tells that something was at aside.
bool set_aside(const std::string& place, const std::string& aside, bool& had_one, bool& name_taken,
               std::string& why);

// The longest name of a file that directory takes, in bytes.
size_t longest_name(const std::string& directory);

void remove_file(const std::string& path);

// The bytes an unprivileged writer may still put on the file system that holds
// directory; false when the system cannot tell.
bool free_bytes(const std::string& directory, uint64_t& bytes);

// A temporary file for reading back what is written to it, in TMPDIR (or the
// system's place), gone when closed or when the process ends, and never left
// behind by a signal. Null on failure.
std::FILE* open_scratch_file(std::string& why);

// From the first call on, SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl-C, Ctrl-Break
// and closing the console on Windows) remove the paths held in the slots before
// the process ends as the signal would end it. A slot holds one path at a time;
// holding one starts a run that the signals end.
constexpr int CLEANUP_SLOTS = 4;
void hold_for_cleanup(int slot, const std::string& path);
void release_from_cleanup(int slot);

// Keeps the cleanup signals waiting, on every thread, while a file is made or
// the outputs move into place, so that a run ends either with its outputs whole
// or with nothing of it left. Not nested; the thread that defers allows. A
// handler on another thread waits meanwhile, so where other threads run, what
// is deferred takes no lock they may hold (system calls only, no allocation).
void defer_signals();
void allow_signals();

// Called while deferred, once the run's outputs are in place: the run is done,
// and the cleanup signals that came or come until the next hold_for_cleanup no
// longer end it.
void outputs_in_place();
