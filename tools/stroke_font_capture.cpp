// Captures GLUT's Roman stroke font from freeglut through its public API and
// writes it as C++ source (lumarc/stroke_font_roman.cpp) to standard output.
//
// Each glyph is drawn with glutStrokeCharacter in GL_FEEDBACK render mode:
// every stroke is one glBegin(GL_LINE_STRIP) and arrives as line tokens of
// two window positions each, after a pass-through marker that tells where
// each strip begins (parse_feedback). The transform is chosen so that window coordinates equal font
// units exactly: the model-view scales by 1/unit (a power of two) and the
// viewport is 2*unit wide, centred on the origin, so every step is a
// multiplication by a power of two or an addition of zero, and the target is
// a y-up framebuffer object (bind_framebuffer). The capture runs twice with
// different units and framebuffer sizes, and the two must agree bit for bit.
// Advances come from glutStrokeWidthf; a glyph's centre is half its advance;
// the font's top and bottom are GLUT's published metrics (119.048 and
// -33.3333), checked against glutStrokeHeight.
//
// Needs an X display (run it under Xvfb: tools/capture_stroke_font.sh).
// Exits non-zero, writing nothing, when any check fails.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// freeglut calls glBegin through libGL's public entry point; this definition
// in the program comes first in symbol lookup, marks the start of every
// strip in the feedback buffer with glPassThrough, and passes the call on.
constexpr GLfloat strip_marker = 4242;

extern "C" void glBegin(GLenum mode)
{
    using begin_function = void (*)(GLenum);
    static const begin_function libgl_begin = reinterpret_cast<begin_function>(dlsym(RTLD_NEXT, "glBegin"));
    glPassThrough(strip_marker);
    libgl_begin(mode);
}

namespace
{
constexpr int char_count = 128;
constexpr float font_top = 119.048f;
constexpr float font_bottom = -33.3333f;
// GLUT's Roman font: codes 33 to 127 have 188 strokes in all; 0 to 32 have none.
constexpr int expected_strokes = 188;

struct point
{
    float x;
    float y;
    bool operator==(const point& other) const { return x == other.x && y == other.y; }
};

struct glyph
{
    float advance = 0;
    std::vector<std::vector<point>> strokes;
    bool operator==(const glyph& other) const { return advance == other.advance && strokes == other.strokes; }
};

[[noreturn]] void fail(const char* message, int c)
{
    std::fprintf(stderr, "stroke_font_capture: %s (character %d)\n", message, c);
    std::exit(1);
}

// Splits a GL_2D feedback buffer into strips. Mesa sends every segment of a
// strip as a GL_LINE_TOKEN (never GL_LINE_RESET_TOKEN at a strip's start),
// so the strips are told apart by the pass-through marker glBegin puts
// before each of them (below). Within a strip every segment must start where
// the one before it ended.
std::vector<std::vector<point>> parse_feedback(const std::vector<GLfloat>& buffer, GLint used, int c)
{
    std::vector<std::vector<point>> strips;
    bool strip_open = false;
    GLint i = 0;
    while(i < used)
    {
        const GLfloat token = buffer[i++];
        if(token == GL_PASS_THROUGH_TOKEN && i < used && buffer[i] == strip_marker)
        {
            if(strip_open)
                fail("a strip without a segment (fewer than two coordinates)", c);
            strip_open = true;
            i++;
            continue;
        }
        if(token != GL_LINE_RESET_TOKEN && token != GL_LINE_TOKEN)
            fail("unexpected feedback token", c);
        if(i + 4 > used)
            fail("truncated feedback", c);
        const point a{buffer[i], buffer[i + 1]};
        const point b{buffer[i + 2], buffer[i + 3]};
        i += 4;
        if(strip_open)
            strips.push_back({a, b});
        else if(strips.empty() || !(strips.back().back() == a))
            fail("a segment does not continue its strip", c);
        else
            strips.back().push_back(b);
        strip_open = false;
    }
    if(strip_open)
        fail("a strip without a segment (fewer than two coordinates)", c);
    return strips;
}

// Draws into a framebuffer object of its own: Mesa flips y for the window's
// framebuffer (window y = height - y), which would round the coordinates;
// an FBO is y-up, so nothing is added.
void bind_framebuffer(GLsizei width, GLsizei height)
{
    static GLuint framebuffer = 0, renderbuffer = 0;
    if(framebuffer == 0)
    {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &renderbuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    if(glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        fail("framebuffer incomplete", -1);
}

glyph capture(int c, float unit, GLsizei framebuffer_side)
{
    bind_framebuffer(framebuffer_side, framebuffer_side);
    const GLsizei side = static_cast<GLsizei>(2 * unit);
    glViewport(-side / 2, -side / 2, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1 / unit, 1 / unit, 1);

    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glutStrokeCharacter(GLUT_STROKE_ROMAN, c);
    const GLint used = glRenderMode(GL_RENDER);
    if(used < 0)
        fail("feedback buffer overflow", c);
    if(glGetError() != GL_NO_ERROR)
        fail("GL error", c);

    glyph g;
    g.advance = glutStrokeWidthf(GLUT_STROKE_ROMAN, c);
    g.strokes = parse_feedback(buffer, used, c);
    return g;
}

// The shortest decimal form that reads back as the same float, as a C++
// float literal.
std::string literal(float value)
{
    char text[64];
    for(int digits = 6; digits <= 9; digits++)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if(std::strtof(text, nullptr) == value)
            break;
    }
    std::string result = text;
    if(result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result + "f";
}

void print_header(int total_strokes)
{
    std::printf(
        "// GLUT's Roman stroke font (GLUT_STROKE_ROMAN): 128 characters, %d strokes.\n"
        "//\n"
        "// GENERATED by tools/stroke_font_capture from Debian's freeglut through its\n"
        "// public API (glutStrokeCharacter in GL_FEEDBACK mode, glutStrokeWidthf);\n"
        "// do not edit, run tools/capture_stroke_font.sh instead. A glyph's centre is\n"
        "// half its advance; top and bottom are GLUT's published metrics.\n"
        "//\n"
        "// The glyph data come from freeglut, under this notice:\n"
        "//\n"
        "// Copyright (c) 1999-2000 Pawel W. Olszta. All Rights Reserved.\n"
        "//\n"
        "// Permission is hereby granted, free of charge, to any person obtaining a\n"
        "// copy of this software and associated documentation files (the \"Software\"),\n"
        "// to deal in the Software without restriction, including without limitation\n"
        "// the rights to use, copy, modify, merge, publish, distribute, sublicense,\n"
        "// and/or sell copies or substantial portions of the Software.\n"
        "//\n"
        "// The above copyright notice and this permission notice shall be included in\n"
        "// all copies or substantial portions of the Software.\n"
        "//\n"
        "// THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
        "// IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
        "// FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL\n"
        "// PAWEL W. OLSZTA BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,\n"
        "// WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF\n"
        "// OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
        "// SOFTWARE.\n"
        "//\n"
        "// Except as contained in this notice, the name of Pawel W. Olszta shall not\n"
        "// be used in advertising or otherwise to promote the sale, use or other\n"
        "// dealings in this Software without prior written authorization from Pawel\n"
        "// W. Olszta.\n"
        "\n"
        "#include \"lumarc/stroke_font.h\"\n"
        "\n"
        "namespace orvane\n"
        "{\n"
        "\n"
        "namespace\n"
        "{\n"
        "using Coord = StrokeFont::Coord;\n"
        "using Stroke = StrokeFont::Stroke;\n"
        "using Char = StrokeFont::Char;\n",
        total_strokes);
}

void print_glyph(int c, const glyph& g)
{
    if(g.strokes.empty())
        return;
    std::printf("\n// %d", c);
    if(c > 32 && c < 127)
        std::printf(" '%c'", c);
    std::printf("\n");
    for(size_t s = 0; s < g.strokes.size(); s++)
    {
        std::printf("const Coord char%d_stroke%zu[] = {", c, s);
        const auto& stroke = g.strokes[s];
        for(size_t i = 0; i < stroke.size(); i++)
        {
            // A long stroke starts on the next line, four coordinates to a line.
            const bool long_stroke = stroke.size() > 3;
            const char* separator = i % 4 == 0 && long_stroke ? (i == 0 ? "\n    " : ",\n    ")
                                    : i == 0                  ? ""
                                                              : ", ";
            std::printf("%s{%s, %s}", separator, literal(stroke[i].x).c_str(), literal(stroke[i].y).c_str());
        }
        std::printf("};\n");
    }
    std::printf("const Stroke char%d[] = {", c);
    for(size_t s = 0; s < g.strokes.size(); s++)
        std::printf("%s{%zu, char%d_stroke%zu}", s ? ", " : "", g.strokes[s].size(), c, s);
    std::printf("};\n");
}

void print_table(const std::vector<glyph>& glyphs)
{
    std::printf("\nconst Char chars[%d] = {\n", char_count);
    for(int c = 0; c < char_count; c++)
    {
        const glyph& g = glyphs[c];
        const std::string strokes = g.strokes.empty() ? "nullptr" : "char" + std::to_string(c);
        std::printf("    {%zu, %s, %s, %s}, // %d\n", g.strokes.size(), strokes.c_str(),
                    literal(g.advance / 2).c_str(), literal(g.advance).c_str(), c);
    }
    std::printf("};\n"
                "} // namespace\n"
                "\n"
                "const StrokeFont::Font& StrokeFont::getFont()\n"
                "{\n"
                "    static const Font gStrokeRoman = {\"Roman\", %d, chars, %s, %s};\n"
                "    return gStrokeRoman;\n"
                "}\n"
                "\n"
                "} // namespace orvane\n",
                char_count, literal(font_top).c_str(), literal(font_bottom).c_str());
}
} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA);
    glutInitWindowSize(64, 64);
    glutCreateWindow("stroke font capture");

    if(std::fabs(glutStrokeHeight(GLUT_STROKE_ROMAN) - (font_top - font_bottom)) > 0.001f)
        fail("glutStrokeHeight differs from top - bottom", -1);

    std::vector<glyph> glyphs;
    int total_strokes = 0;
    for(int c = 0; c < char_count; c++)
    {
        glyph g = capture(c, 1024, 64);
        if(!(capture(c, 512, 96) == g))
            fail("two exact captures disagree", c);
        total_strokes += static_cast<int>(g.strokes.size());
        glyphs.push_back(g);
    }

    if(total_strokes != expected_strokes)
        fail("the stroke count differs from the Roman font's 188", total_strokes);

    print_header(total_strokes);
    for(int c = 0; c < char_count; c++)
        print_glyph(c, glyphs[c]);
    print_table(glyphs);
    return 0;
}
