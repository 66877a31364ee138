/*
 * Wraps OpenGL behind small numbered handles and skips state changes that would repeat what is
 * already set. Resources are made first; a frame then runs BeginPass, ApplyPipeline,
 * ApplyBindings, uniforms, Draw and EndPass, in that order, because bindings, uniforms and draws
 * look up the current pipeline. Two pieces of shared state carry the caching: current_, the
 * pipeline in force, and bindingsValid_, which says whether bound_ still matches GL. Code that
 * touches GL state behind them has to reset the one it affects. The calls go to whichever context
 * is current.
 */
#include "engine/render/gpu/device.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "engine/render/gpu/gl.h"

namespace engine::render::gpu {

namespace {

// The driver's log as one line: line breaks become "; ", trailing blanks go.
std::string OneLine(std::string text) {
    // A "\r\n" gives a single separator: the second break strips the "; " of the first and adds it
    // again. Null characters are dropped because the log buffers end in one.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
            if (!out.empty()) out += "; ";
        } else if (c != '\0') {
            out += c;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    return out;
}

// GLSL wants the version line first, so the sources handed to MakeShader must come without one.
// The ES fragment language has no default precision for floats or shadow samplers, hence the two
// extra lines.
std::string Version(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
}

// Returns 0 on failure with the driver's message in `log` and nothing left to delete; otherwise
// the caller owns the shader.
unsigned Compile(unsigned kind, const std::string& source, std::string& log) {
    const unsigned s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        log.assign(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

template <class T>
uint32_t Device::Store(std::vector<T>& v, T res) {
    // A handle is the index plus one, so 0 can mean "none" and lookups use id - 1. Slots are not
    // reused after Destroy, which keeps the other handles valid.
    v.push_back(std::move(res));
    return static_cast<uint32_t>(v.size());
}

// Needs a current context. The one vertex array made here stays bound for the device's whole life,
// since core profile GL cannot draw without one; the attribute setup and index buffer binding live
// in it.
Device::Device(bool es) : es_(es) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    // The query leaves 1 in place if it fails, so the count is at least 1, meaning no
    // multisampling.
    maxSamples_ = std::max(1, static_cast<int>(samples));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
#ifdef __EMSCRIPTEN__
    // A browser names itself as the renderer; the one beneath it, where the page
    // may know it, tells whether the pixels are drawn on the CPU.
    constexpr GLenum kUnmaskedRenderer = 0x9246;
    // The query gives null where the browser withholds the name, and the plain renderer string is
    // then kept.
    if (const auto* beneath = reinterpret_cast<const char*>(glGetString(kUnmaskedRenderer))) renderer = beneath;
#endif
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string(renderer ? renderer : "unknown renderer") + ", " + (version ? version : "unknown version");
    const std::string name = renderer ? renderer : "";
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader"})
        if (name.find(cpu) != std::string::npos) software_ = true;
    // Rows of texels are packed without padding, both in uploads and in read-backs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

// Names already set to 0 by Destroy are skipped. The context that made the resources must be
// current here, as the deletions are GL calls.
Device::~Device() {
    for (auto& b : buffers_)
        if (b.name) glDeleteBuffers(1, &b.name);
    for (auto& i : images_) {
        if (!i.name) continue;
        if (i.renderbuffer) glDeleteRenderbuffers(1, &i.name);
        else glDeleteTextures(1, &i.name);
    }
    for (auto& s : shaders_)
        if (s.program) glDeleteProgram(s.program);
    for (auto& p : passes_)
        if (p.fbo) glDeleteFramebuffers(1, &p.fbo);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao_);
}

// Null data reserves the store without filling it, for a buffer that UpdateBuffer writes later.
Buffer Device::MakeBuffer(const BufferDesc& desc) {
    BufferRes r;
    r.target = desc.kind == BufferKind::Index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    r.size = desc.size;
    r.dynamic = desc.dynamic;
    glGenBuffers(1, &r.name);
    glBindBuffer(r.target, r.name);
    glBufferData(r.target, static_cast<GLsizeiptr>(desc.size), desc.data, desc.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    // Binding an index buffer above also changes the vertex array, so the next ApplyBindings must
    // set everything again.
    bindingsValid_ = false;
    return {Store(buffers_, r)};
}

// Replaces the contents from the start. Bytes past `size` cannot be relied on afterwards, since
// growing or renewing the store discards the old contents.
void Device::UpdateBuffer(Buffer b, const void* data, size_t size) {
    if (!b || size == 0) return;
    BufferRes& r = buffers_[b.id - 1];
    glBindBuffer(r.target, r.name);
    if (size > r.size) {
        // Grows to at least double, so a slowly rising size does not reallocate each time: from
        // 1000 bytes, a need of 1200 gives 2000 and a need of 3000 gives 3000.
        r.size = std::max(size, r.size * 2);
        glBufferData(r.target, static_cast<GLsizeiptr>(r.size), nullptr, r.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    } else if (r.dynamic) {
        // A fresh store each frame, so the driver need not wait for the last frame's draws.
        glBufferData(r.target, static_cast<GLsizeiptr>(r.size), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(r.target, 0, static_cast<GLsizeiptr>(size), data);
    bindingsValid_ = false;
    ++counts_.uploads;
}

namespace {

struct PixelLayout {
    GLenum internal, format, type;
};

PixelLayout LayoutOf(PixelFormat f) {
    switch (f) {
        case PixelFormat::Rgba8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case PixelFormat::Depth24: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        case PixelFormat::Depth32F: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
        case PixelFormat::Rgba32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

}  // namespace

// Gives an empty handle when GL refuses the texture, for example for its size or for lack of
// memory, so callers can test the result.
Image Device::MakeImage(const ImageDesc& desc) {
    ImageRes r;
    r.desc = desc;
    // The texels belong to the caller and may be freed after this call, so the pointer is not
    // kept.
    r.desc.data = nullptr;
    const PixelLayout layout = LayoutOf(desc.format);
    // A multisampled image is a renderbuffer: it can be attached to a pass, but not sampled
    // through ApplyBindings or filled by UpdateImage. Blit resolves it into a texture's pass.
    if (desc.samples > 1) {
        r.renderbuffer = true;
        glGenRenderbuffers(1, &r.name);
        glBindRenderbuffer(GL_RENDERBUFFER, r.name);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, layout.internal, desc.width, desc.height);
        return {Store(images_, r)};
    }
    // Clears errors left by earlier calls, so that the check below speaks for this texture. The
    // limit of 8 keeps a context that goes on reporting errors from hanging the loop.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glGenTextures(1, &r.name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout.internal), desc.width, desc.height, 0, layout.format,
                 layout.type, desc.data);
    bindingsValid_ = false;
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &r.name);
        return {};
    }
    // Float texels are not filterable in OpenGL ES 3.
    const GLint filter = desc.linear && desc.format != PixelFormat::Rgba32F ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling then returns the result of a comparison instead of the depth: 1 where the reference
    // is at or before the stored depth, 0 behind it. Shadow samplers in the shaders need this
    // mode.
    if (desc.depthCompare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return {Store(images_, r)};
}

// The rectangle must lie inside the image, and `texels` must be tightly packed in the format the
// image was made with.
void Device::UpdateImage(Image image, int x, int y, int w, int h, const void* texels) {
    if (!image || w <= 0 || h <= 0) return;
    const ImageRes& r = images_[image.id - 1];
    const PixelLayout layout = LayoutOf(r.desc.format);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, layout.format, layout.type, texels);
    bindingsValid_ = false;
    ++counts_.uploads;
}

// On failure the handle is empty and `error` holds one line that names the shader and the stage
// that failed.
Shader Device::MakeShader(const ShaderDesc& desc, std::string& error) {
    std::string log;
    const unsigned vs = Compile(GL_VERTEX_SHADER, Version(es_) + desc.vertex, log);
    if (!vs) {
        error = "shader \"" + desc.name + "\": the vertex shader does not compile: " + OneLine(log);
        return {};
    }
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, Version(es_) + desc.fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        error = "shader \"" + desc.name + "\": the fragment shader does not compile: " + OneLine(log);
        return {};
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Once linked, the program no longer needs the shader objects; GL frees them when the program
    // that holds them is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        log.assign(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(program, len, nullptr, log.data());
        glDeleteProgram(program);
        error = "shader \"" + desc.name + "\" does not link: " + OneLine(log);
        return {};
    }
    ShaderRes r;
    r.program = program;
    // Slots follow the order of desc.uniforms. A uniform the linker removed stays in the list as
    // -1, so the slots after it keep their numbers.
    for (const auto& u : desc.uniforms) r.uniforms.push_back(glGetUniformLocation(program, u.c_str()));
    glUseProgram(program);
    // Sampler i reads texture unit i, the unit where ApplyBindings puts images[i]. The program
    // remembers this, so it is set once.
    for (size_t i = 0; i < desc.samplers.size(); ++i) {
        const int loc = glGetUniformLocation(program, desc.samplers[i].c_str());
        r.samplers.push_back(loc);
        if (loc >= 0) glUniform1i(loc, static_cast<int>(i));
    }
    // glUseProgram above replaced the current pipeline's program, so that pipeline has to be
    // applied again.
    current_ = 0;
    return {Store(shaders_, r)};
}

// Makes no GL calls; the description is stored and turned into state by ApplyPipeline.
Pipeline Device::MakePipeline(const PipelineDesc& desc) { return {Store(pipelines_, PipelineRes{desc})}; }

// Attaches existing images, which the pass does not own: Destroy(Pass) leaves them alive. Leaves
// the default framebuffer bound, whether it succeeds or not.
Pass Device::MakePass(const PassDesc& desc, std::string& error) {
    PassRes r;
    glGenFramebuffers(1, &r.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, r.fbo);
    auto attach = [&](Image image, GLenum point) {
        if (!image) return;
        const ImageRes& i = images_[image.id - 1];
        if (i.renderbuffer) glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, i.name);
        else glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, i.name, 0);
    };
    attach(desc.colour, GL_COLOR_ATTACHMENT0);
    attach(desc.depth, GL_DEPTH_ATTACHMENT);
    // A depth-only target must not name a colour buffer to draw to or read from, or desktop GL can
    // call it incomplete. The setting is kept in the framebuffer object.
    if (!desc.colour) {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &r.fbo);
        error = "a drawing target is incomplete (status 0x" + [status] {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%x", status);
            return std::string(buf);
        }() + ")";
        return {};
    }
    return {Store(passes_, r)};
}

// The slot stays with name 0, so a second Destroy does nothing to GL. Deleting a buffer also
// unbinds it from the vertex array, hence the invalid bindings.
void Device::Destroy(Buffer b) {
    if (!b) return;
    BufferRes& r = buffers_[b.id - 1];
    if (r.name) glDeleteBuffers(1, &r.name);
    r.name = 0;
    bindingsValid_ = false;
}

void Device::Destroy(Image i) {
    if (!i) return;
    ImageRes& r = images_[i.id - 1];
    if (r.name) {
        if (r.renderbuffer) glDeleteRenderbuffers(1, &r.name);
        else glDeleteTextures(1, &r.name);
    }
    r.name = 0;
    bindingsValid_ = false;
}

void Device::Destroy(Shader s) {
    if (!s) return;
    ShaderRes& r = shaders_[s.id - 1];
    if (r.program) glDeleteProgram(r.program);
    r.program = 0;
    current_ = 0;
}

// No GL object stands behind a pipeline. Forgetting it as the current one makes the next
// ApplyPipeline set its state afresh.
void Device::Destroy(Pipeline p) {
    if (p && current_ == p.id) current_ = 0;
}

void Device::Destroy(Pass p) {
    if (!p) return;
    PassRes& r = passes_[p.id - 1];
    if (r.fbo) glDeleteFramebuffers(1, &r.fbo);
    r.fbo = 0;
}

// An empty handle means framebuffer 0, the context's own, which lets BeginPass and Blit draw to a
// window.
unsigned Device::Fbo(Pass p) const { return p ? passes_[p.id - 1].fbo : 0; }

void Device::BeginPass(Pass pass, int x, int y, int w, int h, const ClearAction& clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo(pass));
    glViewport(x, y, w, h);
    // glClear obeys the scissor and the write masks, so a scissor or closed mask left by earlier
    // draws would leave part of the target uncleared.
    glDisable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if (clear.colour) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(clear.rgba[0], clear.rgba[1], clear.rgba[2], clear.rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clear.depth) {
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    current_ = 0;  // the clear changed masks; the next pipeline sets them again
}

// Sets the whole of the fixed state, switching off what the pipeline does not use, so nothing
// leaks in from the one before.
void Device::ApplyPipeline(Pipeline p) {
    if (!p || p.id == current_) return;
    current_ = p.id;
    ++counts_.pipelineChanges;
    const PipelineDesc& d = pipelines_[p.id - 1].desc;
    glUseProgram(shaders_[d.shader.id - 1].program);
    // GL writes no depth while the test is off. A pipeline that should write depth without being
    // tested therefore needs depthTest together with depthAlways.
    if (d.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(d.depthAlways ? GL_ALWAYS : GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    const GLboolean c = d.colourWrite ? GL_TRUE : GL_FALSE;
    glColorMask(c, c, c, c);
    if (d.blend == Blend::Alpha) {
        glEnable(GL_BLEND);
        // Colour blends over; the alpha channel keeps the coverage of what lies below.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (d.blend == Blend::Additive) {
        glEnable(GL_BLEND);
        // Adds colour scaled by its alpha and keeps the target's alpha: 0.5 red at alpha 0.4 adds
        // 0.2 to the red below.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    if (d.cull == Cull::Back) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(d.front == Winding::Clockwise ? GL_CW : GL_CCW);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (d.depthBias != 0 || d.depthBiasSlope != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // GL takes the slope factor first and the constant units second.
        glPolygonOffset(d.depthBiasSlope, d.depthBias);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Attribute layout, strides and divisors come from the pipeline, so the same buffers must be
    // bound again under a new one.
    bindingsValid_ = false;
}

// Needs a pipeline applied since the last BeginPass. Returns early when the handles and offsets
// equal the last ones and nothing has touched GL's bindings since.
void Device::ApplyBindings(const Bindings& b) {
    assert(current_ != 0);
    const PipelineDesc& d = pipelines_[current_ - 1].desc;
    const bool same = bindingsValid_ && b.vertexBuffers[0].id == bound_.vertexBuffers[0].id &&
                      b.vertexBuffers[1].id == bound_.vertexBuffers[1].id &&
                      b.vertexOffsets == bound_.vertexOffsets && b.indexBuffer.id == bound_.indexBuffer.id &&
                      b.images[0].id == bound_.images[0].id && b.images[1].id == bound_.images[1].id &&
                      b.images[2].id == bound_.images[2].id && b.images[3].id == bound_.images[3].id;
    if (same) return;
    ++counts_.bindingChanges;
    // Switches off what the previous layout enabled. This covers locations 0 to 7, so pipelines
    // have to keep their attributes in that range.
    for (int i = 0; i < 8; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
    for (const VertexAttr& a : d.attrs) {
        const Buffer buf = b.vertexBuffers[static_cast<size_t>(a.buffer)];
        if (!buf) continue;
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[buf.id - 1].name);
        const auto loc = static_cast<GLuint>(a.location);
        glEnableVertexAttribArray(loc);
        // Adds the attribute's place in the element to the binding's start in the buffer: 12
        // within a vertex and a start of 4800 give byte 4812. One buffer can so hold several
        // batches.
        const auto* offset = reinterpret_cast<const void*>(
            static_cast<uintptr_t>(a.offset + b.vertexOffsets[static_cast<size_t>(a.buffer)]));
        const int stride = d.strides[static_cast<size_t>(a.buffer)];
        switch (a.format) {
            case AttrFormat::Float1: glVertexAttribPointer(loc, 1, GL_FLOAT, GL_FALSE, stride, offset); break;
            case AttrFormat::Float2: glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, stride, offset); break;
            case AttrFormat::Float3: glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride, offset); break;
            case AttrFormat::Float4: glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, offset); break;
            case AttrFormat::UByte4Norm: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset); break;
        }
        // A divisor of 1 moves to the next element once per instance, 0 once per vertex.
        glVertexAttribDivisor(loc, d.perInstance[static_cast<size_t>(a.buffer)] ? 1 : 0);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer ? buffers_[b.indexBuffer.id - 1].name : 0);
    for (size_t i = 0; i < b.images.size(); ++i) {
        // An empty slot leaves its unit as it was, so a shader must not count on finding no
        // texture there.
        if (!b.images[i]) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, images_[b.images[i].id - 1].name);
    }
    bound_ = b;
    bindingsValid_ = true;
}

// `count` is the number of floats, with 16 for a matrix in column order. The value goes to the
// current pipeline's program; an unknown slot or a uniform the linker removed is skipped silently.
void Device::SetUniform(int slot, const float* v, int count) {
    assert(current_ != 0);
    const ShaderRes& s = shaders_[pipelines_[current_ - 1].desc.shader.id - 1];
    if (slot < 0 || slot >= static_cast<int>(s.uniforms.size())) return;
    const int loc = s.uniforms[static_cast<size_t>(slot)];
    if (loc < 0) return;
    switch (count) {
        case 1: glUniform1fv(loc, 1, v); break;
        case 2: glUniform2fv(loc, 1, v); break;
        case 3: glUniform3fv(loc, 1, v); break;
        case 4: glUniform4fv(loc, 1, v); break;
        case 16: glUniformMatrix4fv(loc, 1, GL_FALSE, v); break;
        default: assert(false && "uniform of an unknown size");
    }
}

void Device::SetUniformInt(int slot, int value) {
    const ShaderRes& s = shaders_[pipelines_[current_ - 1].desc.shader.id - 1];
    if (slot < 0 || slot >= static_cast<int>(s.uniforms.size()) || s.uniforms[static_cast<size_t>(slot)] < 0) return;
    glUniform1i(s.uniforms[static_cast<size_t>(slot)], value);
}

// `count` is the number of matrices, so `values` holds 16 floats for each, column by column.
void Device::SetUniformMatrices(int slot, const float* values, int count) {
    assert(current_ != 0);
    const ShaderRes& s = shaders_[pipelines_[current_ - 1].desc.shader.id - 1];
    if (count <= 0 || slot < 0 || slot >= static_cast<int>(s.uniforms.size()) || s.uniforms[static_cast<size_t>(slot)] < 0)
        return;
    glUniformMatrix4fv(s.uniforms[static_cast<size_t>(slot)], count, GL_FALSE, values);
}

// `first` and `count` are in indices for an indexed pipeline and in vertices otherwise; empty
// draws are dropped before they are counted.
void Device::Draw(int first, int count, int instances) {
    if (count <= 0 || instances <= 0) return;
    const PipelineDesc& d = pipelines_[current_ - 1].desc;
    ++counts_.drawCalls;
    if (d.indexed) {
        // Indices take two bytes, so index 6 starts at byte 12, and a mesh can address vertices 0
        // to 65535 from its buffer offset.
        const auto* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 2);
        if (instances == 1) glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, offset);
        else glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, offset, instances);
    } else {
        if (instances == 1) glDrawArrays(GL_TRIANGLES, first, count);
        else glDrawArraysInstanced(GL_TRIANGLES, first, count, instances);
    }
}

// Coordinates are framebuffer pixels from the bottom left, as GL counts them. The limit holds
// until NoScissor, EndPass or the next BeginPass.
void Device::Scissor(int x, int y, int w, int h) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
}

void Device::NoScissor() { glDisable(GL_SCISSOR_TEST); }

// Leaves the framebuffer bound; the next BeginPass binds its own.
void Device::EndPass() { glDisable(GL_SCISSOR_TEST); }

void Device::Blit(Pass from, int fromW, int fromH, Pass to, int toW, int toH) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Fbo(from));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Fbo(to));
    // The scissor also clips blits and would cut the copy short.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Equal sizes copy pixel for pixel, which is also what resolving a multisampled target in ES
    // requires; other sizes are scaled smoothly.
    const GLenum filter = (fromW == toW && fromH == toH) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, fromW, fromH, 0, 0, toW, toH, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The colour mask was changed above, so the next pipeline must set its own again.
    current_ = 0;
}

void Device::Finish() { glFinish(); }

// `rgba` must hold w * h * 4 bytes. Rows arrive bottom first, in GL's order, and the pass must not
// be multisampled: resolve it with Blit beforehand.
void Device::ReadPixels(Pass pass, int w, int h, uint8_t* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Fbo(pass));
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace engine::render::gpu
