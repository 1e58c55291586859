/*
 * Describes the render components to the type registry, pairing each text name with a member
 * pointer or enum value. The names are separate strings, so renaming a C++ member leaves the
 * registered name as it was until the string is changed too.
 */
#include "engine/render_types.h"

#include "engine/render.h"
#include "engine/type_registry.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    using namespace render;
    // A shape added here also needs a case in WorldPass::Resolve; without one it falls out of the
    // switch there and is treated like Collider.
    registry.Enum<MeshShape>({{"Box", MeshShape::Box},
                              {"Sphere", MeshShape::Sphere},
                              {"Capsule", MeshShape::Capsule},
                              {"Cylinder", MeshShape::Cylinder},
                              {"Plane", MeshShape::Plane},
                              {"Collider", MeshShape::Collider}});
    registry.Component<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("center", &MeshRenderer::center)
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("unlit", &MeshRenderer::unlit);
    // The four Parameter fields hold names that Renderer::AddFigure hashes for each figure it
    // draws. The action trigger's memory, actionWasSet_ and actionStartedAt_, is running state and
    // is not registered.
    registry.Component<FigureRenderer>("FigureRenderer")
        .Field("height", &FigureRenderer::height)
        .Field("bodyColor", &FigureRenderer::bodyColor)
        .Field("legColor", &FigureRenderer::legColor)
        .Field("skinColor", &FigureRenderer::skinColor)
        .Field("runSpeed", &FigureRenderer::runSpeed)
        .Field("speedParameter", &FigureRenderer::speedParameter)
        .Field("stateParameter", &FigureRenderer::stateParameter)
        .Field("vehicleParameter", &FigureRenderer::vehicleParameter)
        .Field("actionParameter", &FigureRenderer::actionParameter)
        .Field("fallingState", &FigureRenderer::fallingState)
        .Field("climbingState", &FigureRenderer::climbingState)
        .Field("deadState", &FigureRenderer::deadState)
        .Field("crouchVehicle", &FigureRenderer::crouchVehicle);
    // LightingOf reads all six of these fields for each frame.
    registry.Component<SceneLighting>("SceneLighting")
        .Field("lightDirection", &SceneLighting::lightDirection)
        .Field("lightColor", &SceneLighting::lightColor)
        .Field("ambientColor", &SceneLighting::ambientColor)
        .Field("skyColor", &SceneLighting::skyColor)
        .Field("fogStart", &SceneLighting::fogStart)
        .Field("fogEnd", &SceneLighting::fogEnd);
}

}  // namespace engine
