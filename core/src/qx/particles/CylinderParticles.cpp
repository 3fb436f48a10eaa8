#include "qx/particles/CylinderParticles.h"
