// Device: a thin layer over OpenGL ES 3.0 (or desktop GL 3.3 core running the same
// shaders). A handful of resource kinds (buffers, images, shaders, pipelines,
// passes) are made once from description structs and named by small handles; a
// frame is "begin pass, apply pipeline, apply bindings, set uniforms, draw, end
// pass". Nothing above this layer calls the graphics API, so the window and the
// off-screen path share everything drawn.
//
// One context must be current on the calling thread while a Device is used; a
// Device belongs to the context it was made in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::render::gpu {

// Handles: 0 is "none".
struct Buffer { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct Image { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct Shader { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct Pipeline { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct Pass { uint32_t id = 0; explicit operator bool() const { return id != 0; } };  // none: the context's own framebuffer

enum class BufferKind { Vertex, Index };
struct BufferDesc {
    BufferKind kind = BufferKind::Vertex;
    const void* data = nullptr;  // null with `size`: storage only, filled by UpdateBuffer
    size_t size = 0;
    bool dynamic = false;  // rewritten every frame
};

enum class PixelFormat { Rgba8, Depth24, Depth32F, Rgba32F };  // Rgba32F: read with texelFetch, never filtered
struct ImageDesc {
    int width = 1, height = 1;
    PixelFormat format = PixelFormat::Rgba8;
    const void* data = nullptr;  // rows top first; null leaves it undefined
    bool linear = true;          // filtered (else nearest)
    bool renderTarget = false;   // drawn into by a pass
    int samples = 1;             // > 1: a multisampled target (never sampled, only resolved)
    bool depthCompare = false;   // a depth image sampled as a shadow map (filtered comparisons)
};

// A vertex attribute read from bound vertex buffer `buffer` (0 or 1).
enum class AttrFormat { Float1, Float2, Float3, Float4, UByte4Norm };
struct VertexAttr {
    int location = 0;
    AttrFormat format = AttrFormat::Float3;
    int offset = 0;
    int buffer = 0;
};

// Shader sources are the bodies of GLSL ES 3.00 programs without a #version line;
// the device adds the one its context runs. Uniforms and samplers are named in
// slot order: SetUniform and ApplyBindings refer to them by index.
struct ShaderDesc {
    std::string name;  // for error messages
    std::string vertex, fragment;
    std::vector<std::string> uniforms;
    std::vector<std::string> samplers;
};

enum class Blend { None, Alpha, Additive };  // Additive: colour adds, weighted by alpha
enum class Cull { None, Back };
enum class Winding { CounterClockwise, Clockwise };  // of a front face as it lands on the screen
enum class Primitive { Triangles };
struct PipelineDesc {
    Shader shader;
    std::vector<VertexAttr> attrs;
    std::array<int, 2> strides{0, 0};    // per vertex buffer
    std::array<bool, 2> perInstance{false, false};  // buffer 1 advances once per instance
    bool depthTest = false;
    bool depthWrite = false;
    bool depthAlways = false;  // with depthTest: every fragment passes (and writes, with depthWrite)
    Blend blend = Blend::None;
    Cull cull = Cull::None;
    Winding front = Winding::CounterClockwise;
    bool indexed = false;  // 16-bit indices
    float depthBiasSlope = 0, depthBias = 0;  // polygon offset (shadow maps)
    bool colourWrite = true;
};

struct PassDesc {
    Image colour;  // none: depth only
    Image depth;
};

struct ClearAction {
    bool colour = true, depth = true;
    std::array<float, 4> rgba{0, 0, 0, 1};
};

struct Bindings {
    std::array<Buffer, 2> vertexBuffers{};
    std::array<int, 2> vertexOffsets{0, 0};  // bytes
    Buffer indexBuffer;
    std::array<Image, 4> images{};  // by sampler slot
};

// What one frame asked of the API, for the benchmark and the tests.
struct FrameCounts {
    int drawCalls = 0;
    int pipelineChanges = 0;
    int bindingChanges = 0;
    int uploads = 0;  // buffer and image writes after creation
};

class Device {
public:
    // `es`: the context runs OpenGL ES (else desktop GL 3.3 core).
    explicit Device(bool es);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool es() const { return es_; }
    // The largest multisample count of colour targets (1 when there is none).
    int maxSamples() const { return maxSamples_; }
    // "renderer name, version", as the context reports it.
    const std::string& description() const { return description_; }
    // The context rasterises on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
    bool software() const { return software_; }

    Buffer MakeBuffer(const BufferDesc& desc);
    void UpdateBuffer(Buffer b, const void* data, size_t size);  // grows the buffer when needed
    // Null when the context cannot make it (an Rgba32F image where float textures are missing).
    Image MakeImage(const ImageDesc& desc);
    // Texels in the image's own format: 4 bytes each (Rgba8), 4 floats each (Rgba32F).
    void UpdateImage(Image image, int x, int y, int w, int h, const void* texels);
    // Null handle with a one-line `error` (the driver's log included) when it fails.
    Shader MakeShader(const ShaderDesc& desc, std::string& error);
    Pipeline MakePipeline(const PipelineDesc& desc);
    Pass MakePass(const PassDesc& desc, std::string& error);

    void Destroy(Buffer b);
    void Destroy(Image i);
    void Destroy(Shader s);
    void Destroy(Pipeline p);
    void Destroy(Pass p);

    // A frame's work; the viewport covers x, y (from the bottom left), w, h.
    void BeginPass(Pass pass, int x, int y, int w, int h, const ClearAction& clear);
    void ApplyPipeline(Pipeline p);
    void ApplyBindings(const Bindings& b);
    void SetUniform(int slot, const float* values, int count);  // 1, 2, 3, 4 or 16 floats
    void SetUniformInt(int slot, int value);
    // An array of `count` 4 x 4 matrices (16 floats each), from element 0.
    void SetUniformMatrices(int slot, const float* values, int count);
    void Draw(int first, int count, int instances = 1);
    // Draws from here on touch only this rectangle of the pass (pixels from its
    // bottom left) until the pass ends or NoScissor.
    void Scissor(int x, int y, int w, int h);
    void NoScissor();
    void EndPass();

    // Copies (and resolves) `from`'s colour into `to`'s, scaling to fit when sizes differ.
    void Blit(Pass from, int fromW, int fromH, Pass to, int toW, int toH);
    // The colour of `pass` as RGBA rows, bottom row first.
    void ReadPixels(Pass pass, int w, int h, uint8_t* rgba);
    // Waits until everything asked of the GPU so far is done (for timing).
    void Finish();

    const FrameCounts& counts() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

private:
    struct BufferRes { unsigned name = 0; unsigned target = 0; size_t size = 0; bool dynamic = false; };
    struct ImageRes { unsigned name = 0; bool renderbuffer = false; ImageDesc desc; };
    struct ShaderRes { unsigned program = 0; std::vector<int> uniforms; std::vector<int> samplers; };
    struct PipelineRes { PipelineDesc desc; };
    struct PassRes { unsigned fbo = 0; };

    template <class T> static uint32_t Store(std::vector<T>& v, T res);
    unsigned Fbo(Pass p) const;

    bool es_;
    int maxSamples_ = 1;
    bool software_ = false;
    std::string description_;
    unsigned vao_ = 0;
    std::vector<BufferRes> buffers_;
    std::vector<ImageRes> images_;
    std::vector<ShaderRes> shaders_;
    std::vector<PipelineRes> pipelines_;
    std::vector<PassRes> passes_;
    uint32_t current_ = 0;  // pipeline applied
    Bindings bound_{};
    bool bindingsValid_ = false;
    FrameCounts counts_;
};

}  // namespace engine::render::gpu
