#pragma once
// gl_array_capture: over the table in force (a gl_recorder), keeps what each
// glDrawArrays draws from the client-side arrays the canvas points GL at:
// the transformed positions and, when a colour array is bound, the byte
// colours of the drawn vertices. The arrays live only during the draw, so
// they are copied there.
//
//   gl_recorder gl;
//   gl_array_capture arrays;               // installed until it goes out of scope
//   renderFlag(...);
//   EXPECT_EQ(arrays.draws[0].positions.size(), 52u);
//
// Positions are two floats per vertex (what the canvas hands GL), colours
// four bytes at the colour array's stride. One capture at a time; main
// thread only.

#include "core/color.h"
#include "core/vector_math.h"
#include "lumarc/gl_api.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane::test
{

class gl_array_capture
{
public:
    struct draw
    {
        GLenum mode = 0;
        std::vector<vec2> positions;
        // Empty when no colour array was bound.
        std::vector<ColorI> colours;
    };

    gl_array_capture() : below(&gl()), table(gl())
    {
        current() = this;
        table.glVertexPointer = &vertexPointer;
        table.glColorPointer = &colorPointer;
        table.glDisableClientState = &disableClientState;
        table.glDrawArrays = &drawArrays;
        gl_install(&table);
    }
    ~gl_array_capture()
    {
        gl_install(below);
        current() = nullptr;
    }
    gl_array_capture(const gl_array_capture&) = delete;
    gl_array_capture& operator=(const gl_array_capture&) = delete;

    std::vector<draw> draws;

private:
    static gl_array_capture*& current()
    {
        static gl_array_capture* installed = nullptr;
        return installed;
    }
    static void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        current()->vertices = static_cast<const float*>(pointer);
        current()->below->glVertexPointer(size, type, stride, pointer);
    }
    static void colorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        current()->colourBytes = static_cast<const uint8_t*>(pointer);
        current()->colourStride = stride ? stride : 4;
        current()->below->glColorPointer(size, type, stride, pointer);
    }
    static void disableClientState(GLenum array)
    {
        if(array == GL_COLOR_ARRAY)
            current()->colourBytes = nullptr;
        current()->below->glDisableClientState(array);
    }
    static void drawArrays(GLenum mode, GLint first, GLsizei count)
    {
        gl_array_capture& self = *current();
        draw& made = self.draws.emplace_back();
        made.mode = mode;
        for(GLsizei i = first; i < first + count; i++)
        {
            if(self.vertices)
                made.positions.push_back(vec2(self.vertices[2 * i], self.vertices[2 * i + 1]));
            if(self.colourBytes)
            {
                const uint8_t* const c = self.colourBytes + size_t(i) * size_t(self.colourStride);
                made.colours.push_back(ColorI(c[0], c[1], c[2], c[3]));
            }
        }
        self.below->glDrawArrays(mode, first, count);
    }

    const gl_api* below;
    gl_api table;
    const float* vertices = nullptr;
    const uint8_t* colourBytes = nullptr;
    GLsizei colourStride = 4;
};

} // namespace orvane::test
