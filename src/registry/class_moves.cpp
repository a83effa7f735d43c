#include "registry/jvm_info.h"

void TJVMInfo::moveClass(jobjectID, jobjectID) {}
