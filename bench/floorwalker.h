#pragma once

// The least a parallel walk that adds up allocated file sizes can cost on
// this machine, as a yardstick for the size engine. Plain C++ without Qt, so
// that the same walk also runs as a program of its own (tarnel-floor), whose
// process starts in a fraction of the time tarnel-bench's does.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnel::bench {

struct FloorTotals {
    std::vector<long long> bytes; // one per root, in the roots' order
    int64_t walkNs = 0;           // the walk alone, threads started and joined included
};

// Allocated bytes of the regular files below each root: links not followed,
// a file with several links once per root, folders themselves not counted,
// as the size engine counts them.
FloorTotals floorWalk(const std::vector<std::string> &roots);

// `floor DIR...`: prints each root's total, then total=, walk_us= and
// elapsed_ms= (the walk, rounded). Returns the process's exit status.
int runFloor(const std::vector<std::string> &roots);

} // namespace tarnel::bench
