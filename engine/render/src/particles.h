#pragma once
// Particle effects drawn as coloured round points: the renderer keeps the particles of each
// particle system (the system itself only says whether it plays and how it emits), moves
// and ages them each frame and draws them after the solid world.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/window.h"
#include "gl_program.h"

namespace engine {
struct Time;
namespace anim {
class ParticleSystem;
}
}  // namespace engine

namespace engine::render::detail {

struct Particle {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 0.1f;
    glm::vec4 color{1.f};
};

/// The particles of one system.
struct Emitter {
    Ref<const Component> owner;
    int seenPlayCount = 0;
    float seenTime = 0.f;
    float owed = 0.f;  // particles due but not yet whole
    std::uint32_t random = 0;
    std::vector<Particle> particles;
};

class ParticleSimulation {
public:
    /// Emits, moves and ages the particles of `system` by its delta of `time`.
    void Step(const anim::ParticleSystem& system, const Time& time);
    /// The particles of `system` (empty when it has none).
    const std::vector<Particle>& ParticlesOf(const anim::ParticleSystem& system) const;
    /// Drops the particles of systems that are gone.
    void Sweep();
    std::size_t EmitterCount() const { return emitters_.size(); }

private:
    void Emit(const anim::ParticleSystem& system, Emitter& emitter, int count);

    std::unordered_map<const anim::ParticleSystem*, Emitter> emitters_;
    // Emitters started so far: with the object's name it seeds each one, so a run draws
    // the same particles every time (an address would differ from run to run).
    std::uint32_t emittersStarted_ = 0;
};

/// Draws points: each `size` metres across, round, blended over what is there.
class PointPass {
public:
    bool Build(platform::GraphicsApi api);
    /// Draws `particles` through the frame's camera (the Frame block, bound by the world
    /// pass).
    void Draw(const std::vector<Particle>& particles);

    ~PointPass();

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec4 color;
        float size;
    };
    render_detail::GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
    GLsizeiptr capacity_ = 0;
    bool desktop_ = true;
    std::vector<Vertex> vertices_;
};

}  // namespace engine::render::detail
