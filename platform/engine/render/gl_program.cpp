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
uniform float uRefraction;
out vec2 vUv;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vBend;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vNormal = uNormalMatrix * aNormal;
    vec4 p = uViewProj * world;
    // Where the normal points on the screen, as far as uRefraction of it reaches: a
    // glass material's screen image (mode 2) is bent by it. No normal, no bend.
    vBend = vec2(0.0);
    if (uRefraction > 0.0 && dot(vNormal, vNormal) > 1e-12) {
        vec4 q = uViewProj * vec4(world.xyz + normalize(vNormal) * uRefraction, 1.0);
        if (q.w > 1e-6 && p.w > 1e-6) vBend = (q.xy / q.w - p.xy / p.w) * 0.5;
    }
    p.y *= uFlipY;
    gl_Position = p;
}
)";


// The main texture: a GL texture, ETC1 blocks kept as they are in an integer texture
// (one RG32UI texel per 4 x 4 block) and decoded here, texel by texel, or a video
// picture's planes converted here: full-range BT.709, each plane sampled with the
// texture's filter, so the half-size chroma is interpolated between its samples' centres.
const char* kSampling = R"(
uniform sampler2D uTex;
uniform sampler2D uChromaU;
uniform sampler2D uChromaV;
uniform bool uPlanesOn;
uniform highp usampler2D uEtc;
uniform bool uEtcOn;
uniform ivec2 uEtcSize;
uniform bool uEtcClamp;
uniform bool uEtcPoint;
const int kEtcModifiers[16] = int[16](2, 8, 5, 17, 9, 29, 13, 42, 18, 60, 24, 80, 33, 106, 47, 183);
uint Swap(uint v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
vec3 EtcTexel(ivec2 p) {
    if (uEtcClamp) p = clamp(p, ivec2(0), uEtcSize - 1);
    else p = ((p % uEtcSize) + uEtcSize) % uEtcSize;
    uvec2 raw = texelFetch(uEtc, p >> 2, 0).rg;
    uint high = Swap(raw.r), low = Swap(raw.g);
    int x = p.x & 3, y = p.y & 3;
    bool flip = (high & 1u) != 0u;
    bool second = flip ? y >= 2 : x >= 2;
    ivec3 base;
    if ((high & 2u) != 0u) {
        ivec3 c = ivec3(int((high >> 27) & 31u), int((high >> 19) & 31u), int((high >> 11) & 31u));
        if (second) {
            ivec3 d = ivec3(int((high >> 24) & 7u), int((high >> 16) & 7u), int((high >> 8) & 7u));
            d = d - 8 * (d >> 2);
            c += d;
        }
        base = (c << 3) | (c >> 2);
    } else {
        int shift = second ? 24 : 28;
        ivec3 c = ivec3(int((high >> shift) & 15u), int((high >> (shift - 8)) & 15u), int((high >> (shift - 16)) & 15u));
        base = c * 17;
    }
    int table = int((high >> (second ? 2 : 5)) & 7u);
    int i = x * 4 + y;
    int msb = int((low >> (i + 16)) & 1u), lsb = int((low >> i) & 1u);
    int m = kEtcModifiers[table * 2 + lsb];
    if (msb == 1) m = -m;
    return vec3(clamp(base + m, 0, 255)) / 255.0;
}
vec4 PlanesToRgb(vec2 uv) {
    float y = texture(uTex, uv).r;
    float u = texture(uChromaU, uv).r - 128.0 / 255.0;
    float v = texture(uChromaV, uv).r - 128.0 / 255.0;
    vec3 rgb = vec3(y + 1.5748 * v, y - 0.187324 * u - 0.468124 * v, y + 1.8556 * u);
    return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
vec4 SampleMain(vec2 uv) {
    if (uPlanesOn) return PlanesToRgb(uv);
    if (!uEtcOn) return texture(uTex, uv);
    vec2 at = uv * vec2(uEtcSize);
    if (uEtcPoint) return vec4(EtcTexel(ivec2(floor(at))), 1.0);
    at -= 0.5;
    ivec2 p = ivec2(floor(at));
    vec2 f = at - floor(at);
    vec3 a = mix(EtcTexel(p), EtcTexel(p + ivec2(1, 0)), f.x);
    vec3 b = mix(EtcTexel(p + ivec2(0, 1)), EtcTexel(p + ivec2(1, 1)), f.x);
    return vec4(mix(a, b, f.y), 1.0);
}
)";

const char* kMeshFragment = R"(
uniform int uMode;
uniform bool uHasTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uViewport;
uniform float uFlipY;
uniform mat4 uProjector;
uniform float uRefraction;
in vec2 vUv;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vBend;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    // Each mode only says where the main texture is sampled; it is sampled once,
    // below. A call of SampleMain is inlined where it stands, and the software
    // rasteriser runs every branch of a fragment shader for every fragment: three
    // calls cost every pixel of every mesh three block decodes.
    vec2 uv = vUv;
    bool sampled = uHasTex;
    if (uMode == 2) {
        // Glass: what lies behind, seen through a surface that bends it against its
        // normal (a lens's edge pulls the picture in), a little shaded by the light.
        // Without refraction (a mask) the picture is copied as it is.
        uv = gl_FragCoord.xy / uViewport;
        if (uFlipY < 0.0) uv.y = 1.0 - uv.y;
        uv = clamp(uv - vBend, vec2(0.0), vec2(1.0));
    } else if (uMode == 3) {
#ifdef PROJECTOR
        // Only the projector's own program may discard: a discard anywhere in a
        // program turns off the early depth test of every draw made with it.
        vec4 p = uProjector * vec4(vWorld, 1.0);
        if (p.w <= 0.0) discard;
        vec3 n = p.xyz / p.w;
        if (any(greaterThan(abs(n), vec3(1.0)))) discard;
        uv = n.xy * 0.5 + 0.5;
#else
        sampled = false;
#endif
    }
    if (sampled) c *= SampleMain(uv);
    if (uMode == 1) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uLightDir), 0.0);
        c.rgb *= uAmbient + uLightColor * d;
    } else if (uMode == 2 && uRefraction > 0.0 && dot(vNormal, vNormal) > 1e-12) {
        float d = max(dot(normalize(vNormal), -uLightDir), 0.0);
        c.rgb *= 0.8 + 0.4 * d;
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

const char* kQuadFragment = R"(
uniform int uKind;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uKind == 1) c *= SampleMain(vUv);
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

GLuint Link(const char* vertex, const char* fragmentMain, const char* defines, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    const std::string fragment = std::string("#version 300 es\n") + defines +
                                 "precision highp float;\nprecision highp int;\n" + kSampling + fragmentMain;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment.c_str(), error);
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

void ReadSampling(GLuint program, SamplingUniforms& u) {
    u.tex = glGetUniformLocation(program, "uTex");
    u.etc = glGetUniformLocation(program, "uEtc");
    u.etcOn = glGetUniformLocation(program, "uEtcOn");
    u.etcSize = glGetUniformLocation(program, "uEtcSize");
    u.etcClamp = glGetUniformLocation(program, "uEtcClamp");
    u.etcPoint = glGetUniformLocation(program, "uEtcPoint");
    u.chromaU = glGetUniformLocation(program, "uChromaU");
    u.chromaV = glGetUniformLocation(program, "uChromaV");
    u.planesOn = glGetUniformLocation(program, "uPlanesOn");
    glUseProgram(program);
    glUniform1i(u.tex, 0);
    glUniform1i(u.etc, 1);
    glUniform1i(u.etcOn, 0);
    glUniform1i(u.chromaU, 2);
    glUniform1i(u.chromaV, 3);
    glUniform1i(u.planesOn, 0);
}

}  // namespace

void BindSampling(const SamplingUniforms& u, const GpuTextureView& t) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, t.planes ? t.chromaU : 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, t.planes ? t.chromaV : 0);
    glUniform1i(u.planesOn, t.planes);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.etcBlocks ? t.id : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.etcBlocks ? 0 : t.id);
    glUniform1i(u.etcOn, t.etcBlocks);
    if (t.etcBlocks) {
        glUniform2i(u.etcSize, t.width, t.height);
        glUniform1i(u.etcClamp, t.clamp);
        glUniform1i(u.etcPoint, t.point);
    }
}

void ReadMesh(MeshProgram& mesh) {
    const GLuint m = mesh.program;
    mesh.model = glGetUniformLocation(m, "uModel");
    mesh.viewProj = glGetUniformLocation(m, "uViewProj");
    mesh.normalMatrix = glGetUniformLocation(m, "uNormalMatrix");
    mesh.flipY = glGetUniformLocation(m, "uFlipY");
    mesh.mode = glGetUniformLocation(m, "uMode");
    ReadSampling(m, mesh.sampling);
    mesh.hasTex = glGetUniformLocation(m, "uHasTex");
    mesh.color = glGetUniformLocation(m, "uColor");
    mesh.lightDir = glGetUniformLocation(m, "uLightDir");
    mesh.lightColor = glGetUniformLocation(m, "uLightColor");
    mesh.ambient = glGetUniformLocation(m, "uAmbient");
    mesh.refraction = glGetUniformLocation(m, "uRefraction");
    mesh.viewport = glGetUniformLocation(m, "uViewport");
    mesh.projector = glGetUniformLocation(m, "uProjector");
}

bool BuildPrograms(Programs& p, std::string* error) {
    p.mesh.program = Link(kMeshVertex, kMeshFragment, "", error);
    if (!p.mesh.program) return false;
    p.projector.program = Link(kMeshVertex, kMeshFragment, "#define PROJECTOR 1\n", error);
    if (!p.projector.program) return false;
    p.quad.program = Link(kQuadVertex, kQuadFragment, "", error);
    if (!p.quad.program) return false;
    ReadMesh(p.mesh);
    ReadMesh(p.projector);
    const GLuint q = p.quad.program;
    p.quad.mvp = glGetUniformLocation(q, "uMvp");
    p.quad.flipY = glGetUniformLocation(q, "uFlipY");
    p.quad.kind = glGetUniformLocation(q, "uKind");
    ReadSampling(q, p.quad.sampling);
    return true;
}

void DeletePrograms(Programs& p) {
    for (GLuint program : {p.mesh.program, p.projector.program, p.quad.program})
        if (program) glDeleteProgram(program);
    p = {};
}

}  // namespace engine
