#pragma once

// Whether the customer-centred home mode is on; the texts read it at every lookup.
class OrvaneMode {
public:
    static bool on();
    static void set(bool value);
    // The device's choice, read at start before anyone signs in.
    static void loadDevice();

private:
    static bool &flag();
};
