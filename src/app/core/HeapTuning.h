#pragma once

// The program's allocator is mimalloc: each thread allocates from a heap of its own, so a
// worker freeing a catalogue never holds the UI thread's allocations, and pages that lie
// free go back to the system by themselves after a short delay.
class HeapTuning {
public:
    // Hands back the pages the calling thread's heap holds free, after it let go of a large
    // list (a refresh replaces hundreds of megabytes): a worker's at once; for the UI thread a
    // worker hands back what the allocator's caches hold, now and a second later.
    static void giveBack();
    // Lets a pool worker end after half a second idle. Memory a worker allocated and another thread
    // freed goes back only when that worker runs again or ends: ten refreshes, their answers
    // parsed on workers and let go of elsewhere, grew the resident memory by a third.
    static void retireIdleWorkers();
};
