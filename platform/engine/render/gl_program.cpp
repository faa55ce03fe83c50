// Shader sources and program building.
#include "platform/engine/render/gl_program.h"

#include <vector>

namespace engine {

namespace {

const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform float uFlipY;
out vec2 vUv;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vNormal = uNormalMatrix * aNormal;
    vec4 p = uViewProj * world;
    p.y *= uFlipY;
    gl_Position = p;
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
uniform int uMode;
uniform sampler2D uTex;
uniform bool uHasTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uViewport;
uniform float uFlipY;
uniform mat4 uProjector;
in vec2 vUv;
in vec3 vNormal;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uMode == 2) {
        vec2 s = gl_FragCoord.xy / uViewport;
        if (uFlipY < 0.0) s.y = 1.0 - s.y;
        if (uHasTex) c *= texture(uTex, s);
    } else if (uMode == 3) {
        vec4 p = uProjector * vec4(vWorld, 1.0);
        if (p.w <= 0.0) discard;
        vec3 n = p.xyz / p.w;
        if (any(greaterThan(abs(n), vec3(1.0)))) discard;
        if (uHasTex) c *= texture(uTex, n.xy * 0.5 + 0.5);
    } else {
        if (uHasTex) c *= texture(uTex, vUv);
        if (uMode == 1) {
            vec3 n = normalize(vNormal);
            float d = max(dot(n, -uLightDir), 0.0);
            c.rgb *= uAmbient + uLightColor * d;
        }
    }
    fragColor = c;
}
)";

const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform float uFlipY;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    vec4 p = uMvp * vec4(aPos, 1.0);
    p.y *= uFlipY;
    gl_Position = p;
}
)";

const char* kQuadFragment = R"(#version 300 es
precision highp float;
uniform int uKind;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uKind == 1) c *= texture(uTex, vUv);
    else if (uKind == 2) c.a *= texture(uTex, vUv).r;
    fragColor = c;
}
)";

GLuint Compile(GLenum type, const char* source, std::string* error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
}

GLuint Link(const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    *error = std::string("link: ") + log;
    glDeleteProgram(program);
    return 0;
}

}  // namespace

bool BuildPrograms(MeshProgram& mesh, QuadProgram& quad, std::string* error) {
    mesh.program = Link(kMeshVertex, kMeshFragment, error);
    if (!mesh.program) return false;
    quad.program = Link(kQuadVertex, kQuadFragment, error);
    if (!quad.program) return false;
    const GLuint m = mesh.program;
    mesh.model = glGetUniformLocation(m, "uModel");
    mesh.viewProj = glGetUniformLocation(m, "uViewProj");
    mesh.normalMatrix = glGetUniformLocation(m, "uNormalMatrix");
    mesh.flipY = glGetUniformLocation(m, "uFlipY");
    mesh.mode = glGetUniformLocation(m, "uMode");
    mesh.tex = glGetUniformLocation(m, "uTex");
    mesh.hasTex = glGetUniformLocation(m, "uHasTex");
    mesh.color = glGetUniformLocation(m, "uColor");
    mesh.lightDir = glGetUniformLocation(m, "uLightDir");
    mesh.lightColor = glGetUniformLocation(m, "uLightColor");
    mesh.ambient = glGetUniformLocation(m, "uAmbient");
    mesh.viewport = glGetUniformLocation(m, "uViewport");
    mesh.projector = glGetUniformLocation(m, "uProjector");
    const GLuint q = quad.program;
    quad.mvp = glGetUniformLocation(q, "uMvp");
    quad.flipY = glGetUniformLocation(q, "uFlipY");
    quad.kind = glGetUniformLocation(q, "uKind");
    quad.tex = glGetUniformLocation(q, "uTex");
    return true;
}

void DeletePrograms(MeshProgram& mesh, QuadProgram& quad) {
    if (mesh.program) glDeleteProgram(mesh.program);
    if (quad.program) glDeleteProgram(quad.program);
    mesh = {};
    quad = {};
}

}  // namespace engine
