#pragma once

#include "print/PrintError.h"

// A print the host took and never answered within the engine's bound: unlike
// any other failure, the job may still come out of the printer.
class PrintUnanswered : public PrintError {
public:
    using PrintError::PrintError;
};
