/*
 * Simulates particles on the CPU, one list per particle system, and draws them as GL points. Each
 * Step moves and ages a system's particles, removes the expired ones, then emits new ones from its
 * play state; ParticlesOf hands the list out for drawing. Emitters are keyed by the system's
 * address, so the owner reference tells a living system from a later one at the same address.
 * PointPass must be built before it can draw, and Draw turns each particle's age into its fade and
 * growth.
 */
#include "particles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/geometric.hpp>

#include "engine/anim.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "frame_block.h"

namespace engine::render::detail {
namespace {

// Dividing by w shrinks points with distance under a perspective projection, and the 0.01 floor
// keeps the divisor positive. If aSize * uFog.z is 100, a point at w = 10 is 10 pixels wide; at w
// = 100 it would be 1 and is raised to 2.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    gl_PointSize = clamp(aSize * uFog.z / max(gl_Position.w, 0.01), 2.0, 96.0);
}
)";

// Here d is the squared distance from the centre, so the solid middle (d up to 0.2) reaches about
// 0.45 of the radius.
constexpr const char* kFragmentShader = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    // A soft round puff: solid in the middle, fading to nothing at the rim.
    vec2 p = gl_PointCoord * 2.0 - 1.0;
    float d = dot(p, p);
    if (d > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.2, 1.0, d)));
}
)";

// Particles slow down as they fly (per second) and grow as they age, so bursts spread and
// settle like puffs rather than flying off in straight lines.
constexpr float kDragPerSecond = 2.2f;
constexpr float kGrowthOverLife = 0.7f;

// The renderer's own random numbers: drawing never takes from the game's seeded source, so
// a run looks the same whether it is watched or not.
float NextUnit(std::uint32_t& state) {
    // These shifts turn zero into zero for ever, so the state must start non-zero; SeedFor's final
    // "| 1u" sees to that.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // A float holds 24 bits exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// A non-zero start for an emitter's numbers, from its object's name and its order of start.
std::uint32_t SeedFor(const std::string& name, std::uint32_t order) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return (hash ^ (order * 0x9E3779B9u)) | 1u;
}

// Returns a unit direction unless the sum nearly vanishes, when the axis comes back as it is.
// Jitter moves each component by at most 0.8: around (0, 1, 0), y stays at 0.2 or more, so
// particles always start upwards.
glm::vec3 SpreadAround(const glm::vec3& axis, std::uint32_t& state) {
    const glm::vec3 jitter(NextUnit(state) * 2.f - 1.f, NextUnit(state) * 2.f - 1.f,
                           NextUnit(state) * 2.f - 1.f);
    const glm::vec3 direction = axis + jitter * 0.8f;
    const float length = glm::length(direction);
    return length > 1e-4f ? direction / length : axis;
}

}  // namespace

void ParticleSimulation::Step(const anim::ParticleSystem& system, const Time& time) {
    auto [it, fresh] = emitters_.try_emplace(&system);
    Emitter& emitter = it->second;
    // A stranger at a dead system's address must not inherit its particles, play count or random
    // state.
    if (fresh || emitter.owner.Get() != &system) {
        emitter = Emitter{};
        emitter.owner = Ref<const Component>(&system);
        emitter.random = SeedFor(system.GetGameObject().Name(), ++emittersStarted_);
        // Room for every particle the system may hold, so emitting allocates nothing later.
        emitter.particles.reserve(static_cast<std::size_t>(std::max(system.maxParticles, 0)));
    }
    const float dt = system.useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
    // About 0.11 of the speed is left after one second (exp(-2.2)), whether that second took ten
    // steps or a hundred.
    const float keep = std::exp(-kDragPerSecond * std::max(dt, 0.f));  // the same at any frame rate
    for (Particle& p : emitter.particles) {
        p.age += dt;
        p.position += p.velocity * dt;
        p.velocity *= keep;
    }
    // Expired particles go before emission, so their room can be used in this same step.
    std::erase_if(emitter.particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (system.IsPlaying()) {
        // A new play, or a looping system starting its next cycle, bursts.
        const bool newPlay = system.PlayCount() != emitter.seenPlayCount;
        // Time running backwards marks the wrap: last seen at 4.9 and now at 0.1 means a new
        // cycle.
        const bool newCycle = !newPlay && system.looping && system.Time() < emitter.seenTime;
        if (newPlay || newCycle) Emit(system, emitter, std::max(system.burstCount, 0));
        // Fractions carry over between steps: a rate of 20 at 0.016 s owes 0.32 a step, so the
        // fourth step reaches 1.28, emits one and keeps 0.28.
        emitter.owed += std::max(system.rateOverTime, 0.f) * dt;
        const int due = static_cast<int>(emitter.owed);
        emitter.owed -= static_cast<float>(due);
        Emit(system, emitter, due);
    } else {
        emitter.owed = 0.f;
    }
    // Noted even while stopped, and only after the tests above, which need the previous step's
    // values.
    emitter.seenPlayCount = system.PlayCount();
    emitter.seenTime = system.Time();
}

void ParticleSimulation::Emit(const anim::ParticleSystem& system, Emitter& emitter, int count) {
    // Particles beyond the room are dropped, not owed: with a limit of 50 and 40 alive, a burst of
    // 30 gives 10. Room turns negative if the limit is lowered, and then nothing is emitted.
    const auto room = static_cast<int>(std::max(system.maxParticles, 0)) -
                      static_cast<int>(emitter.particles.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& transform = system.GetTransform();
    const glm::vec3 origin = transform.Position();
    const glm::vec3 up = transform.Up();
    // Draw divides by the lifetime, so it must be above zero.
    const float lifetime = system.startLifetime > 0.f ? system.startLifetime : 1.f;
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        p.velocity = SpreadAround(up, emitter.random) * system.startSpeed;
        p.lifetime = lifetime;
        p.size = std::max(system.startSize, 0.f);
        p.color = system.startColor;
        emitter.particles.push_back(p);
    }
}

const std::vector<Particle>& ParticleSimulation::ParticlesOf(
    const anim::ParticleSystem& system) const {
    // The result is a reference, so the empty list has to outlive the call.
    static const std::vector<Particle> none;
    const auto it = emitters_.find(&system);
    return it != emitters_.end() && it->second.owner.Get() == &system ? it->second.particles : none;
}

void ParticleSimulation::Sweep() {
    std::erase_if(emitters_, [](const auto& entry) { return !entry.second.owner; });
}

bool PointPass::Build(platform::GraphicsApi api) {
    std::string error;
    const std::string vertex = std::string(kFrameBlockGlsl) + kVertexShader;
    const std::string fragment = std::string(kFrameBlockGlsl) + kFragmentShader;
    if (!program_.Build(api, vertex, fragment, error)) {
        Log::Error("Renderer: particles: " + error);
        return false;
    }
    desktop_ = api == platform::GraphicsApi::OpenGL33;
    UseFrameBlock(program_.Id());
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Locations 0 to 2 match the vertex shader's layout. Each pointer call records the buffer
    // bound at that moment, so vbo_ is bound first.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, size)));
    glBindVertexArray(0);
    return true;
}

PointPass::~PointPass() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Blending and depth state are left to the caller, and particles are drawn in the order given,
// unsorted.
void PointPass::Draw(const std::vector<Particle>& particles) {
    if (particles.empty() || !vao_) return;
    vertices_.clear();
    for (const Particle& p : particles) {
        const float life = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        glm::vec4 color = p.color;
        color.a *= 1.f - life * life;  // stays bright most of its life, then fades out
        // Halfway through its life a particle of size 0.1 is drawn at 0.135, with 0.75 of its
        // alpha.
        vertices_.push_back({p.position, color, p.size * (1.f + kGrowthOverLife * life)});
    }
    glUseProgram(program_.Id());
    // Desktop GL sizes points from the shader only when asked; ES always does.
    if (desktop_) glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(vao_);
    StreamInto(GL_ARRAY_BUFFER, vbo_, capacity_, vertices_.data(),
               static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)));
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
}

}  // namespace engine::render::detail
