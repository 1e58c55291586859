/*
 * Fills a TypeRegistry with the engine's built-in types, so that content can name components,
 * structs and enum values in text. A Field entry ties a key to a data member and stores the value
 * straight into it; a Property entry ties a key to a getter and a setter, so writing it runs the
 * setter's code. A last argument, where given, is a range check on the value. Content spells these
 * strings out, so changing one breaks content that uses it, while a C++ member can be renamed
 * freely. RegisterEngineTypes runs the group functions, whose only output is the registry passed
 * in.
 */
#include "engine/engine_types.h"

#include "engine/anim.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "engine/vcam.h"

namespace engine {
namespace {

// Sizes read from content are checked before the setters, which assert on them.
using content_limits::AboveZero;
using content_limits::NotNegative;
using content_limits::NotNegativeEach;

// Collider shapes and the character controller are changed through setters, while mesh data and
// the rigidbody's velocity are plain members that content writes directly.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    // Colliders share "isTrigger" through their abstract base.
    registry.Component<Collider>("Collider")
        .Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger);
    // Base<Collider>() is what gives this type the "isTrigger" key; a new collider that leaves it
    // out would not share that entry. A size of (1, 0, 2) passes the check, while (1, -1, 2) is
    // stopped before SetSize sees it.
    registry.Component<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::Size, &BoxCollider::SetSize, NotNegativeEach);
    // A radius of 0 is accepted here, unlike the character controller's, which has to be above
    // zero.
    registry.Component<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius, NotNegative);
    // Radius and height are checked one at a time, since each is a key of its own; how the two fit
    // together is left to the component.
    registry.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius, NotNegative)
        .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight, NotNegative);
    // ObjectBuilder attaches a component first and sets its fields in a later pass, so code that
    // runs on attachment can't count on the mesh data being there yet.
    registry.Component<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Field("vertices", &MeshCollider::vertices)
        .Field("indices", &MeshCollider::indices);
    // This entry names no Collider base, so "isTrigger" is not among its keys. A radius of 0 is
    // refused, but a height or stepOffset of 0 is allowed.
    registry.Component<CharacterController>("CharacterController")
        .Property("center", &CharacterController::Center, &CharacterController::SetCenter)
        .Property("radius", &CharacterController::Radius, &CharacterController::SetRadius,
                  AboveZero)
        .Property("height", &CharacterController::Height, &CharacterController::SetHeight,
                  NotNegative)
        .Property("slopeLimit", &CharacterController::SlopeLimit,
                  &CharacterController::SetSlopeLimit)
        .Property("stepOffset", &CharacterController::StepOffset,
                  &CharacterController::SetStepOffset, NotNegative);
    registry.Component<Rigidbody>("Rigidbody").Field("velocity", &Rigidbody::velocity);
}

// The entries follow the nesting of the data: the enums, then the parameter struct, then the
// Animator with its "parameters".
void RegisterAnimationTypes(TypeRegistry& registry) {
    using anim::Animator;
    using anim::AnimatorParameter;
    using anim::ParticleSystem;
    // Each word is paired with its enumerator by hand, so the C++ enum can be reordered without
    // changing what content means. A new enumerator needs a pair here before content can name it.
    registry.Enum<anim::AnimatorParameterType>({{"Float", anim::AnimatorParameterType::Float},
                                                {"Int", anim::AnimatorParameterType::Int},
                                                {"Bool", anim::AnimatorParameterType::Bool},
                                                {"Trigger", anim::AnimatorParameterType::Trigger}});
    registry.Enum<anim::AnimatorUpdateMode>(
        {{"Normal", anim::AnimatorUpdateMode::Normal},
         {"UnscaledTime", anim::AnimatorUpdateMode::UnscaledTime}});
    // A struct is read as part of a component; ObjectBuilder refuses it as an entry in
    // "components" because its kind is not Component. The three defaults are separate keys,
    // registered whatever "type" says, and a Trigger has no default key named for it.
    registry.Struct<AnimatorParameter>("AnimatorParameter")
        .Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
    // "updateMode" goes through SetUpdateMode, so a change made from content takes the same path
    // as one made in code; "speed" is stored without any call.
    registry.Component<Animator>("Animator")
        .Field("parameters", &Animator::parameters)
        .Field("speed", &Animator::speed)
        .Property("updateMode", &Animator::UpdateMode, &Animator::SetUpdateMode);
    // These are plain members with no limits attached, so zero and negative numbers are for the
    // code that runs the particles to handle.
    registry.Component<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("maxParticles", &ParticleSystem::maxParticles);
}

// Holds the UI enums used for filling, canvases and text, plus FigureFeature. The animation,
// joystick and render groups register enums of their own, so look there too before adding one.
void RegisterEnums(TypeRegistry& registry) {
    using render::FigureFeature;
    // "None" is a word content can write, not the same as leaving the key out. "Stripes" is also a
    // Material word; the two don't clash because words are registered per enum type.
    registry.Enum<FigureFeature>({{"None", FigureFeature::None},
                                  {"Cap", FigureFeature::Cap},
                                  {"Beanie", FigureFeature::Beanie},
                                  {"Hair", FigureFeature::Hair},
                                  {"Crest", FigureFeature::Crest},
                                  {"Headband", FigureFeature::Headband},
                                  {"Stripes", FigureFeature::Stripes}});
    registry.Enum<ui::FillMethod>({{"Horizontal", ui::FillMethod::Horizontal},
                                   {"Vertical", ui::FillMethod::Vertical},
                                   {"Radial360", ui::FillMethod::Radial360}});
    registry.Enum<ui::RenderMode>({{"ScreenSpaceOverlay", ui::RenderMode::ScreenSpaceOverlay},
                                   {"ScreenSpaceCamera", ui::RenderMode::ScreenSpaceCamera},
                                   {"WorldSpace", ui::RenderMode::WorldSpace}});
    registry.Enum<ui::CanvasScaler::ScaleMode>(
        {{"ConstantPixelSize", ui::CanvasScaler::ScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", ui::CanvasScaler::ScaleMode::ScaleWithScreenSize}});
    // The nine words are three rows times three columns, with the row first: "UpperLeft", never
    // "LeftUpper".
    registry.Enum<ui::TextAnchor>({{"UpperLeft", ui::TextAnchor::UpperLeft},
                                   {"UpperCenter", ui::TextAnchor::UpperCenter},
                                   {"UpperRight", ui::TextAnchor::UpperRight},
                                   {"MiddleLeft", ui::TextAnchor::MiddleLeft},
                                   {"MiddleCenter", ui::TextAnchor::MiddleCenter},
                                   {"MiddleRight", ui::TextAnchor::MiddleRight},
                                   {"LowerLeft", ui::TextAnchor::LowerLeft},
                                   {"LowerCenter", ui::TextAnchor::LowerCenter},
                                   {"LowerRight", ui::TextAnchor::LowerRight}});
    // "Overflow" is a word of both wrap enums. The type of the field being read decides which one
    // is meant, so Text can use it for either direction.
    registry.Enum<ui::HorizontalWrapMode>(
        {{"Wrap", ui::HorizontalWrapMode::Wrap}, {"Overflow", ui::HorizontalWrapMode::Overflow}});
    registry.Enum<ui::VerticalWrapMode>({{"Truncate", ui::VerticalWrapMode::Truncate},
                                         {"Overflow", ui::VerticalWrapMode::Overflow}});
}

// In RectTransform below, "anchor" reads back AnchorMin but writes through SetAnchor, and "size"
// uses the same getter and setter as "sizeDelta". If content gives both "size" and "sizeDelta",
// they write one value and the later write stands.
void RegisterLayout(TypeRegistry& registry) {
    // Both planes must be above zero, because a perspective projection has no usable depth range
    // with its near plane at 0. The field-of-view check is the one the virtual camera and its lens
    // use as well, so all of them accept the same range.
    registry.Component<Camera>("Camera")
        .Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView,
                  content_limits::FieldOfView)
        .Property("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane, AboveZero)
        .Property("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane, AboveZero);
    registry.Component<ui::Canvas>("Canvas")
        .Field("sortOrder", &ui::Canvas::sortOrder)
        .Field("renderMode", &ui::Canvas::renderMode)
        .Field("worldCamera", &ui::Canvas::worldCamera)
        .Field("planeDistance", &ui::Canvas::planeDistance);
    // "referenceResolution" and "scaleFactor" may both be given whichever "uiScaleMode" is chosen;
    // the registry doesn't tie a key to a mode.
    registry.Component<ui::CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &ui::CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &ui::CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &ui::CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &ui::CanvasScaler::scaleFactor);
    registry.Component<ui::CanvasGroup>("CanvasGroup")
        .Field("alpha", &ui::CanvasGroup::alpha)
        .Field("interactable", &ui::CanvasGroup::interactable)
        .Field("blocksRaycasts", &ui::CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &ui::CanvasGroup::ignoreParentGroups);
    // "anchor" and "size" are the older names: one anchor point, and the size.
    registry.Component<ui::RectTransform>("RectTransform")
        .Property("anchorMin", &ui::RectTransform::AnchorMin, &ui::RectTransform::SetAnchorMin)
        .Property("anchorMax", &ui::RectTransform::AnchorMax, &ui::RectTransform::SetAnchorMax)
        .Property("anchor", &ui::RectTransform::AnchorMin, &ui::RectTransform::SetAnchor)
        .Property("pivot", &ui::RectTransform::Pivot, &ui::RectTransform::SetPivot)
        .Property("anchoredPosition", &ui::RectTransform::AnchoredPosition,
                  &ui::RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &ui::RectTransform::SizeDelta, &ui::RectTransform::SetSizeDelta)
        .Property("size", &ui::RectTransform::SizeDelta, &ui::RectTransform::SetSizeDelta);
}

void RegisterGraphics(TypeRegistry& registry) {
    // "fillAmount" is the one key of Image that runs a setter. The other fill keys are stored as
    // they come, so SetFillAmount can't rely on them having been read before it.
    registry.Component<ui::Image>("Image")
        .Field("sprite", &ui::Image::sprite)
        .Field("color", &ui::Image::color)
        .Field("raycastTarget", &ui::Image::raycastTarget)
        .Field("filled", &ui::Image::filled)
        .Field("fillMethod", &ui::Image::fillMethod)
        .Field("fillOrigin", &ui::Image::fillOrigin)
        .Field("fillClockwise", &ui::Image::fillClockwise)
        .Field("preserveAspect", &ui::Image::preserveAspect)
        .Property("fillAmount", &ui::Image::FillAmount, &ui::Image::SetFillAmount);
    registry.Component<ui::Text>("Text")
        .Field("text", &ui::Text::text)
        .Field("fontSize", &ui::Text::fontSize)
        .Field("color", &ui::Text::color)
        .Field("raycastTarget", &ui::Text::raycastTarget)
        .Field("alignment", &ui::Text::alignment)
        .Field("horizontalOverflow", &ui::Text::horizontalOverflow)
        .Field("verticalOverflow", &ui::Text::verticalOverflow)
        .Field("lineSpacing", &ui::Text::lineSpacing);
    registry.Component<ui::Button>("Button")
        .Field("interactable", &ui::Button::interactable)
        .Field("targetGraphic", &ui::Button::targetGraphic)
        .Field("normalColor", &ui::Button::normalColor)
        .Field("pressedColor", &ui::Button::pressedColor)
        .Field("disabledColor", &ui::Button::disabledColor);
}

// The seven shared keys are listed once, on Joystick, and the two concrete kinds below take them
// over through Base.
void RegisterJoystickTypes(TypeRegistry& registry) {
    registry.Enum<ui::AxisOptions>({{"Both", ui::AxisOptions::Both},
                                    {"Horizontal", ui::AxisOptions::Horizontal},
                                    {"Vertical", ui::AxisOptions::Vertical}});
    registry.Component<ui::Joystick>("Joystick")
        .Field("deadZone", &ui::Joystick::deadZone)
        .Field("handleRange", &ui::Joystick::handleRange)
        .Field("axisOptions", &ui::Joystick::axisOptions)
        .Field("snapX", &ui::Joystick::snapX)
        .Field("snapY", &ui::Joystick::snapY)
        .Field("background", &ui::Joystick::background)
        .Field("handle", &ui::Joystick::handle);
    registry.Component<ui::FixedJoystick>("FixedJoystick").Base<ui::Joystick>();
    // An override must name this exact type: "Joystick" would not match a FloatingJoystick, even
    // though its keys come from there.
    registry.Component<ui::FloatingJoystick>("FloatingJoystick").Base<ui::Joystick>();
}

// Most keys here start with a capital, but "fieldOfView" and the lens keys do not; keep each
// spelling as it stands, since content uses it.
void RegisterVirtualCameraTypes(TypeRegistry& registry) {
    using vcam::VirtualCamera;
    // The checks sit on the struct's own fields, so they also hold for a lens nested under the
    // virtual camera's "Lens" key. These are plain members with no setter behind them, which makes
    // the check the only limit applied on the way in.
    registry.Struct<vcam::LensSettings>("LensSettings")
        .Field("fieldOfView", &vcam::LensSettings::fieldOfView, content_limits::FieldOfView)
        .Field("nearClipPlane", &vcam::LensSettings::nearClipPlane, AboveZero)
        .Field("farClipPlane", &vcam::LensSettings::farClipPlane, AboveZero);
    // "fieldOfView" beside "Lens" sets the lens's field of view alone.
    registry.Component<VirtualCamera>("VirtualCamera")
        .Field("Priority", &VirtualCamera::Priority)
        .Field("Follow", &VirtualCamera::Follow)
        .Field("LookAt", &VirtualCamera::LookAt)
        .Field("FollowOffset", &VirtualCamera::FollowOffset)
        .Field("Lens", &VirtualCamera::Lens)
        .Property("fieldOfView", &VirtualCamera::FieldOfView, &VirtualCamera::SetFieldOfView,
                  content_limits::FieldOfView);
    registry.Component<vcam::MultiChannelPerlin>("MultiChannelPerlin")
        .Field("AmplitudeGain", &vcam::MultiChannelPerlin::AmplitudeGain)
        .Field("FrequencyGain", &vcam::MultiChannelPerlin::FrequencyGain)
        .Field("PositionAmplitude", &vcam::MultiChannelPerlin::PositionAmplitude)
        .Field("RotationAmplitude", &vcam::MultiChannelPerlin::RotationAmplitude)
        .Field("Frequency", &vcam::MultiChannelPerlin::Frequency)
        .Field("Seed", &vcam::MultiChannelPerlin::Seed);
    // Despite its name this is no physics collider: it has no Collider base and so no "isTrigger"
    // key.
    registry.Component<vcam::CameraCollider>("CameraCollider")
        .Field("CollideAgainst", &vcam::CameraCollider::CollideAgainst)
        .Field("Radius", &vcam::CameraCollider::Radius)
        .Field("MinimumDistanceFromTarget", &vcam::CameraCollider::MinimumDistanceFromTarget)
        .Field("RiseBelowDistance", &vcam::CameraCollider::RiseBelowDistance)
        .Field("MaxRiseAngle", &vcam::CameraCollider::MaxRiseAngle)
        .Field("RiseSpeed", &vcam::CameraCollider::RiseSpeed);
    registry.Component<vcam::CameraBrain>("CameraBrain")
        .Field("DefaultBlend", &vcam::CameraBrain::DefaultBlend);
}

// How things look: mesh renderers, character figures and the scene's light.
void RegisterRenderTypes(TypeRegistry& registry) {
    using namespace render;
    // "Collider" here is a mesh shape. It doesn't meet the component registered as "Collider",
    // because enum words and component names are separate entries.
    registry.Enum<MeshShape>({{"Box", MeshShape::Box},
                              {"Sphere", MeshShape::Sphere},
                              {"Capsule", MeshShape::Capsule},
                              {"Cylinder", MeshShape::Cylinder},
                              {"Plane", MeshShape::Plane},
                              {"Collider", MeshShape::Collider}});
    registry.Enum<Material>({{"Plain", Material::Plain},
                             {"Tiles", Material::Tiles},
                             {"Bricks", Material::Bricks},
                             {"Stripes", Material::Stripes},
                             {"Planks", Material::Planks},
                             {"Bars", Material::Bars},
                             {"Rungs", Material::Rungs},
                             {"Landing", Material::Landing},
                             {"Lava", Material::Lava}});
    // "size" is a plain member without a check, unlike BoxCollider's, so negative values are
    // stored as given.
    registry.Component<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("center", &MeshRenderer::center)
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("unlit", &MeshRenderer::unlit)
        .Field("material", &MeshRenderer::material);
    // FigureFeature's words are registered by RegisterEnums, which runs after this function;
    // adding a component entry doesn't wait for the enum.
    registry.Component<FigureRenderer>("FigureRenderer")
        .Field("height", &FigureRenderer::height)
        .Field("bodyColor", &FigureRenderer::bodyColor)
        .Field("legColor", &FigureRenderer::legColor)
        .Field("skinColor", &FigureRenderer::skinColor)
        .Field("feature", &FigureRenderer::feature)
        .Field("featureColor", &FigureRenderer::featureColor)
        .Field("runSpeed", &FigureRenderer::runSpeed)
        .Field("opacity", &FigureRenderer::opacity)
        .Field("fadeDistance", &FigureRenderer::fadeDistance)
        .Field("hideDistance", &FigureRenderer::hideDistance)
        .Field("speedParameter", &FigureRenderer::speedParameter)
        .Field("stateParameter", &FigureRenderer::stateParameter)
        .Field("vehicleParameter", &FigureRenderer::vehicleParameter)
        .Field("actionParameter", &FigureRenderer::actionParameter)
        .Field("fallingState", &FigureRenderer::fallingState)
        .Field("climbingState", &FigureRenderer::climbingState)
        .Field("deadState", &FigureRenderer::deadState)
        .Field("crouchVehicle", &FigureRenderer::crouchVehicle);
    registry.Component<FigurePreview>("FigurePreview")
        .Field("subject", &FigurePreview::subject)
        .Field("turnDegreesPerSecond", &FigurePreview::turnDegreesPerSecond)
        .Field("pitchDegrees", &FigurePreview::pitchDegrees)
        .Field("background", &FigurePreview::background);
    // The direction is stored as written; nothing at this step scales it to unit length.
    registry.Component<SceneLighting>("SceneLighting")
        .Field("lightDirection", &SceneLighting::lightDirection)
        .Field("lightColor", &SceneLighting::lightColor)
        .Field("ambientColor", &SceneLighting::ambientColor)
        .Field("skyColor", &SceneLighting::skyColor)
        .Field("skyTopColor", &SceneLighting::skyTopColor)
        .Field("fogStart", &SceneLighting::fogStart)
        .Field("fogEnd", &SceneLighting::fogEnd);
}

}  // namespace

// Call this before reading content that uses these types, as ObjectBuilder reports a component
// name it can't find and leaves the component out. The group functions are private to this source
// file, so a new group takes effect only once it is called from here.
void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterRenderTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterEnums(registry);
    RegisterLayout(registry);
    RegisterGraphics(registry);
    RegisterJoystickTypes(registry);
    RegisterVirtualCameraTypes(registry);
}

}  // namespace engine
