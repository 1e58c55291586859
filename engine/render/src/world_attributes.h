#pragma once
// Where the world's mesh program reads its vertex inputs. Meshes give the position and
// normal per vertex; the colour, light and placement come per instance (moving things, one
// copy per thing) or per vertex (the static batch, already placed in the world).

#include "engine/gl.h"

namespace engine::render::detail {

inline constexpr GLuint kPositionAttribute = 0;
inline constexpr GLuint kNormalAttribute = 1;
inline constexpr GLuint kColorAttribute = 2;
/// Two values: 1 for drawn without light (else 0), and the `Material`.
inline constexpr GLuint kUnlitAttribute = 3;
/// Four columns.
inline constexpr GLuint kModelAttribute = 4;
/// Three columns.
inline constexpr GLuint kNormalMatrixAttribute = 8;

/// The placement read where the vertex array gives none (the static batch): none at all.
inline void SetIdentityInstance() {
    for (GLuint column = 0; column < 4; ++column) {
        const float v[4] = {column == 0 ? 1.f : 0.f, column == 1 ? 1.f : 0.f,
                            column == 2 ? 1.f : 0.f, column == 3 ? 1.f : 0.f};
        glVertexAttrib4fv(kModelAttribute + column, v);
    }
    for (GLuint column = 0; column < 3; ++column) {
        const float v[3] = {column == 0 ? 1.f : 0.f, column == 1 ? 1.f : 0.f,
                            column == 2 ? 1.f : 0.f};
        glVertexAttrib3fv(kNormalMatrixAttribute + column, v);
    }
}

}  // namespace engine::render::detail
