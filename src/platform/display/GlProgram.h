#pragma once
// A linked GL shader program built from a vertex and a fragment source. Owned by the renderer part that uses it;
// needs the GL context it was built in to be current when it is used or destroyed.

#include <epoxy/gl.h>

#include <string>

namespace platform::display {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false, with the GL info log logged, when either stage fails.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource);
    // Forgets the GL name without deleting it (its context is gone).
    void abandon() { _program = 0; }
    bool isValid() const { return _program != 0; }
    void use() const { glUseProgram(_program); }
    GLint uniform(const char* name) const { return glGetUniformLocation(_program, name); }
    GLuint id() const { return _program; }

private:
    GLuint _program = 0;
};

} // namespace platform::display
