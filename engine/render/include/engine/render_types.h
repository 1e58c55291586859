#pragma once
/// The drawing components as content names them.

namespace engine {

class TypeRegistry;

/// Registers `MeshRenderer` (with the `MeshShape` names), `FigureRenderer` and `SceneLighting`.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
