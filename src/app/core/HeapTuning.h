#pragma once

// Allocator settings the program starts with.
class HeapTuning {
public:
    // On glibc a large free sweeps every small block waiting in the fast bins into the
    // free lists at once: after a catalogue of 100,000 items was let go of, one free held
    // the event loop for over 150 ms. Without fast bins small blocks go back as they are
    // freed. Called once, first thing at start; elsewhere it does nothing.
    static void apply();
    // Hands the pages of memory that lie free back to the system, on a worker: the trim
    // threshold above keeps them otherwise, and a catalogue let go of leaves hundreds of
    // megabytes free among the blocks still used.
    static void giveBack();
};
