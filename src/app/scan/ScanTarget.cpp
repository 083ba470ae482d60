/*
 * Clears this object's pointers out of ScanTargets while it is being destroyed.
 */
#include "scan/ScanTarget.h"

#include "scan/ScanTargets.h"

ScanTarget::~ScanTarget() { ScanTargets::forget(this); }
