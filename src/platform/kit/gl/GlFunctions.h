// The OpenGL entry points the kit's device uses, loaded through SDL so that no GL library is
// linked. Private to src/platform/kit/gl.
#pragma once

#include <GL/glcorearb.h>

namespace kit::gl {

// Plain table of pointers with no link to the context they came from, so keeping the two matched
// is up to the owner. Copying it copies addresses only, and destroying it releases nothing in
// OpenGL. Every field starts null, so a call through a table that was never loaded is a call
// through a null pointer.
struct Functions
{
    // The PFNGL types come from glcorearb.h and carry the parameter list and the platform's
    // calling convention, which is why they are used instead of handwritten signatures. Each field
    // bears the OpenGL name without its gl prefix.
    PFNGLCLEARCOLORPROC ClearColor = nullptr;
    PFNGLCLEARPROC Clear = nullptr;
    PFNGLCLEARDEPTHPROC ClearDepth = nullptr;
    PFNGLVIEWPORTPROC Viewport = nullptr;
    PFNGLREADPIXELSPROC ReadPixels = nullptr;
    // Sets state that later ReadPixels and TexImage2D calls obey. With the default alignment of 4,
    // a row of 5 RGB byte pixels takes 16 bytes rather than 15, so tightly packed rows need an
    // alignment of 1.
    PFNGLPIXELSTOREIPROC PixelStorei = nullptr;
    PFNGLREADBUFFERPROC ReadBuffer = nullptr;
    PFNGLFINISHPROC Finish = nullptr;
    PFNGLFLUSHPROC Flush = nullptr;
    // Returns a sync object that ClientWaitSync waits on and DeleteSync must release. The fence
    // has to reach the GPU before a wait can end, so flush first or pass the flush bit to the
    // wait.
    PFNGLFENCESYNCPROC FenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
    PFNGLDELETESYNCPROC DeleteSync = nullptr;
    PFNGLCOLORMASKPROC ColorMask = nullptr;
    PFNGLDEPTHMASKPROC DepthMask = nullptr;
    PFNGLDEPTHFUNCPROC DepthFunc = nullptr;
    PFNGLENABLEPROC Enable = nullptr;
    PFNGLDISABLEPROC Disable = nullptr;
    PFNGLBLENDFUNCPROC BlendFunc = nullptr;
    PFNGLCULLFACEPROC CullFace = nullptr;
    PFNGLFRONTFACEPROC FrontFace = nullptr;
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    PFNGLGENTEXTURESPROC GenTextures = nullptr;
    PFNGLDELETETEXTURESPROC DeleteTextures = nullptr;
    PFNGLBINDTEXTUREPROC BindTexture = nullptr;
    PFNGLTEXIMAGE2DPROC TexImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC TexParameteri = nullptr;
    PFNGLTEXPARAMETERIVPROC TexParameteriv = nullptr;
    PFNGLTEXPARAMETERFVPROC TexParameterfv = nullptr;
    // A core profile context draws only with a vertex array object bound, and that object records
    // the attribute setup made while it is bound.
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
    // Feeds integer shader inputs without conversion, whereas VertexAttribPointer turns integer
    // data into floats.
    PFNGLVERTEXATTRIBIPOINTERPROC VertexAttribIPointer = nullptr;
    PFNGLVERTEXATTRIB4FPROC VertexAttrib4f = nullptr;
    PFNGLDRAWARRAYSPROC DrawArrays = nullptr;
    PFNGLDRAWELEMENTSPROC DrawElements = nullptr;
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv = nullptr;
    PFNGLUNIFORM1IPROC Uniform1i = nullptr;
    PFNGLUNIFORM1FPROC Uniform1f = nullptr;
    PFNGLUNIFORM2FPROC Uniform2f = nullptr;
    PFNGLUNIFORM3FPROC Uniform3f = nullptr;
    PFNGLUNIFORM4FPROC Uniform4f = nullptr;
    PFNGLUNIFORM3FVPROC Uniform3fv = nullptr;
    PFNGLUNIFORM4FVPROC Uniform4fv = nullptr;
    // Each call returns one recorded error and clears it, so draining them takes repeated calls
    // until GL_NO_ERROR comes back.
    PFNGLGETERRORPROC GetError = nullptr;
    PFNGLCOPYTEXSUBIMAGE2DPROC CopyTexSubImage2D = nullptr;
    PFNGLUNIFORMMATRIX3FVPROC UniformMatrix3fv = nullptr;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    PFNGLGENQUERIESPROC GenQueries = nullptr;
    PFNGLDELETEQUERIESPROC DeleteQueries = nullptr;
    PFNGLBEGINQUERYPROC BeginQuery = nullptr;
    PFNGLENDQUERYPROC EndQuery = nullptr;
    // Reads a query result as 64 bits, which suits nanosecond timings: an unsigned 32-bit count
    // would wrap after about 4.29 seconds. Asking for the result before it is available makes the
    // call wait for the GPU.
    PFNGLGETQUERYOBJECTUI64VPROC GetQueryObjectui64v = nullptr;
};

// Loads every entry point of the current context; false when one is missing.
bool LoadFunctions(Functions& gl);

}  // namespace kit::gl
