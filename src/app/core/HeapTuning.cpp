#include "core/HeapTuning.h"

#include <mimalloc.h>

void HeapTuning::giveBack() { mi_collect(false); }
