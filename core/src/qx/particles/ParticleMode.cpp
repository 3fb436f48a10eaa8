#include "qx/particles/ParticleMode.h"
