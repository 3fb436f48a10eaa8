#include "qx/particles/Particles.h"
