#pragma once

// Steps of the start sequence that wire services to each other.
class StartSteps {
public:
    // Puts the program's build number into the server API's header; a failed read leaves it empty.
    static void applyBuildNumber();
    // Lets the net log name the server in use at the moment it reports.
    static void installNetLogBase();
};
