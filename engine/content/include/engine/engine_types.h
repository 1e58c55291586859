#pragma once
/// Registration of the engine's own authored types with the content registry.

namespace engine {

class TypeRegistry;

/// Registers the engine's components: "Camera"; the interface's "Canvas", "CanvasScaler",
/// "CanvasGroup", "RectTransform", "Image", "Text" and "Button", with their enums; the
/// physics ones ("BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
/// "CharacterController", "Rigidbody"); and the animation ones ("Animator", "ParticleSystem").
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
