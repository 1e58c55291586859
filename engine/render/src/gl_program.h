#pragma once
// Shader programs and meshes on the GPU. The shaders are written once for both OpenGL 3.3
// core and OpenGL ES 3.0: the version line (and the precision ES wants) is put in front.

#include "engine/gl.h"

#include <string>
#include <string_view>
#include <utility>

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

/// A mesh uploaded to the GPU: positions and normals, indexed triangles. The CPU copy is
/// kept for merging still pieces into the static batch.
class GpuMesh {
public:
    GpuMesh() = default;
    explicit GpuMesh(MeshData data) { Upload(std::move(data)); }
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(MeshData data);
    /// Binds its vertex array (draws then read the mesh's positions and normals).
    void Bind() const { glBindVertexArray(vao_); }
    /// Draws every triangle `instances` times (the bound vertex array's instance attributes
    /// step once per copy).
    void DrawInstanced(GLsizei instances) const;
    bool Empty() const { return indexCount_ == 0; }
    int Triangles() const { return indexCount_ / 3; }
    const MeshData& Data() const { return data_; }
    /// How far the farthest vertex is from the mesh's origin.
    float Radius() const { return radius_; }
    /// The same shape in fewer triangles, for when it shows small (null: none).
    const GpuMesh* Coarser() const { return coarser_; }
    void SetCoarser(const GpuMesh* mesh) { coarser_ = mesh; }
    /// Whether it is a closed surface wound counter-clockwise from outside, whose back faces
    /// can be culled (an open one, a plane or a collider's, is seen from both sides).
    bool Closed() const { return closed_; }
    void SetClosed(bool closed) { closed_ = closed; }

private:
    void Release();

    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizei indexCount_ = 0;
    float radius_ = 0.f;
    const GpuMesh* coarser_ = nullptr;
    bool closed_ = false;
    MeshData data_;
};

/// A mesh written anew each frame: a vertex array over a vertex and an index buffer whose
/// stores grow only when a frame's data no longer fits.
class StreamedMesh {
public:
    StreamedMesh() = default;
    ~StreamedMesh();
    StreamedMesh(const StreamedMesh&) = delete;
    StreamedMesh& operator=(const StreamedMesh&) = delete;

    /// Binds its vertex array, made on first use with `pointInputs` run over the vertex
    /// buffer bound, and writes the frame's vertices and indices into it.
    template <typename PointInputs>
    void Bind(PointInputs&& pointInputs, const void* vertices, GLsizeiptr vertexBytes,
              const void* indices, GLsizeiptr indexBytes) {
        if (!vao_) {
            Make();
            pointInputs();
        }
        Write(vertices, vertexBytes, indices, indexBytes);
    }

private:
    void Make();
    void Write(const void* vertices, GLsizeiptr vertexBytes, const void* indices,
               GLsizeiptr indexBytes);

    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizeiptr vertexCapacity_ = 0, indexCapacity_ = 0;
};

}  // namespace engine::render_detail
