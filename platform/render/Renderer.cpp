/*
 * Draws a lit 3D scene and a 2D UI through OpenGL ES 3 shaders built from the strings below. A
 * frame goes from an optional PrepareScene to BeginFrame, DrawScene and DrawUi; PrepareScene
 * renders the occlusion map ahead of time, and DrawScene makes that map itself when its scene was
 * not prepared. BeginFrame stores the size and resets the counters that the later calls use. Impl
 * holds the GL objects and reuses its buffers and scratch lists between frames. Mesh ids index a
 * table whose freed slots are handed out again.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Gl.h"
#include "platform/render/Particles.h"

namespace render {

namespace {

// Flat-faced meshes (the board, boxes) are lit per vertex: under a software rasteriser the
// fragment work is what costs, and a flat face shades the same either way. Curved meshes
// (ropes, pins, cylinders) are lit per pixel so a few sides still read as round; they cover
// little of the screen. One source, two variants.
constexpr const char* kLighting = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSpecular;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
vec4 shade(vec3 n, vec3 world) {
  vec3 l = -uLightDir;
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(l + normalize(uEye - world));
  float highlight = pow(max(dot(n, h), 0.0), 32.0) * uSpecular * step(0.0001, diffuse);
  vec3 c = uColor.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * highlight + uEmission;
  return vec4(c, uColor.a);
}
)";

// With PER_PIXEL 0 the lighting runs here and the fragment stage receives a finished colour; with
// 1 the normal is handed on and lit there. The normal is normalised after uNormalMat because a
// scaled model changes its length.
constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aSurface;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vSurface;
#if PER_PIXEL
out vec3 vNormal;
#else
out vec4 vColor;
#endif
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vSurface = aSurface;
  vec3 n = normalize(uNormalMat * aNormal);
#if PER_PIXEL
  vNormal = n;
#else
  vColor = shade(n, w.xyz);
#endif
  gl_Position = uViewProj * w;
}
)";

// Works in a fixed order: base lighting, one pattern that scales the rgb, then occlusion. The taps
// weigh 2 + 1 + 1 + 1 + 1 = 6, hence the division, and full occlusion leaves 40 percent of the
// colour. The 256 in the tap offset has to follow kShadowSize. Points outside the map count as
// unshadowed, and alpha passes through unchanged.
constexpr const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vSurface;
#if PER_PIXEL
in vec3 vNormal;
#else
in vec4 vColor;
#endif
uniform mat4 uShadowMat;
uniform sampler2D uShadow;
out vec4 oColor;
// How much of the ambient and the light the meshes above take away here: five taps of the
// occlusion map (itself drawn soft), so the shadow's edge is a blur, not a line.
float occlusion() {
  vec4 p = uShadowMat * vec4(vWorld, 1.0);
  vec2 uv = p.xy;
  if (uv.x <= 0.0 || uv.y <= 0.0 || uv.x >= 1.0 || uv.y >= 1.0) return 0.0;
  const float d = 1.5 / 256.0;
  float o = texture(uShadow, uv).r * 2.0;
  o += texture(uShadow, uv + vec2(d, d)).r + texture(uShadow, uv + vec2(-d, d)).r;
  o += texture(uShadow, uv + vec2(d, -d)).r + texture(uShadow, uv + vec2(-d, -d)).r;
  return o / 6.0;
}
void main() {
#if PER_PIXEL
  vec4 c = shade(normalize(vNormal), vWorld);
#else
  vec4 c = vColor;
#endif
#if PATTERN == 1
  {
    // Bands across the rope whichever way it runs, softened over a pixel.
    float t = fract(dot(vWorld, vec3(0.25, 0.45, 0.86)) * 9.0);
    float w = fwidth(t) + 1e-4;
    float band = smoothstep(0.5 - w, 0.5 + w, t) * (1.0 - smoothstep(1.0 - w, 1.0, t));
    c.rgb *= 1.0 - 0.45 * band;
  }
#elif PATTERN == 2
  {
    // Three strands wound round the rope: each a rounded ridge with a dark groove between,
    // and a fine fibre grain along it.
    // (A cap's centre has no angle: atan(0, 0) is undefined, so nudge it.)
    float around = atan(vSurface.y, vSurface.x + 1e-6) * 0.15915494;
    float s = fract(around * 3.0 + vSurface.z * 0.3);
    float ridge = sin(s * 3.14159265);
    float fibre = 0.5 + 0.5 * sin((around * 18.0 - vSurface.z * 0.9) * 6.2831853);
    c.rgb *= (0.58 + 0.42 * sqrt(max(ridge, 0.0))) * (0.93 + 0.07 * fibre);
  }
#elif PATTERN == 3
  {
    // Wooden planks running away from the player: each its own shade and grain, dark joints
    // between them and staggered butt joints along them, softened over a pixel.
    float px = vWorld.x / 0.42;
    float plank = floor(px);
    float h = fract(sin(plank * 12.9898 + 4.1) * 43758.5453);
    float pz = vWorld.z / 1.7 + h * 3.0;
    float fx = fract(px), fz = fract(pz);
    float wx = fwidth(px) * 1.5 + 1e-4, wz = fwidth(pz) * 1.5 + 1e-4;
    float joint = smoothstep(0.0, wx + 0.01, fx) * smoothstep(0.0, wx + 0.01, 1.0 - fx) *
                  smoothstep(0.0, wz + 0.004, fz) * smoothstep(0.0, wz + 0.004, 1.0 - fz);
    float g = h * 17.0 + floor(pz) * 5.3;
    float grain = sin(vWorld.x * 55.0 + sin(vWorld.z * 2.3 + g) * 2.2 + g);
    grain = 0.5 + 0.5 * grain * grain * sign(grain);
    c.rgb *= (0.92 + 0.1 * h) * (0.95 + 0.05 * grain) * mix(0.62, 1.0, joint);
  }
#endif
#if RECEIVE
  c.rgb *= 1.0 - 0.6 * occlusion();
#endif
  oColor = c;
}
)";

// A variant per lighting, pattern and shadow: a software rasteriser runs every branch of a
// shader under a mask, so each draw gets a program with only the code it needs.
std::string MeshSource(bool perPixel, int pattern, bool receive, const char* body) {
  // #version has to come first in the source, so the defines follow it, and kLighting stands ahead
  // of the body that calls shade. Both stages of a program need the same flags, since PER_PIXEL
  // decides whether vNormal or vColor passes between them.
  return std::string("#version 300 es\nprecision highp float;\n#define PER_PIXEL ") +
         (perPixel ? "1" : "0") + "\n#define PATTERN " + std::to_string(pattern) +
         "\n#define RECEIVE " + (receive ? "1" : "0") + "\n" + kLighting + body;
}

// The occlusion map: meshes seen along the light onto the floor's plane, each fragment as dark
// as it is close to the floor. Blended by MAX, so crossing ropes do not add up.
constexpr const char* kCasterVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
out float vHeight;
uniform float uPlaneY;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vHeight = w.y - uPlaneY;
  gl_Position = uLightViewProj * w;
}
)";

// Occlusion is squared, so it falls off quickly just above the plane and reaches 0 at uFade.
// Geometry more than 0.02 below the plane casts nothing.
constexpr const char* kCasterFs = R"(#version 300 es
precision mediump float;
in float vHeight;
uniform float uFade;
out vec4 oColor;
void main() {
  float o = clamp(1.0 - vHeight / uFade, 0.0, 1.0);
  if (vHeight < -0.02) o = 0.0;
  oColor = vec4(o * o, 0.0, 0.0, 1.0);
}
)";

// The quads arrive in world space and already turned to the camera, so the view-projection is the
// one transform left. The kind is flat because the fragment stage compares it with thresholds.
constexpr const char* kBurstVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
flat out float vKind;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vKind = aKind;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Thresholds halfway between whole numbers pick the shape: kind 3 is the burst blob, 0 and 1 the
// glow, 2 the paper rectangle. vCorner runs from -1 to 1 on both axes, so r is 1 in the middle of
// an edge and the round shapes have faded out before the quad's corners.
constexpr const char* kBurstFs = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
flat in float vKind;
out vec4 oColor;
void main() {
  float r = length(vCorner);
  vec4 c;
  if (vKind > 2.5) {
    // A burst's round blob with a bright core.
    float a = clamp((1.0 - r) * 4.0, 0.0, 1.0);
    c = vec4(vColor.rgb + (1.0 - r) * 0.35, vColor.a * a);
  } else if (vKind < 1.5) {
    // A soft glow, hot in the middle (sparks are stretched quads of it).
    float a = clamp(1.0 - r, 0.0, 1.0);
    a *= a;
    c = vec4(mix(vColor.rgb, vec3(1.0), a * 0.6), vColor.a * a);
  } else {
    // A paper rectangle, lit a little along its length.
    vec2 q = abs(vCorner);
    float a = clamp((1.0 - max(q.x, q.y)) * 10.0, 0.0, 1.0);
    c = vec4(vColor.rgb * (0.8 + 0.2 * vCorner.y), vColor.a * a);
  }
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

// Turns list pixels, counted from the top left, into clip space with y flipped. On a list 800
// wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5, and y = 0 lands at the top, at 1.
constexpr const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aStroke;
layout(location = 5) in vec2 aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vStroke;
flat out vec2 vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vStroke = aStroke;
  vMode = aMode;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vStroke;
flat in vec2 vMode;
uniform sampler2D uTex;
out vec4 oColor;
float roundBox(vec2 p, vec2 half_, float r) {
  vec2 q = abs(p) - half_ + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec4 c = vColor;
  int mode = int(vMode.x + 0.5);
  if (mode == 0 || mode >= 4) {
    bool ellipse = mode == 4 || mode == 6;
    vec2 rel = vUv / max(vShape.xy, vec2(1e-4));
    // An ellipse's distance is approximated by its scaled radius; fwidth keeps the rim one
    // pixel wide whatever the approximation's slope.
    float d = ellipse ? (length(rel) - 1.0) * min(vShape.x, vShape.y)
                      : roundBox(vUv, vShape.xy, vShape.z);
    if (mode >= 5) c = mix(vColor, vStroke, clamp(length(rel), 0.0, 1.0));
    float w = max(fwidth(d), 1e-4);
    float inside = clamp(0.5 - d / w, 0.0, 1.0);
    if (mode < 5 && vShape.w > 0.0) {
      float fill = clamp(0.5 - (d + vShape.w) / w, 0.0, 1.0);
      c = mix(vStroke, c, fill);
    }
    c.a *= inside;
  } else if (mode == 1) {
    c.a *= texture(uTex, vUv).r;
  } else if (mode == 2) {
    c *= texture(uTex, vUv);
  }
  if (vMode.y > 0.5) {
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = vec3(l);
  }
  if (c.a <= 0.0) discard;
  oColor = c;
}
)";

// Returns a shader that the caller must delete. On failure the log is fetched before the shader is
// deleted, since it goes with it, and is thrown as a runtime_error, cut to 2047 characters.
GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("render: shader does not compile: ") + log);
  }
  return shader;
}

// Returns a program that the caller owns, and throws with the driver's log when either stage does
// not compile or the two do not fit together.
GLuint Link(const char* vs, const char* fs) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vs);
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs);
  const GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  // GL just marks an attached shader for deletion and keeps it as long as the program needs it, so
  // nobody has to hold these names from here on.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("render: shader does not link: ") + log);
  }
  return program;
}

// Records the MeshVertex layout in the bound vertex array, taking the data from the buffer bound
// to GL_ARRAY_BUFFER at this moment, so both must be bound before the call. The locations match
// kMeshVs; kCasterVs reads location 0 from the same arrays.
void MeshAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, surface)));
}

// One corner of a sprite quad. cx and cy are -1 or 1 and reach the shader as vCorner; color is
// four packed bytes that GL expands to 0..1. The attribute pointers in the constructor follow this
// layout.
struct BurstVertex {
  glm::vec3 position;
  float cx, cy;
  std::uint32_t color;
  float kind;  // SpriteKind
};

// Replaces a buffer's content and leaves the buffer bound. For the element target the matching
// vertex array must be bound first, because that binding is part of the array's state. Capacity
// never shrinks: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
template <typename T>
void Stream(GLenum target, GLuint buffer, std::span<const T> data, GLsizeiptr& capacity) {
  glBindBuffer(target, buffer);
  const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(T));
  // Orphan the old storage (no stall on a buffer the GPU still reads) and grow in doublings,
  // so a steady frame reallocates nothing.
  if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
  glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(target, 0, bytes, data.data());
}

}  // namespace

// Has no destructor of its own that frees GL names: the Renderer's destructor does so, and a
// handle added here needs a matching delete there.
struct Renderer::Impl {
  // A slot of the mesh table; a vao of 0 marks it as free. The byte counts are allocated capacity
  // and can exceed what is in use after an update with less data, so drawing goes by indexCount.
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    GLsizeiptr vertexBytes = 0, indexBytes = 0;
    size_t vertexCount = 0;
    bool valid = true;
    bool curved = false;           // some face's vertex normals differ: lit per pixel
    glm::vec3 lo{0.0f}, hi{0.0f};  // bounds in the mesh's own space
  };
  // A vertex array and its two buffers, refilled through Stream. The capacities start at 0, so the
  // first filling allocates the storage.
  struct DynamicBuffer {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizeiptr vboCapacity = 0, iboCapacity = 0;
  };
  // The GPU copy of one atlas page. version is the page version last uploaded; a difference from
  // the page's own means the texture is out of date.
  struct GlyphPageTexture {
    GLuint texture = 0;
    std::uint64_t version = 0;
  };

  // A linked variant and its uniform locations. A variant that does not use a uniform can report
  // -1 for it, and GL ignores a value sent there, so the drawing code need not know which variant
  // it holds.
  struct MeshProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMat, color, emission, specular, lightDir, lightColor, ambient, eye,
        shadowMat, shadow;
    std::uint64_t frame = 0;  // the frame whose camera and light it holds
  };
  // Counts the plain look and the three patterns of kMeshFs. A new pattern needs this raised, or
  // Program clamps it to the last one.
  static constexpr int kPatterns = 4;
  // Built on first use: [perPixel][pattern][receive].
  std::array<MeshProgram, 2 * kPatterns * 2> programs{};
  // Raised at the start of drawing a scene, before it is compared, so a new program, whose frame
  // is 0, counts as out of date.
  std::uint64_t frames = 0;
  // Finds the variant's slot and links the program if its id is still 0, so a pattern's first
  // appearance in a scene costs a compile and can throw there. The index packs the three choices:
  // per pixel, pattern 2 and receiving give (1 * 4 + 2) * 2 + 1 = 13 of 16. The array has a fixed
  // size, so references to its entries stay valid.
  MeshProgram& Program(bool perPixel, Pattern pattern, bool receive) {
    const int p = std::clamp(static_cast<int>(pattern), 0, kPatterns - 1);
    MeshProgram& m =
        programs[static_cast<size_t>(((perPixel ? 1 : 0) * kPatterns + p) * 2 + (receive ? 1 : 0))];
    if (m.id != 0) return m;
    const GLuint id = Link(MeshSource(perPixel, p, receive, kMeshVs).c_str(),
                           MeshSource(perPixel, p, receive, kMeshFs).c_str());
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    // The order is that of MeshProgram's members; a uniform added there must be added at the same
    // place here. The closing 0 is the frame.
    m = {id,
         at("uModel"),
         at("uViewProj"),
         at("uNormalMat"),
         at("uColor"),
         at("uEmission"),
         at("uSpecular"),
         at("uLightDir"),
         at("uLightColor"),
         at("uAmbient"),
         at("uEye"),
         at("uShadowMat"),
         at("uShadow"),
         0};
    return m;
  }
  // The occlusion map of the floor (see kCasterVs), made on first use.
  static constexpr int kShadowSize = 256;
  // The constructor links casterProgram; the other two wait for the first DrawOcclusion that finds
  // a receiver.
  GLuint shadowFbo = 0, shadowTexture = 0, casterProgram = 0;
  GLint casterModel = -1, casterViewProj = -1, casterPlaneY = -1, casterFade = -1;
  // Result of the single completeness check. While it is false scenes are drawn without shadows,
  // and creation is not tried again.
  bool shadowUsable = false;
  // World space to map coordinates, with clip -1..1 halved and shifted to 0..1. DrawOcclusion
  // writes it and the receiving programs get it in DrawScene.
  glm::mat4 shadowMat{1.0f};
  GLuint burstProgram = 0, uiProgram = 0;
  GLint burstViewProj = -1;
  GLint uiScreen = -1, uiTex = -1;

  std::vector<GpuMesh> meshes;  // MeshId - 1
  // Ids of destroyed meshes, the latest reused first, so the table does not grow while meshes come
  // and go.
  std::vector<MeshId> freeMeshes;
  DynamicBuffer tubes, bursts, ui;
  TubeMesh tubeMesh;
  // Runs parallel to the scene's tubes: entry i is the index range of tube i.
  std::vector<TubeRange> tubeRanges;
  std::vector<BurstVertex> burstVertices;
  std::vector<std::uint32_t> burstIndices;
  std::vector<GlyphPageTexture> glyphPages;
  // The atlas that glyphPages mirrors, kept for comparing addresses.
  const GlyphAtlas* pagesOf = nullptr;
  std::vector<MeshVertex> scratch;
  // Points into the SceneFrame being drawn and is refilled for each scene, so the pointers mean
  // nothing afterwards.
  std::vector<const MeshDraw*> blended;

  // Brings the textures level with the atlas so that entry i shows page i, which is how a batch
  // finds its page. New pages go up whole, changed ones as their band of dirty rows, and a page
  // whose version matches costs nothing. DrawUi has to run this before it looks up textures.
  void UploadGlyphPages(GlyphAtlas& atlas, FrameStats& stats) {
    if (pagesOf != &atlas) {
      // A different atlas: its pages are new to us.
      for (auto& p : glyphPages)
        glDeleteTextures(1, &p.texture);
      glyphPages.clear();
      pagesOf = &atlas;
    }
    // Pages hold one byte per pixel. Under GL's default alignment of 4, rows would be read with
    // padding when the page size is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int size = atlas.PageSize();
    for (int i = 0; i < atlas.PageCount(); ++i) {
      const AtlasPage& page = atlas.Page(i);
      if (i >= static_cast<int>(glyphPages.size())) {
        GlyphPageTexture t;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     page.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = page.version;
        glyphPages.push_back(t);
        atlas.MarkClean(i);
        ++stats.glyphUploads;
        continue;
      }
      GlyphPageTexture& t = glyphPages[i];
      if (t.version == page.version) continue;
      const int top = page.dirtyTop, bottom = page.dirtyBottom;
      glBindTexture(GL_TEXTURE_2D, t.texture);
      if (bottom > top) {
        // Whole rows are sent, bottom excluded: rows 10 to 14 of a page 512 wide are four rows
        // starting at byte 5120.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, size, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                        page.pixels.data() + static_cast<std::ptrdiff_t>(top) * size);
      }
      t.version = page.version;
      atlas.MarkClean(i);
      ++stats.glyphUploads;
    }
  }
};

// Builds the GL objects at once, so a context must be current by now. The layouts of the three
// dynamic vertex arrays are recorded here for good, and drawing just binds them.
Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  Impl& r = *impl_;
  // The plain variants now: a shader that does not build fails here, not in a frame.
  (void)r.Program(false, Pattern::None, false);
  (void)r.Program(true, Pattern::None, false);
  r.casterProgram = Link(kCasterVs, kCasterFs);
  r.casterModel = glGetUniformLocation(r.casterProgram, "uModel");
  r.casterViewProj = glGetUniformLocation(r.casterProgram, "uLightViewProj");
  r.casterPlaneY = glGetUniformLocation(r.casterProgram, "uPlaneY");
  r.casterFade = glGetUniformLocation(r.casterProgram, "uFade");
  r.burstProgram = Link(kBurstVs, kBurstFs);
  r.uiProgram = Link(kUiVs, kUiFs);
  r.burstViewProj = glGetUniformLocation(r.burstProgram, "uViewProj");
  r.uiScreen = glGetUniformLocation(r.uiProgram, "uScreen");
  r.uiTex = glGetUniformLocation(r.uiProgram, "uTex");

  // The vertex array is bound first so that it takes in the element buffer and the attribute
  // pointers. Locations and component counts must agree with the shader that reads each array.
  for (Impl::DynamicBuffer* b : {&r.tubes, &r.bursts, &r.ui}) {
    glGenVertexArrays(1, &b->vao);
    glGenBuffers(1, &b->vbo);
    glGenBuffers(1, &b->ibo);
    glBindVertexArray(b->vao);
    glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ibo);
    if (b == &r.tubes) {
      MeshAttributes();
    } else if (b == &r.bursts) {
      const auto stride = static_cast<GLsizei>(sizeof(BurstVertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(BurstVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(BurstVertex, cx)));
      glEnableVertexAttribArray(2);
      // Normalised bytes arrive as 0..1 in memory order, so red has to be the first byte of the
      // packed colour.
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(BurstVertex, color)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(BurstVertex, kind)));
    } else {
      const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
      auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, color)));
      glEnableVertexAttribArray(3);
      // Reads four floats in a row from halfW on, so these members of UiVertex must stay adjacent
      // and in the order kUiFs expects.
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, halfW)));
      glEnableVertexAttribArray(4);
      glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            at(offsetof(UiVertex, stroke)));
      glEnableVertexAttribArray(5);
      // Not normalised, unlike the colours: the shader needs the mode number itself, 4 and not 4 /
      // 255.
      glVertexAttribPointer(5, 2, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(offsetof(UiVertex, mode)));
    }
  }
  glBindVertexArray(0);
}

// Needs the GL context still current. GL ignores the name 0, so freed mesh slots need no test.
// Textures from CreateTexture are not tracked here and remain the caller's to destroy.
Renderer::~Renderer() {
  Impl& r = *impl_;
  for (auto& m : r.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (Impl::DynamicBuffer* b : {&r.tubes, &r.bursts, &r.ui}) {
    glDeleteVertexArrays(1, &b->vao);
    glDeleteBuffers(1, &b->vbo);
    glDeleteBuffers(1, &b->ibo);
  }
  for (auto& p : r.glyphPages)
    glDeleteTextures(1, &p.texture);
  for (const Impl::MeshProgram& p : r.programs)
    if (p.id != 0) glDeleteProgram(p.id);
  glDeleteProgram(r.burstProgram);
  glDeleteProgram(r.uiProgram);
  glDeleteProgram(r.casterProgram);
  if (r.shadowFbo != 0) glDeleteFramebuffers(1, &r.shadowFbo);
  if (r.shadowTexture != 0) glDeleteTextures(1, &r.shadowTexture);
}

namespace {

// Calls a mesh curved as soon as one triangle's corners disagree about the normal, which selects
// per-pixel lighting. With unit normals 0.9999 allows about 0.8 degrees. A box stays flat, since
// its faces share no vertices. Triangles with an index out of range and an incomplete last one are
// passed over.
bool IsCurved(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
        indices[i + 2] >= vertices.size()) {
      continue;
    }
    const glm::vec3& a = vertices[indices[i]].normal;
    if (glm::dot(a, vertices[indices[i + 1]].normal) < 0.9999f ||
        glm::dot(a, vertices[indices[i + 2]].normal) < 0.9999f) {
      return true;
    }
  }
  return false;
}

// An empty mesh gets a single point at the origin, so the bounds are defined for DrawOcclusion
// either way.
void Bounds(std::span<const MeshVertex> vertices, glm::vec3& lo, glm::vec3& hi) {
  lo = hi = vertices.empty() ? glm::vec3(0.0f) : vertices[0].position;
  for (const MeshVertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
}

// The positions set the vertex count. Where normals run short +y is used, where surface runs short
// zeros, and surplus entries are ignored. out is overwritten.
void Interleave(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals,
                std::span<const glm::vec3> surface, std::vector<MeshVertex>& out) {
  out.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    out[i] = {positions[i], i < normals.size() ? normals[i] : glm::vec3{0.0f, 1.0f, 0.0f},
              i < surface.size() ? surface[i] : glm::vec3{0.0f}};
  }
}

}  // namespace

// The id is the slot plus one, which leaves 0 to mean no mesh. A mesh with a bad index still gets
// an id, but the draw loops pass over it. Freed ids are taken before the table grows, so an id
// kept after DestroyMesh can later name a different mesh.
MeshId Renderer::CreateMesh(const MeshData& data) {
  Impl& r = *impl_;
  Impl::GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  // Bound before the buffers so that the element buffer and attributes are recorded in this array,
  // and unbound afterwards so later buffer calls cannot change it.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  MeshAttributes();
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  // An index past the vertices would read outside the buffer; such a mesh is not drawn.
  m.valid = std::all_of(data.indices.begin(), data.indices.end(),
                        [&](std::uint32_t k) { return k < data.vertices.size(); });
  m.curved = m.valid && IsCurved(data.vertices, data.indices);
  Bounds(data.vertices, m.lo, m.hi);
  m.vertexBytes = static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex));
  m.indexBytes = static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t));
  m.vertexCount = data.vertices.size();
  if (!r.freeMeshes.empty()) {
    const MeshId id = r.freeMeshes.back();
    r.freeMeshes.pop_back();
    r.meshes[id - 1] = m;
    return id;
  }
  r.meshes.push_back(m);
  return static_cast<MeshId>(r.meshes.size());
}

// Gathers the separate arrays into a MeshData, with Interleave's defaults for missing normals and
// surface values.
MeshId Renderer::CreateMesh(std::span<const glm::vec3> positions,
                            std::span<const glm::vec3> normals,
                            std::span<const std::uint32_t> indices,
                            std::span<const glm::vec3> surface) {
  MeshData data;
  Interleave(positions, normals, surface, data.vertices);
  data.indices.assign(indices.begin(), indices.end());
  return CreateMesh(data);
}

// Replaces the whole content of a mesh under the same id; ids that are 0, unknown or freed are
// ignored. The validity, curvature and bounds are worked out again, because an update may turn a
// flat mesh into a curved one or move it.
void Renderer::UpdateMesh(MeshId id, std::span<const glm::vec3> positions,
                          std::span<const glm::vec3> normals,
                          std::span<const std::uint32_t> indices,
                          std::span<const glm::vec3> surface) {
  Impl& r = *impl_;
  if (id == 0 || id > r.meshes.size() || r.meshes[id - 1].vao == 0) return;
  Impl::GpuMesh& m = r.meshes[id - 1];
  Interleave(positions, normals, surface, r.scratch);
  const auto vbytes = static_cast<GLsizeiptr>(r.scratch.size() * sizeof(MeshVertex));
  const auto ibytes = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  // New storage loses the old content, which does no harm as the new data is written right after.
  // At least doubling spares a slowly growing mesh repeated allocation: 1000 bytes and a need of
  // 1100 give 2000.
  if (vbytes > m.vertexBytes) {
    m.vertexBytes = std::max(vbytes, m.vertexBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, m.vertexBytes, nullptr, GL_DYNAMIC_DRAW);
  }
  if (vbytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, r.scratch.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  if (ibytes > m.indexBytes) {
    m.indexBytes = std::max(ibytes, m.indexBytes * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m.indexBytes, nullptr, GL_DYNAMIC_DRAW);
  }
  if (ibytes > 0) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, indices.data());
  glBindVertexArray(0);
  // An index past the new vertices would read stale data; such a mesh is not drawn.
  m.vertexCount = r.scratch.size();
  m.indexCount = static_cast<GLsizei>(indices.size());
  m.valid = std::all_of(indices.begin(), indices.end(),
                        [&](std::uint32_t k) { return k < m.vertexCount; });
  m.curved = m.valid && IsCurved(r.scratch, indices);
  Bounds(r.scratch, m.lo, m.hi);
}

// Freed slots stay in the table, so they are subtracted: 10 slots with 3 free are 7 meshes.
int Renderer::MeshCount() const {
  return static_cast<int>(impl_->meshes.size() - impl_->freeMeshes.size());
}

// The test for vao 0 makes a repeated call harmless while the slot is free. Without it the id
// would enter the free list twice, and two new meshes would end up in one slot.
void Renderer::DestroyMesh(MeshId id) {
  Impl& r = *impl_;
  if (id == 0 || id > r.meshes.size() || r.meshes[id - 1].vao == 0) return;
  Impl::GpuMesh& m = r.meshes[id - 1];
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  // Sets vao back to 0, the mark of a free slot. The slot is not erased, as that would shift the
  // ids behind it.
  m = {};
  r.freeMeshes.push_back(id);
}

// The id is the GL texture name itself, or 0 for an empty picture. Rows go up in memory order, so
// v = 0 is the first row of the picture. The caller must hand the id to DestroyTexture.
TextureId Renderer::CreateTexture(const Image& image) {
  if (image.Empty()) return 0;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  // No mipmaps are uploaded, and GL's default minifying filter expects them; without this line the
  // texture would be incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void Renderer::DestroyTexture(TextureId texture) {
  if (texture != 0) glDeleteTextures(1, &texture);
}

// DrawUi, ReadPixels and DrawOcclusion's return to the viewport rely on the size stored here.
// Draws counted by an earlier PrepareScene are dropped with the old counters.
void Renderer::BeginFrame(int width, int height, Color clear) {
  width_ = width;
  height_ = height;
  stats_ = {};
  glViewport(0, 0, width, height);
  // glClear obeys the scissor box and the depth mask, so a leftover of either would keep part of
  // the last frame.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Renders the casters into the map as seen along lightDir, which must be of unit length, then
// leaves the map on texture unit 1 and shadowMat set. Returns false when nothing receives shadows
// or the framebuffer is unusable, and the scene is then drawn without them.
bool Renderer::DrawOcclusion(const SceneFrame& scene, glm::vec3 lightDir) {
  Impl& r = *impl_;
  // The floor: the receivers' bounds in the world, its plane their top.
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const MeshDraw& d : scene.meshes) {
    if (!d.receivesShadows || d.mesh == 0 || d.mesh > r.meshes.size()) continue;
    const Impl::GpuMesh& m = r.meshes[d.mesh - 1];
    // The bits of k choose the low or high side per axis: k = 5 takes hi.x, lo.y and hi.z. All
    // eight corners are needed, as a rotation can put the extreme at any of them.
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 c{k & 1 ? m.hi.x : m.lo.x, k & 2 ? m.hi.y : m.lo.y, k & 4 ? m.hi.z : m.lo.z};
      const glm::vec3 w{d.model * glm::vec4(c, 1.0f)};
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  // Still the inverted starting values, so no receiver added a corner.
  if (lo.x > hi.x) return false;
  GLint previous = 0;
  // The frame may be going to a framebuffer other than 0, so the current one is asked for and
  // restored.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  if (r.shadowFbo == 0) {
    glGenTextures(1, &r.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Impl::kShadowSize, Impl::kShadowSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &r.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.shadowTexture, 0);
    r.shadowUsable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }
  if (!r.shadowUsable) return false;
  // Seen along the light, from above the floor's middle, framing its top face.
  const float planeY = hi.y;
  const glm::vec3 centre{(lo.x + hi.x) * 0.5f, planeY, (lo.z + hi.z) * 0.5f};
  // lookAt needs an up vector that is not parallel to the view, so a light running mostly along z
  // switches to x.
  const glm::vec3 up = std::abs(lightDir.z) < 0.9f ? glm::vec3(0, 0, -1) : glm::vec3(1, 0, 0);
  // The eye stands 20 units back along the light. With the range 0.1 to 60 below, the map takes in
  // casters up to 19.9 units before the centre and 40 beyond it.
  const glm::mat4 view = glm::lookAt(centre - lightDir * 20.0f, centre, up);
  glm::vec2 vlo(1e30f), vhi(-1e30f);
  // Fitting the view to the top face's four corners spends the map's few texels on the floor;
  // parts of casters outside it are clipped.
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 c{k & 1 ? hi.x : lo.x, planeY, k & 2 ? hi.z : lo.z};
    const glm::vec2 v{view * glm::vec4(c, 1.0f)};
    vlo = glm::min(vlo, v);
    vhi = glm::max(vhi, v);
  }
  const glm::mat4 lightViewProj = glm::ortho(vlo.x, vhi.x, vlo.y, vhi.y, 0.1f, 60.0f) * view;
  // Clip space to texture space for the floor's lookups.
  r.shadowMat = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * lightViewProj;

  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glViewport(0, 0, Impl::kShadowSize, Impl::kShadowSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  // GL_MAX ignores the blend factors, so none are set. Where casters worth 0.3 and 0.7 overlap the
  // texel keeps 0.7, in whatever order they are drawn.
  glBlendEquation(GL_MAX);
  glUseProgram(r.casterProgram);
  glUniformMatrix4fv(r.casterViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  glUniform1f(r.casterPlaneY, planeY);
  // The height in world units at which a caster stops darkening the floor. At 0.3 above it the
  // shader gives (1 - 0.25) squared, about 0.56.
  glUniform1f(r.casterFade, 1.2f);
  for (const MeshDraw& d : scene.meshes) {
    // Receivers are left out, or the floor would darken itself, and so are meshes with alpha below
    // 0.5. The loop goes over the scene's meshes, so its tubes cast nothing.
    if (d.receivesShadows || d.color.a < 0.5f || d.mesh == 0 || d.mesh > r.meshes.size()) continue;
    const Impl::GpuMesh& m = r.meshes[d.mesh - 1];
    if (m.vao == 0 || m.indexCount == 0 || !m.valid) continue;
    glUniformMatrix4fv(r.casterModel, 1, GL_FALSE, glm::value_ptr(d.model));
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
  }
  // The blend equation is global and the other passes do not set it, so GL_MAX left on would spoil
  // their blending.
  glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glViewport(0, 0, width_, height_);
  // The map stays on unit 1. Unit 0 is made active again because the uploads bind their textures
  // to the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
  glActiveTexture(GL_TEXTURE0);
  return true;
}

// Remembers the scene by address, so the same SceneFrame object has to be passed to DrawScene,
// unchanged in between. A different object gets a map of its own; one that was altered is drawn
// with the earlier map. The light's direction must not be zero, as it is normalised.
void Renderer::PrepareScene(const SceneFrame& scene) {
  preparedShadows_ = DrawOcclusion(scene, glm::normalize(scene.light.direction));
  prepared_ = &scene;
}

// The order of passes matters: opaque meshes and tubes fill the depth buffer, then see-through
// meshes, bursts and particles are tested against it without writing to it. Within a pass, use
// must run before material, which writes to the program that use selected.
void Renderer::DrawScene(const SceneFrame& scene) {
  Impl& r = *impl_;
  const glm::mat4 viewProj = scene.camera.projection * scene.camera.view;
  const glm::vec3 lightDir = glm::normalize(scene.light.direction);
  // Drawn before the frame's clear where the caller prepared it (no switch of target in
  // the middle of a frame, which a tiled or software rasteriser pays for).
  const bool shadows = prepared_ == &scene ? preparedShadows_ : DrawOcclusion(scene, lightDir);
  // A preparation serves one draw. Without the reset, a later scene at the same address would take
  // the old map.
  prepared_ = nullptr;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Meshes from different sources wind their triangles differently; drawing both faces keeps
  // every one visible (the cost is small: hidden faces fail the depth test early).
  glDisable(GL_CULL_FACE);

  const Color lc = scene.light.color * scene.light.intensity;
  ++r.frames;
  const Impl::MeshProgram* current = nullptr;
  // Switches programs when the variant changes, and sends camera and light once per variant and
  // frame. The receiving variant is asked for when there is a map, so no shader samples unit 1
  // without one. current starts empty, so the first draw replaces the program the shadow pass
  // left.
  auto use = [&](bool perPixel, Pattern pattern, bool receives) {
    Impl::MeshProgram& p = r.Program(perPixel, pattern, receives && shadows);
    if (current != &p) glUseProgram(p.id);
    current = &p;
    if (p.frame == r.frames) return;
    // First use this frame: the camera and the light.
    p.frame = r.frames;
    // The number is the texture unit to which DrawOcclusion bound the map, not a texture name.
    glUniform1i(p.shadow, 1);
    glUniformMatrix4fv(p.shadowMat, 1, GL_FALSE, glm::value_ptr(r.shadowMat));
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(p.lightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(p.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(p.ambient, scene.light.ambient.r, scene.light.ambient.g, scene.light.ambient.b);
    glUniform3f(p.eye, scene.camera.position.x, scene.camera.position.y, scene.camera.position.z);
  };
  auto material = [&](const glm::mat4& model, const Color& color, const Color& emission,
                      float specular) {
    const Impl::MeshProgram& p = *current;
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals at right angles to a surface under uneven scale:
    // doubling x halves the normal's x. The model's 3 by 3 part must be invertible.
    const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4f(p.color, color.r, color.g, color.b, color.a);
    glUniform3f(p.emission, emission.r, emission.g, emission.b);
    glUniform1f(p.specular, specular);
  };

  // Quietly passes over ids that are 0 or past the table, freed slots, and meshes with no indices
  // or bad ones. Both the opaque and the blended pass use it; the blend and depth state around the
  // call makes the difference.
  auto drawMesh = [&](const MeshDraw& draw) {
    if (draw.mesh == 0 || draw.mesh > r.meshes.size()) return;
    const Impl::GpuMesh& m = r.meshes[draw.mesh - 1];
    if (m.vao == 0 || m.indexCount == 0 || !m.valid) return;
    use(m.curved, draw.pattern, draw.receivesShadows);
    material(draw.model, draw.color, draw.emission, draw.specular);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += m.indexCount / 3;
  };
  // Opaque meshes first; see-through ones after the ropes, farthest first.
  r.blended.clear();
  for (const MeshDraw& draw : scene.meshes) {
    // The limit lies a little below 1, so an alpha that lost a trace to rounding still counts as
    // opaque.
    if (draw.color.a < 0.999f) {
      r.blended.push_back(&draw);
    } else {
      drawMesh(draw);
    }
  }

  // The tubes are built into one mesh and uploaded together, then drawn one by one from their
  // index ranges, since colour and pattern differ per tube.
  if (!scene.tubes.empty()) {
    r.tubeMesh.Clear();
    r.tubeRanges.clear();
    for (const TubeDraw& tube : scene.tubes) {
      // Cuts the range to the points there are: 20 points from 90 on, out of 100, become 90 to
      // 100, and a start past the end becomes an empty span. The count is widened to size_t so
      // that the sum does not wrap at 32 bits.
      const size_t end =
          std::min<size_t>(tube.firstPoint + size_t{tube.pointCount}, scene.tubePoints.size());
      const size_t begin = std::min<size_t>(tube.firstPoint, end);
      r.tubeRanges.push_back(r.tubeMesh.Add(std::span(scene.tubePoints).subspan(begin, end - begin),
                                            tube.radius, tube.options));
    }
    glBindVertexArray(r.tubes.vao);
    Stream(GL_ARRAY_BUFFER, r.tubes.vbo, r.tubeMesh.Vertices(), r.tubes.vboCapacity);
    Stream(GL_ELEMENT_ARRAY_BUFFER, r.tubes.ibo, r.tubeMesh.Indices(), r.tubes.iboCapacity);
    for (size_t i = 0; i < scene.tubes.size(); ++i) {
      const TubeRange& range = r.tubeRanges[i];
      if (range.indexCount == 0) continue;
      const TubeDraw& tube = scene.tubes[i];
      // Tubes are lit per pixel and receive no shadow. The identity model below means that their
      // points are taken as world coordinates.
      use(true, tube.pattern, false);
      material(glm::mat4(1.0f), tube.color, Color::Hex(0x000000), 0.35f);
      // With an element buffer bound, the pointer argument is a byte offset at four bytes an
      // index, so index 30 starts at byte 120.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(size_t{range.firstIndex} * 4));
      ++stats_.drawCalls;
      stats_.triangles += static_cast<int>(range.indexCount / 3);
    }
  }

  if (!r.blended.empty()) {
    const glm::vec3 eye = scene.camera.position;
    // Squared distance from the eye to the model's origin; the square sorts the same as the
    // distance and saves the root. Large meshes are ordered by their origin, not by their nearest
    // face.
    auto depth = [&](const MeshDraw* d) {
      const glm::vec3 p{d->model[3]};
      return glm::dot(p - eye, p - eye);
    };
    // Stable, so meshes at equal distance keep the scene's order from frame to frame.
    std::stable_sort(r.blended.begin(), r.blended.end(),
                     [&](const MeshDraw* a, const MeshDraw* b) { return depth(a) > depth(b); });
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 drawn over an opaque pixel gives
    // 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A see-through mesh that wrote depth would hide the particles behind it, which are drawn
    // later.
    glDepthMask(GL_FALSE);
    for (const MeshDraw* draw : r.blended)
      drawMesh(*draw);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  if (!scene.bursts.empty() || !scene.particles.empty()) {
    r.burstVertices.clear();
    r.burstIndices.clear();
    const glm::mat4& v = scene.camera.view;
    // The rows of the view's rotation are the camera's axes in world space. glm indexes by column
    // first, so row 0 is v[0][0], v[1][0], v[2][0]. Quads spanned by right and up face the camera.
    const glm::vec3 right{v[0][0], v[1][0], v[2][0]};
    const glm::vec3 up{v[0][1], v[1][1], v[2][1]};
    // Past the sprite kinds: the legacy burst's blob.
    constexpr auto kBurstBlob = static_cast<SpriteKind>(3);
    // The axes are half extents, because the corners sit at -1 and 1: an axis of length 0.5 gives
    // a quad 1 unit across.
    auto quad = [&](glm::vec3 centre, glm::vec3 axisX, glm::vec3 axisY, std::uint32_t color,
                    SpriteKind kind) {
      const auto base = static_cast<std::uint32_t>(r.burstVertices.size());
      const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        r.burstVertices.push_back({centre + axisX * cx[k] + axisY * cy[k], cx[k], cy[k], color,
                                   static_cast<float>(kind)});
      }
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
        r.burstIndices.push_back(base + k);
    };
    for (const BurstDraw& b : scene.bursts) {
      // What passes has an age from 0 to below a positive lifetime, so the division cannot meet a
      // zero.
      if (b.age < 0.0f || b.age >= b.lifetime || b.lifetime <= 0.0f) continue;
      const float life = b.age / b.lifetime;
      // Size shrinks evenly to 30 percent while alpha falls with the square of life, so it holds
      // on longer: at half life the factors are 0.65 and 0.75.
      const float size = b.size * (1.0f - life * 0.7f);
      const std::uint32_t color = b.color.WithAlpha(b.color.a * (1.0f - life * life)).Packed();
      for (int i = 0; i < b.count; ++i) {
        // Three keys per blob, for height, angle and speed, with none shared by its neighbour. The
        // same seed gives the same paths in each frame, so no state is kept.
        const std::uint32_t s = b.seed * 0x9E3779B9u + static_cast<std::uint32_t>(i) * 3u;
        // An even height from -1 to 1 with an even angle spreads directions evenly over the
        // sphere. rxy is the circle's radius at that height: 0.8 at z = 0.6.
        const float z = Hash01(s) * 2.0f - 1.0f;
        const float a = Hash01(s + 1) * 2.0f * std::numbers::pi_v<float>;
        const float speed = b.speed * (0.5f + 0.5f * Hash01(s + 2));
        const float rxy = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 dir{rxy * std::cos(a), z, rxy * std::sin(a)};
        // Gravity is added along +y and must be negative to pull down. At age 0.5, speed 4 and
        // gravity -10 give 2 units outward and 1.25 down.
        const glm::vec3 p = b.origin + dir * speed * b.age +
                            glm::vec3{0.0f, 0.5f * b.gravity * b.age * b.age, 0.0f};
        quad(p, right * size, up * size, color, kBurstBlob);
      }
    }
    auto addParticle = [&](const ParticleDraw& p) {
      const std::uint32_t color = p.color.Packed();
      if (p.sprite == SpriteKind::Spark) {
        // The velocity as seen on screen. A spark flying almost straight at the camera has next to
        // none, which gives no direction to stretch along, so it drops through to the plain quad
        // at the end.
        const glm::vec2 flat{glm::dot(p.velocity, right), glm::dot(p.velocity, up)};
        const float speed = glm::length(flat);
        if (speed > 1e-4f) {
          const glm::vec2 d = flat / speed;
          const glm::vec3 along = right * d.x + up * d.y;
          const glm::vec3 across = right * -d.y + up * d.x;
          // Half the length grows with speed: size 0.1 at speed 10 gives 0.1 * (1 + 3.5) = 0.45,
          // while the width stays at 0.1.
          quad(p.position, along * (p.size * (1.0f + speed * 0.35f)), across * p.size, color,
               SpriteKind::Spark);
          return;
        }
      }
      if (p.sprite == SpriteKind::Confetti) {
        const float a = glm::radians(p.rotation);
        // Turning over as it falls: the paper narrows and widens.
        const float w = p.size * (0.2f + 0.8f * std::abs(std::cos(a * 1.7f)));
        const glm::vec3 ax = (right * std::cos(a) + up * std::sin(a)) * w;
        const glm::vec3 ay = (right * -std::sin(a) + up * std::cos(a)) * (p.size * 0.6f);
        quad(p.position, ax, ay, color, SpriteKind::Confetti);
        return;
      }
      quad(p.position, right * p.size, up * p.size, color, p.sprite);
    };
    // Alpha-blended particles first, then the additive ones over them.
    for (const ParticleDraw& p : scene.particles)
      if (!p.additive) addParticle(p);
    // Marks where the additive part starts, so one upload serves both draws. Four blended and two
    // additive quads put it at 24 of 36 indices.
    const size_t alphaIndices = r.burstIndices.size();
    for (const ParticleDraw& p : scene.particles)
      if (p.additive) addParticle(p);
    if (!r.burstIndices.empty()) {
      glUseProgram(r.burstProgram);
      glUniformMatrix4fv(r.burstViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
      glEnable(GL_BLEND);
      // The particles are not sorted here; with depth writes on, a near one would cut holes into
      // those drawn after it.
      glDepthMask(GL_FALSE);
      glBindVertexArray(r.bursts.vao);
      Stream(GL_ARRAY_BUFFER, r.bursts.vbo, std::span<const BurstVertex>(r.burstVertices),
             r.bursts.vboCapacity);
      Stream(GL_ELEMENT_ARRAY_BUFFER, r.bursts.ibo, std::span<const std::uint32_t>(r.burstIndices),
             r.bursts.iboCapacity);
      auto draw = [&](size_t first, size_t count) {
        if (count == 0) return;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * 4));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(count / 3);
      };
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      draw(0, alphaIndices);
      // Adds the colour scaled by its alpha and leaves the target's alpha as it is, so a glow
      // brightens a pixel without changing its coverage.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      draw(alphaIndices, r.burstIndices.size() - alphaIndices);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_TRUE);
    }
  }
  glBindVertexArray(0);
}

// Draws the batches in list order without a depth test, so a later one covers an earlier one. The
// vertices and indices go up once, and the batches are ranges in them.
void Renderer::DrawUi(const UiDrawList& list) {
  Impl& r = *impl_;
  if (list.Batches().empty()) return;
  r.UploadGlyphPages(list.Atlas(), stats_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(r.uiProgram);
  glUniform1i(r.uiTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(r.ui.vao);
  Stream(GL_ARRAY_BUFFER, r.ui.vbo, list.Vertices(), r.ui.vboCapacity);
  Stream(GL_ELEMENT_ARRAY_BUFFER, r.ui.ibo, list.Indices(), r.ui.iboCapacity);
  // The draw list's pixels may differ from the viewport (a UI laid out for another size).
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(list.Width(), 1));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(list.Height(), 1));
  // The shader scales vertices from list pixels, but the scissor box counts viewport pixels, which
  // is why sx and sy are applied to the clips. The lower limit of 1 keeps a list without a size
  // from dividing by zero.
  glUniform2f(r.uiScreen, static_cast<float>(std::max(list.Width(), 1)),
              static_cast<float>(std::max(list.Height(), 1)));
  for (const UiBatch& batch : list.Batches()) {
    if (batch.indexCount == 0) continue;
    if (batch.clipped) {
      if (batch.clip.w <= 0.0f || batch.clip.h <= 0.0f) continue;
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so that a partly covered pixel is kept: x = 10 and w = 5 at a scale of 1.5
      // span 15 to 22.5, which becomes 15 to 23.
      const auto x0 = static_cast<GLint>(std::floor(batch.clip.x * sx));
      const auto x1 = static_cast<GLint>(std::ceil((batch.clip.x + batch.clip.w) * sx));
      const auto y0 = static_cast<GLint>(std::floor(batch.clip.y * sy));
      const auto y1 = static_cast<GLint>(std::ceil((batch.clip.y + batch.clip.h) * sy));
      // GL measures the box from the bottom, so the clip's lower edge becomes its origin: at a
      // height of 600, a clip from 100 to 150 starts at 450.
      glScissor(x0, height_ - y1, x1 - x0, y1 - y0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Stays 0 when the batch names neither kind or its page has no texture; the shape modes of
    // kUiFs do not sample it.
    GLuint texture = 0;
    if (batch.texture.kind == UiTexture::kGlyphPage && batch.texture.index < r.glyphPages.size()) {
      texture = r.glyphPages[batch.texture.index].texture;
    } else if (batch.texture.kind == UiTexture::kPicture) {
      // The index is used directly as a GL texture name, the form in which CreateTexture returns
      // its ids.
      texture = batch.texture.index;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t{batch.firstIndex} * 4));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(batch.indexCount / 3);
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Blocks until GL has carried out the commands issued so far, not merely accepted them.
void Renderer::Finish() const {
  glFinish();
}

// Reading an error clears it, so a second call reports just what came since. An empty string means
// there was none. The limit of 16 ends the loop even if glGetError goes on reporting.
std::string Renderer::TakeGlErrors() const {
  std::string errors;
  for (int i = 0; i < 16; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    const char* name = "GL error";
    switch (e) {
      case GL_INVALID_ENUM:
        name = "GL_INVALID_ENUM";
        break;
      case GL_INVALID_VALUE:
        name = "GL_INVALID_VALUE";
        break;
      case GL_INVALID_OPERATION:
        name = "GL_INVALID_OPERATION";
        break;
      case GL_OUT_OF_MEMORY:
        name = "GL_OUT_OF_MEMORY";
        break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        name = "GL_INVALID_FRAMEBUFFER_OPERATION";
        break;
      default:
        break;
    }
    if (!errors.empty()) errors += " ";
    errors += name;
  }
  return errors;
}

// Reads the framebuffer bound for reading at the size given to BeginFrame, and waits for the
// drawing to finish. A size of zero yields an empty picture without a GL call.
Image Renderer::ReadPixels() const {
  Image image(width_, height_);
  if (image.Empty()) return image;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> raw(image.rgba.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL's rows run bottom up.
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    // Row y is taken from height - 1 - y: with 600 rows, the picture's row 0 is raw row 599.
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(row * (height_ - 1 - y)), row,
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
  }
  // A screenshot is opaque whatever the back buffer's alpha holds.
  for (size_t i = 3; i < image.rgba.size(); i += 4)
    image.rgba[i] = 255;
  return image;
}

}  // namespace render
