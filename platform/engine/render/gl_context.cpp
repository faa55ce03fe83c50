// EGL surfaceless display and context set-up.
#include "platform/engine/render/gl_context.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

namespace engine {

namespace {

// libepoxy aborts the process when it cannot open the EGL or GLES library; look
// for them first so that a machine without them gets an error line instead.
bool LibraryPresent(const char* name) {
    void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

bool HasWord(const char* list, const char* word) {
    if (!list) return false;
    const std::size_t n = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

std::string EglErrorText() {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04x", static_cast<unsigned>(eglGetError()));
    return buffer;
}

// Displays are initialised once per process and kept: EGL counts no references,
// so terminating one would pull it from under another live context.
EGLDisplay SurfacelessDisplay(std::string* error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    if (display != EGL_NO_DISPLAY) return display;
    if (!failure.empty()) {
        *error = failure;
        return EGL_NO_DISPLAY;
    }
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless; install libegl-mesa0)";
    } else {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY) {
            failure = "EGL gives no surfaceless display (error " + EglErrorText() + ")";
        } else if (!eglInitialize(d, &major, &minor)) {
            failure = "the EGL surfaceless display cannot be initialised (error " + EglErrorText() +
                      "; is libgl1-mesa-dri installed?)";
        } else {
            display = d;
            return display;
        }
    }
    *error = failure;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(std::string* error) {
    std::string local;
    if (!error) error = &local;
    if (!LibraryPresent("libEGL.so.1")) {
        *error = "libEGL.so.1 is not installed (libegl1, libegl-mesa0)";
        return nullptr;
    }
    if (!LibraryPresent("libGLESv2.so.2")) {
        *error = "libGLESv2.so.2 is not installed (libgles2)";
        return nullptr;
    }
    EGLDisplay display = SurfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!HasWord(extensions, "EGL_KHR_surfaceless_context") || !HasWord(extensions, "EGL_KHR_no_config_context")) {
        *error = "the EGL display cannot make a context without a surface";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        *error = "the EGL display has no OpenGL ES";
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        *error = "no OpenGL ES 3.0 context on the EGL display (error " + EglErrorText() + ")";
        return nullptr;
    }
    std::unique_ptr<GlContext> out(new GlContext());
    out->display_ = display;
    out->context_ = context;
    if (!out->MakeCurrent()) {
        *error = "the OpenGL ES context cannot be made current (error " + EglErrorText() + ")";
        return nullptr;
    }
    out->formats_.dxt1 = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc") ||
                         epoxy_has_gl_extension("GL_EXT_texture_compression_dxt1");
    out->formats_.etc1 = epoxy_has_gl_extension("GL_OES_compressed_ETC1_RGB8_texture");
    out->formats_.astc = epoxy_has_gl_extension("GL_KHR_texture_compression_astc_ldr");
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    out->description_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    const std::string rendererName = renderer ? renderer : "";
    out->formats_.etc1Blocks = rendererName.find("llvmpipe") != std::string::npos ||
                               rendererName.find("softpipe") != std::string::npos;
    return out;
}

GlContext::~GlContext() {
    if (context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
}

bool GlContext::MakeCurrent() {
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace engine
