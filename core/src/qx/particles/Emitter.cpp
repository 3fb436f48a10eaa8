#include "qx/particles/Emitter.h"
