// The GPU layer on the off-screen context: a shader that does not compile or
// link is refused with the driver's log in one error line; buffers, a pipeline
// and a pass draw what they describe; a float image's texels reach the vertex
// shader exactly, each instance reading its own row.
#include "engine/render/gpu/device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gpu/context.h"

namespace {

using namespace engine::render::gpu;

class GpuDeviceTest : public ::testing::Test {
protected:
    // The context must be current before the device is made, since OpenGL calls act on the
    // thread's current context. A failed ASSERT here keeps the test body from running without a
    // device.
    void SetUp() override {
        std::string error;
        context = OffscreenContext(error);
        ASSERT_TRUE(context) << error;
        ASSERT_TRUE(context->MakeCurrent());
        device = std::make_unique<Device>(context->es());
    }

    std::shared_ptr<Context> context;
    // Declared after the context, so it is destroyed first, while the fixture still holds the
    // context it was made on.
    std::unique_ptr<Device> device;
};

// Neither this source nor the fragment one has a #version or precision line; the tests rely on
// MakeShader for whatever header the driver needs.
const char* const kVertex = R"(
layout(location = 0) in vec2 aPosition;
out vec3 vColour;
void main() {
    vColour = vec3(1.0, 0.0, 0.0);
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// `vColour` must have the same name and type as the output of the vertex shader it is linked with.
// Both vertex shaders here write it, so they can share this one.
const char* const kFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() { fragColour = vec4(vColour, 1.0); }
)";

struct BadShader {
    const char* name;
    const char* vertex;
    const char* fragment;
    // The words that must stand in the error just before the driver's own log.
    const char* says;
};

TEST_F(GpuDeviceTest, AShaderThatFailsReportsItsLogInOneLine) {
    const BadShader cases[] = {
        {"vertex syntax", "void main() { gl_Position = vec4(0.0) }", kFragment, "the vertex shader does not compile: "},
        {"fragment type", kVertex, "out vec4 c; void main() { c = 1; }", "the fragment shader does not compile: "},
        // The fragment shader reads a value the vertex shader never writes.
        {"link", kVertex, "in vec2 vMissing; out vec4 c; void main() { c = vec4(vMissing, 0.0, 1.0); }",
         "\" does not link: "},
    };
    for (const BadShader& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Shader s = device->MakeShader({c.name, c.vertex, c.fragment, {}, {}}, error);
        EXPECT_FALSE(s);
        // A driver's log may itself hold line breaks, so they must be gone from the message by
        // now.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A search from the end limited to position 0 finds a match only at the very start, so the
        // message has to begin with the shader's name.
        EXPECT_EQ(error.rfind(std::string("shader \"") + c.name, 0), 0u) << error;
        const size_t says = error.find(c.says);
        // An ASSERT, because the next check adds to this position and would mean nothing if the
        // words were not found. What follows them must be longer than 5 characters, so a bare
        // prefix without a log fails.
        ASSERT_NE(says, std::string::npos) << error;
        EXPECT_GT(error.size(), says + std::string(c.says).size() + 5) << "the driver's log follows: " << error;
    }
}

TEST_F(GpuDeviceTest, APipelineDrawsItsTrianglesIntoAPass) {
    std::string error;
    const Shader shader = device->MakeShader({"red", kVertex, kFragment, {}, {}}, error);
    ASSERT_TRUE(shader) << error;
    PipelineDesc p;
    p.shader = shader;
    p.attrs = {{0, AttrFormat::Float2, 0, 0}};
    // A vertex is two floats, 8 bytes. The second buffer slot is not used by this pipeline.
    p.strides = {8, 0};
    const Pipeline pipeline = device->MakePipeline(p);
    // A triangle over the left half of a 4 x 2 target.
    const float corners[] = {-1, -1, 0, -1, -1, 1, 0, -1, 0, 1, -1, 1};
    // Six corners make two triangles, which together cover x from -1 to 0 over the full height:
    // columns 0 and 1 of the 4.
    const Buffer vertices = device->MakeBuffer({BufferKind::Vertex, corners, sizeof corners});
    ImageDesc colour;
    colour.width = 4;
    colour.height = 2;
    colour.renderTarget = true;
    const Image target = device->MakeImage(colour);
    const Pass pass = device->MakePass({target, {}}, error);
    ASSERT_TRUE(pass) << error;
    // The counts are cleared right before the pass, so the one draw call and one pipeline change
    // expected below belong to it alone.
    device->ResetCounts();
    device->BeginPass(pass, 0, 0, 4, 2, {true, false, {0, 0, 1, 1}});
    device->ApplyPipeline(pipeline);
    Bindings b;
    b.vertexBuffers[0] = vertices;
    device->ApplyBindings(b);
    device->Draw(0, 6);
    device->EndPass();
    std::vector<uint8_t> rgba(4 * 2 * 4);
    device->ReadPixels(pass, 4, 2, rgba.data());
    // This walks the first row read back, at four bytes a pixel. Columns 0 and 1 must be red from
    // the triangles, 2 and 3 blue from the clear colour.
    for (int x = 0; x < 4; ++x) {
        const uint8_t* px = &rgba[static_cast<size_t>(x) * 4];
        EXPECT_EQ(px[0], x < 2 ? 255 : 0) << x;
        EXPECT_EQ(px[2], x < 2 ? 0 : 255) << x;
    }
    EXPECT_EQ(device->counts().drawCalls, 1);
    EXPECT_EQ(device->counts().pipelineChanges, 1);
    device->Destroy(pass);
    device->Destroy(target);
    device->Destroy(vertices);
    device->Destroy(shader);
}

// Each instance covers one pixel of a 2 x 1 target, green where the texel of
// its row holds exactly what was written there, red elsewhere.
const char* const kRowVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in float aRow;
uniform highp sampler2D uRows;
out vec3 vColour;
void main() {
    int row = int(aRow + 0.5);
    vec4 t = texelFetch(uRows, ivec2(1, row), 0);
    vec4 expected = row == 0 ? vec4(1000.25, -3.5, 0.125, 7.0) : vec4(-0.001953125, 65536.0, 1.0e-3, -2.0);
    vColour = t == expected ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    gl_Position = vec4(aPosition.x + float(row), aPosition.y, 0.0, 1.0);
}
)";

TEST_F(GpuDeviceTest, AFloatImageGivesEachInstanceItsRowExactly) {
    std::string error;
    const Shader shader = device->MakeShader({"rows", kRowVertex, kFragment, {}, {"uRows"}}, error);
    ASSERT_TRUE(shader) << error;
    ImageDesc d;
    d.width = 2;
    d.height = 2;
    d.format = PixelFormat::Rgba32F;
    // Plain OpenGL ES 3 cannot filter 32-bit float textures. With linear filtering the texture
    // would be incomplete, and the shader could not read its texels.
    d.linear = false;
    const Image rows = device->MakeImage(d);
    ASSERT_TRUE(rows) << "OpenGL ES 3 reads float texels";
    const float texels[] = {0, 0, 0, 0, 1000.25f, -3.5f, 0.125f, 7,  //
                            0, 0, 0, 0, -0.001953125f, 65536, 1.0e-3f, -2};
    // The shader reads column 1, so the first texel of each row is left at zero and would show up
    // as a mismatch. The values go below 0 and above 1, which storage clamped to that range could
    // not return.
    device->UpdateImage(rows, 0, 0, 2, 2, texels);
    PipelineDesc p;
    p.shader = shader;
    // Attribute 1, the row number, comes from buffer slot 1, which advances once per instance and
    // holds one float of 4 bytes. Slot 0 gives the corners per vertex.
    p.attrs = {{0, AttrFormat::Float2, 0, 0}, {1, AttrFormat::Float1, 0, 1}};
    p.strides = {8, 4};
    p.perInstance = {false, true};
    const Pipeline pipeline = device->MakePipeline(p);
    const float corners[] = {-1, -1, 0, -1, -1, 1, 0, -1, 0, 1, -1, 1};
    const float order[] = {1, 0};  // the second pixel reads row 1 first: instances take their own rows
    const Buffer vertices = device->MakeBuffer({BufferKind::Vertex, corners, sizeof corners});
    const Buffer instances = device->MakeBuffer({BufferKind::Vertex, order, sizeof order});
    ImageDesc colour;
    colour.width = 2;
    colour.height = 1;
    colour.renderTarget = true;
    const Image target = device->MakeImage(colour);
    const Pass pass = device->MakePass({target, {}}, error);
    ASSERT_TRUE(pass) << error;
    device->BeginPass(pass, 0, 0, 2, 1, {true, false, {0, 0, 1, 1}});
    device->ApplyPipeline(pipeline);
    Bindings b;
    b.vertexBuffers = {vertices, instances};
    // Image slot 0 belongs to the first name in the shader's image list, `uRows`.
    b.images[0] = rows;
    device->ApplyBindings(b);
    // Six vertices, two instances. The first instance gets row 1 and is shifted right by 1.0, half
    // the width of clip space, onto pixel 1; the second gets row 0 and stays on pixel 0.
    device->Draw(0, 6, 2);
    device->EndPass();
    std::vector<uint8_t> rgba(2 * 4);
    device->ReadPixels(pass, 2, 1, rgba.data());
    // Three outcomes can be told apart: green for a row that matched, red for one that did not,
    // and the blue clear colour for a pixel no instance reached.
    for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(rgba[static_cast<size_t>(x) * 4], 0) << x;
        EXPECT_EQ(rgba[static_cast<size_t>(x) * 4 + 1], 255) << x;
    }
    device->Destroy(pass);
    device->Destroy(target);
    device->Destroy(vertices);
    device->Destroy(instances);
    device->Destroy(rows);
    device->Destroy(shader);
}

}  // namespace
