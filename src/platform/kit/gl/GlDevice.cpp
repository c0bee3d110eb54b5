// The OpenGL 3.3 core device of the render kit, over SDL's GL context. Every entry point is
// loaded through SDL, so one binary serves EGL (offscreen, no display) and GLX alike.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/kit/KitDevice.h"
#include "platform/os/Os.h"

namespace kit {

namespace {

using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;

constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_BACK = 0x0405;

struct GlFunctions
{
    void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*Clear)(GLbitfield) = nullptr;
    void (*ClearDepth)(double) = nullptr;
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*PixelStorei)(GLenum, GLint) = nullptr;
    void (*ReadBuffer)(GLenum) = nullptr;
    void (*Finish)() = nullptr;
};

template <typename F> bool Load(F& function, const char* name)
{
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

class GlDevice final : public Device
{
public:
    bool Open(os::Window* window) override
    {
        mWindow = static_cast<SDL_Window*>(os::NativeWindowHandle(window));
        if (!mWindow)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext)
            return false;
        if (!Load(mGl.ClearColor, "glClearColor") || !Load(mGl.Clear, "glClear") ||
            !Load(mGl.ClearDepth, "glClearDepth") || !Load(mGl.Viewport, "glViewport") ||
            !Load(mGl.ReadPixels, "glReadPixels") || !Load(mGl.PixelStorei, "glPixelStorei") ||
            !Load(mGl.ReadBuffer, "glReadBuffer") || !Load(mGl.Finish, "glFinish")) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override
    {
        if (mContext)
            SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
        mWindow = nullptr;
    }

    bool Start() override { return mContext != nullptr; }
    void Stop() override {}

    bool BeginUpdate(int width, int height) override
    {
        if (!mContext || SDL_GL_MakeCurrent(mWindow, mContext) != 0)
            return false;
        mWidth = width;
        mHeight = height;
        mGl.Viewport(0, 0, width, height);
        return true;
    }

    void EndUpdate() override {}

    void Clear(const Rgba& colour, uint32_t clearFlags) override
    {
        GLbitfield mask = 0;
        if (clearFlags & CAMERA_CLEAR_IMAGE) {
            mGl.ClearColor(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (clearFlags & CAMERA_CLEAR_Z) {
            mGl.ClearDepth(1.0);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask)
            mGl.Clear(mask);
    }

    void Present(bool waitForVerticalRetrace, bool keepFrame) override
    {
        // The copy is taken before the swap, which leaves the back buffer undefined.
        if (keepFrame)
            CaptureBackBuffer();
        SDL_GL_SetSwapInterval(waitForVerticalRetrace ? 1 : 0);
        SDL_GL_SwapWindow(mWindow);
    }

    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) override
    {
        if (mFrame.empty())
            return false;
        rgba = mFrame;
        width = mFrameWidth;
        height = mFrameHeight;
        return true;
    }

private:
    void CaptureBackBuffer()
    {
        if (mWidth <= 0 || mHeight <= 0)
            return;
        std::vector<uint8_t> bottomUp(size_t(mWidth) * mHeight * 4);
        mGl.Finish();
        mGl.ReadBuffer(GL_BACK);
        mGl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        mGl.ReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        mFrame.resize(bottomUp.size());
        const size_t rowBytes = size_t(mWidth) * 4;
        for (int y = 0; y < mHeight; ++y)
            std::copy_n(&bottomUp[size_t(mHeight - 1 - y) * rowBytes], rowBytes, &mFrame[size_t(y) * rowBytes]);
        mFrameWidth = mWidth;
        mFrameHeight = mHeight;
    }

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    GlFunctions mGl;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mFrame;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
};

}  // namespace

Device* CreateGlDevice()
{
    return new GlDevice();
}

}  // namespace kit
