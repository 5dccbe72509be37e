#include "tools/sound.h"

void sysbeep() {}
