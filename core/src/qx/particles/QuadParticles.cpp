#include "qx/particles/QuadParticles.h"
