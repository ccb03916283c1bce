// This process's resident memory, for tests that bound what a load holds.
// They run in a process started afresh, so that no memory freed by earlier
// tests hides what is taken.
#pragma once

// Resident memory (VmRSS) and its peak (VmHWM), in KiB.
struct Resident {
    long now = -1;
    long peak = -1;
};

Resident ReadResident();

// The peak starts again from what is resident now.
void RestartPeak();
