#pragma once
/// Registration of the engine's own authored types with the content registry.

namespace engine {

class TypeRegistry;

/// Registers the interface components ("Canvas", "RectTransform", "Image", "Text", "Button")
/// and the physics ones ("BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
/// "CharacterController", "Rigidbody") and the animation ones ("Animator", "ParticleSystem").
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
