/*
 * Turns a vertex and a fragment source into one linked program. The compile helper yields a shader
 * name or 0, and build links the pair and stores the result only on success, so isValid() reflects
 * the latest build.
 */
#include "platform/display/GlProgram.h"

#include "platform/runtime/Log.h"

#include <vector>

namespace platform::display {

namespace {

GLuint compile(const char* name, GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte is kept, so an empty log still prints as a terminated string.
        std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        QLOG("ERROR: shader ", name, (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"),
             " does not compile: ", log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlProgram::~GlProgram()
{
    if (_program) glDeleteProgram(_program);
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource)
{
    // The old program goes first, so a failed rebuild leaves none rather than the previous one.
    if (_program) glDeleteProgram(_program);
    _program = 0;
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = vs ? compile(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vs || !fs) {
        // Only the vertex shader can exist here, as the fragment stage is compiled after it and
        // has failed or been skipped.
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are merely marked for deletion; GL frees them when the program goes, so
    // both link outcomes are covered.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        QLOG("ERROR: shader program ", name, " does not link: ", log.data());
        glDeleteProgram(program);
        return false;
    }
    _program = program;
    return true;
}

} // namespace platform::display
