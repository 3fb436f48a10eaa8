#pragma once
// The component types that scene and prefab files may name. Registered once
// at start-up, before any loader runs: the registry has no lock and is only
// read afterwards.

namespace zarn {

void RegisterComponentTypes();

}  // namespace zarn
