/*
 * Wraps the OpenGL objects drawing needs: linked shader programs, meshes uploaded once, and meshes
 * rewritten as their data changes. Build compiles two stages and links them, passing the driver's
 * log back on failure. A GpuMesh is filled by Upload and then drawn, while a StreamedMesh needs
 * Make once before any Write. The destructors delete GL names, so a current context must still
 * exist when they run.
 */
#include "gl_program.h"

#include "frame_block.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace engine::render_detail {
namespace {

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so with an empty log data() still points at a terminated, empty string.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error =
        std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::string_view ShaderPrefix(platform::GraphicsApi api) {
    // GLSL wants the version line first, so shader text passed to Build must not bring its own. ES
    // fragment shaders also have no default float precision.
    if (api == platform::GraphicsApi::OpenGLES30)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(platform::GraphicsApi api, std::string_view vertex, std::string_view fragment,
                      std::string& error) {
    const std::string prefix(ShaderPrefix(api));
    const GLuint vs = Compile(GL_VERTEX_SHADER, prefix + std::string(vertex), error);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + std::string(fragment), error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here; the program keeps them until it is
    // deleted itself.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program_, length, nullptr, log.data());
    error = std::string("shader link: ") + log.data();
    glDeleteProgram(program_);
    // Zeroed so the destructor does not delete the same name again.
    program_ = 0;
    return false;
}

GpuMesh::~GpuMesh() {
    Release();
}

void GpuMesh::Release() {
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // Cleared names make a second Release harmless, which matters because both Upload and the
    // destructor call it.
    vao_ = vbo_ = ebo_ = 0;
    indexCount_ = 0;
}

void GpuMesh::Upload(MeshData mesh) {
    Release();
    data_ = std::move(mesh);
    const MeshData& data = data_;
    radius_ = 0.f;
    // The radius is measured from the mesh's origin, not its centre: a farthest vertex at (3, 4,
    // 0) gives 5.
    for (const MeshVertex& vertex : data.vertices)
        radius_ = std::max(radius_, glm::length(vertex.position));
    // Without indices no GL objects are made and the index count stays 0, though the data and
    // radius are already set.
    if (data.indices.empty()) return;
    glGenVertexArrays(1, &vao_);
    // Bound before the buffers because the vertex array records the index buffer binding, and each
    // attribute pointer records the vertex buffer bound at that moment.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ebo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    indexCount_ = static_cast<GLsizei>(data.indices.size());
}

// Draws from whichever vertex array is bound, so the caller must bind this mesh's own first. The
// null pointer is an offset of 0 into its index buffer.
void GpuMesh::DrawInstanced(GLsizei instances) const {
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, instances);
}

StreamedMesh::~StreamedMesh() {
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Leaves the vertex array and both buffers bound, so vertex attributes can be set up straight
// afterwards.
void StreamedMesh::Make() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
}

void StreamedMesh::Write(const void* vertices, GLsizeiptr vertexBytes, const void* indices,
                         GLsizeiptr indexBytes) {
    // Binding an index buffer changes the current vertex array, so without this line the write
    // would alter another mesh's. A store too small for 1000 bytes is remade with 1500.
    glBindVertexArray(vao_);
    render::detail::StreamInto(GL_ARRAY_BUFFER, vbo_, vertexCapacity_, vertices, vertexBytes);
    render::detail::StreamInto(GL_ELEMENT_ARRAY_BUFFER, ebo_, indexCapacity_, indices, indexBytes);
}

}  // namespace engine::render_detail
