// Jobs that may run at the same time: on threads of their own where the machine
// starts threads, one after the other where it cannot (a web page's worker).
#pragma once

#include <cstddef>
#include <functional>

// Runs job(0) to job(count - 1) and returns when all have ended. A job must not
// throw, nor wait for another.
void run_side_by_side(size_t count, const std::function<void(size_t)>& job);
