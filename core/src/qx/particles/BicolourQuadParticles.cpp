#include "qx/particles/BicolourQuadParticles.h"
