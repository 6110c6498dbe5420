// Temporary: replaced by the augmentation search.
#include "search/process.h"
void ProcessInputCode(GeneratorState&) {}
