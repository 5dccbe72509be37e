#include "tools/process.h"

void startprocess(std::function<void()>, int64_t) {}
