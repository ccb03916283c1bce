/*
 * Reads this process's resident memory and its peak from /proc, and resets the peak.
 */
#include "tests/kit/process_memory.h"

#include <fstream>
#include <string>

Resident ReadResident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // stol skips the spaces after the colon and stops before the kB unit; a missing line
        // leaves -1.
        if (line.rfind("VmRSS:", 0) == 0) r.now = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) r.peak = std::stol(line.substr(6));
    }
    return r;
}

void RestartPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
