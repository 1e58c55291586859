#pragma once
/// Registration of the engine's own authored types with the content registry.

namespace engine {

class TypeRegistry;

/// Registers the engine's components: "Camera", and the interface's "Canvas", "CanvasScaler",
/// "CanvasGroup", "RectTransform", "Image", "Text" and "Button", with their enums.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
