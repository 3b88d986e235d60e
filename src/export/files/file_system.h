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

void remove_file(const std::string& path);

// The bytes an unprivileged writer may still put on the file system that holds
// directory; false when the system cannot tell.
bool free_bytes(const std::string& directory, uint64_t& bytes);

// A temporary file for reading back what is written to it, in TMPDIR (or the
// system's place), gone when closed or when the process ends. Null on failure.
std::FILE* open_scratch_file(std::string& why);

// From the first call on, SIGINT, SIGTERM and SIGHUP (Ctrl-C and closing the
// console on Windows) remove the paths held in the slots before the process
// ends as the signal would end it. A slot holds one path at a time.
constexpr int CLEANUP_SLOTS = 4;
void hold_for_cleanup(int slot, const std::string& path);
void release_from_cleanup(int slot);

// Keeps the cleanup signals waiting while the outputs move into place, so that
// a run ends either with its outputs whole or with nothing of it left.
void defer_signals();
void allow_signals();
