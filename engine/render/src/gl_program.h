#pragma once
// Shader programs and meshes on the GPU. The shaders are written once for both OpenGL 3.3
// core and OpenGL ES 3.0: the version line (and the precision ES wants) is put in front.

#include <epoxy/gl.h>

#include <string>
#include <string_view>

#include "engine/window.h"
#include "mesh_builder.h"

namespace engine::render_detail {

/// The lines that open every shader for `api`.
std::string_view ShaderPrefix(platform::GraphicsApi api);

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false with the compiler's message in `error`.
    bool Build(platform::GraphicsApi api, std::string_view vertex, std::string_view fragment,
               std::string& error);
    GLuint Id() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

/// A mesh uploaded to the GPU: positions and normals, indexed triangles.
class GpuMesh {
public:
    GpuMesh() = default;
    explicit GpuMesh(const MeshData& data) { Upload(data); }
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const MeshData& data);
    /// Binds its vertex array and draws every triangle.
    void Bind() const { glBindVertexArray(vao_); }
    void Draw() const;
    bool Empty() const { return indexCount_ == 0; }

private:
    void Release();

    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizei indexCount_ = 0;
};

}  // namespace engine::render_detail
