#pragma once
// The engine's small vector-math layer: 2-, 3- and 4-vectors, points,
// quaternions and column-major 4x4 matrices.

#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"
