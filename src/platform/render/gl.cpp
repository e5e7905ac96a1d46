/*
 * Defines the GL function pointers, fills them from the current context and builds shader programs
 * through them. One macro list drives both the definitions and the loading, so the two cover the
 * same names. The pointers start null, so loadFunctions must succeed before buildProgram runs.
 * Compile and link failures are logged and come back as 0.
 */
#include "platform/render/gl.h"

#include <SDL.h>

#include <string>

#include "platform/base/log.h"

namespace ot::gl {

#define OT_GL_DEFINE(type, name) type name = nullptr;
OT_GL_FUNCTIONS(OT_GL_DEFINE)
#undef OT_GL_DEFINE

namespace {
bool g_loaded = false;
}

// The flag is cleared first, so a failed reload leaves loaded() false even after an earlier
// success. Loading stops at the first null pointer; the ones before it stay set.
bool loadFunctions(const char** missing) {
    g_loaded = false;
// #name serves as lookup key and as the reported name; being a string literal, it outlives the
// call.
#define OT_GL_LOAD(type, name)                                                                     \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                                   \
    if (!name) {                                                                                   \
        if (missing) *missing = #name;                                                             \
        return false;                                                                              \
    }
    OT_GL_FUNCTIONS(OT_GL_LOAD)
#undef OT_GL_LOAD
    g_loaded = true;
    return true;
}

bool loaded() {
    return g_loaded;
}

namespace {

GLuint compile(const char* program, GLenum type, const char* body, bool gles) {
    const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              : "#version 330 core\n";
    // The version directive has to precede the shader's code, so the header is the first string.
    const char* sources[] = {header, body};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError(std::string("renderer: ") + program +
                 (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                 " shader does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, bool gles,
                    std::initializer_list<const char*> attributes) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexBody, gles);
    GLuint fs = vs ? compile(name, GL_FRAGMENT_SHADER, fragmentBody, gles) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    GLuint location = 0;
    // Bindings take effect at link time, so they must come before glLinkProgram.
    for (const char* a : attributes) glBindAttribLocation(p, location++, a);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        logError(std::string("renderer: ") + name + " shaders do not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace ot::gl
