/*
 * Fills a table of OpenGL function pointers at run time by asking SDL for each address by name.
 * LoadFunctions walks the table in one chain of Load calls, and each call stores one pointer and
 * reports whether it was found. The chain stops at the first name that yields null, so the caller
 * gets a single yes or no for the whole table. SDL needs an OpenGL context created and current on
 * the calling thread before this runs, because the lookups refer to that context.
 */
#include "platform/kit/gl/GlFunctions.h"

#include <SDL.h>

namespace kit::gl {

namespace {

// F is deduced from the table field, so one template serves every function signature. The field is
// taken by reference and written even when the lookup fails, which replaces an earlier pointer
// with null.
template <typename F> bool Load(F& function, const char* name)
{
    // SDL hands back an untyped address, and the cast gives it the field's own type. The compiler
    // can't check that the name and the field belong together, so a mismatched pair would compile
    // and then call a function with the wrong arguments.
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

}  // namespace

// On false the table is partly filled: if glClearDepth is the first name not found, ClearColor and
// Clear are set, ClearDepth is null, and the fields from Viewport onward keep what they held
// before. Use the table only after a true result.
bool LoadFunctions(Functions& gl)
{
    // A new field in Functions needs its own Load term here; without one it stays null while the
    // function still returns true. Adding a term also makes that entry point mandatory, since one
    // null fails the whole load.
    return Load(gl.ClearColor, "glClearColor") && Load(gl.Clear, "glClear") && Load(gl.ClearDepth, "glClearDepth") &&
           Load(gl.Viewport, "glViewport") && Load(gl.ReadPixels, "glReadPixels") &&
           Load(gl.PixelStorei, "glPixelStorei") && Load(gl.ReadBuffer, "glReadBuffer") &&
           Load(gl.Finish, "glFinish") && Load(gl.Flush, "glFlush") && Load(gl.FenceSync, "glFenceSync") &&
           Load(gl.ClientWaitSync, "glClientWaitSync") && Load(gl.DeleteSync, "glDeleteSync") &&
           Load(gl.ColorMask, "glColorMask") && Load(gl.DepthMask, "glDepthMask") &&
           Load(gl.DepthFunc, "glDepthFunc") && Load(gl.Enable, "glEnable") && Load(gl.Disable, "glDisable") &&
           Load(gl.BlendFunc, "glBlendFunc") && Load(gl.CullFace, "glCullFace") && Load(gl.FrontFace, "glFrontFace") &&
           Load(gl.ProvokingVertex, "glProvokingVertex") && Load(gl.ActiveTexture, "glActiveTexture") &&
           Load(gl.GenTextures, "glGenTextures") && Load(gl.DeleteTextures, "glDeleteTextures") &&
           Load(gl.BindTexture, "glBindTexture") && Load(gl.TexImage2D, "glTexImage2D") &&
           Load(gl.TexParameteri, "glTexParameteri") && Load(gl.TexParameteriv, "glTexParameteriv") &&
           Load(gl.TexParameterfv, "glTexParameterfv") && Load(gl.GenVertexArrays, "glGenVertexArrays") &&
           Load(gl.DeleteVertexArrays, "glDeleteVertexArrays") && Load(gl.BindVertexArray, "glBindVertexArray") &&
           Load(gl.GenBuffers, "glGenBuffers") && Load(gl.DeleteBuffers, "glDeleteBuffers") &&
           Load(gl.BindBuffer, "glBindBuffer") && Load(gl.BufferData, "glBufferData") &&
           Load(gl.BufferSubData, "glBufferSubData") && Load(gl.EnableVertexAttribArray, "glEnableVertexAttribArray") &&
           Load(gl.DisableVertexAttribArray, "glDisableVertexAttribArray") &&
           Load(gl.VertexAttribPointer, "glVertexAttribPointer") &&
           Load(gl.VertexAttribIPointer, "glVertexAttribIPointer") && Load(gl.VertexAttrib4f, "glVertexAttrib4f") &&
           Load(gl.DrawArrays, "glDrawArrays") && Load(gl.DrawElements, "glDrawElements") &&
           Load(gl.CreateShader, "glCreateShader") && Load(gl.ShaderSource, "glShaderSource") &&
           Load(gl.CompileShader, "glCompileShader") && Load(gl.GetShaderiv, "glGetShaderiv") &&
           Load(gl.DeleteShader, "glDeleteShader") && Load(gl.CreateProgram, "glCreateProgram") &&
           Load(gl.AttachShader, "glAttachShader") && Load(gl.LinkProgram, "glLinkProgram") &&
           Load(gl.GetProgramiv, "glGetProgramiv") && Load(gl.DeleteProgram, "glDeleteProgram") &&
           Load(gl.UseProgram, "glUseProgram") && Load(gl.GetUniformLocation, "glGetUniformLocation") &&
           Load(gl.UniformMatrix4fv, "glUniformMatrix4fv") && Load(gl.Uniform1i, "glUniform1i") &&
           Load(gl.Uniform1f, "glUniform1f") && Load(gl.Uniform2f, "glUniform2f") &&
           Load(gl.Uniform3f, "glUniform3f") && Load(gl.Uniform4f, "glUniform4f") &&
           Load(gl.Uniform3fv, "glUniform3fv") && Load(gl.Uniform4fv, "glUniform4fv") &&
           Load(gl.GetError, "glGetError") && Load(gl.CopyTexSubImage2D, "glCopyTexSubImage2D") &&
           Load(gl.UniformMatrix3fv, "glUniformMatrix3fv") && Load(gl.GetShaderInfoLog, "glGetShaderInfoLog") &&
           Load(gl.GenFramebuffers, "glGenFramebuffers") && Load(gl.DeleteFramebuffers, "glDeleteFramebuffers") &&
           Load(gl.BindFramebuffer, "glBindFramebuffer") &&
           Load(gl.FramebufferTexture2D, "glFramebufferTexture2D") &&
           Load(gl.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
           Load(gl.BlitFramebuffer, "glBlitFramebuffer") && Load(gl.GenQueries, "glGenQueries") &&
           Load(gl.DeleteQueries, "glDeleteQueries") && Load(gl.BeginQuery, "glBeginQuery") &&
           Load(gl.EndQuery, "glEndQuery") && Load(gl.GetQueryObjectui64v, "glGetQueryObjectui64v");
}

}  // namespace kit::gl
