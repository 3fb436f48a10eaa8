#include "qx/particles/EmissionMode.h"
