// The GL recorder itself, as later drawing tests rely on it: installing and
// restoring tables, answers of the entry points that return something, and
// counting without keeping calls.
#include "tests/lumarc/gl_recorder.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;

TEST(GlRecorder, InstallsItselfAndPutsThePreviousTableBack)
{
    // With no recorder alive, the table in force is the libgl one.
    const gl_api* before = &gl();
    EXPECT_EQ(before, &gl_libgl());
    {
        gl_recorder outer;
        const gl_api* recording = &gl();
        EXPECT_NE(recording, before);
        {
            // The newest recorder is installed on top. Calls go to it alone, so outer's count
            // stays at 0.
            gl_recorder inner;
            gl().glFlush();
            EXPECT_EQ(inner.count(gl_entry::glFlush), 1u);
            EXPECT_EQ(outer.count(gl_entry::glFlush), 0u);
        }
        // inner's destructor put outer's table back, not the libgl one.
        EXPECT_EQ(&gl(), recording);
        gl().glFlush();
        EXPECT_EQ(outer.count(gl_entry::glFlush), 1u);
    }
    EXPECT_EQ(&gl(), before);
}

TEST(GlRecorder, AnswersLikeAWorkingContext)
{
    gl_recorder gl_calls;
    GLuint names[3] = {};
    // Both glGen* calls draw on one counter. The two textures get 1 and 2, then the framebuffer
    // gets 3.
    gl().glGenTextures(2, names);
    gl().glGenFramebuffers(1, names + 2);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
    EXPECT_EQ(names[2], 3u);
    EXPECT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl_calls.framebuffer_status = GL_FRAMEBUFFER_UNSUPPORTED;
    EXPECT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_UNSUPPORTED));
    EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(gl_calls.calls[0].is(gl_entry::glGenTextures, 2));
    // rfind at position 0 is a starts-with test. The second argument is the array's address, so
    // only the prefix is fixed.
    EXPECT_EQ(gl_calls.calls[0].text().rfind("glGenTextures(2, ", 0), 0u) << gl_calls.calls[0].text();
}

TEST(GlRecorder, CountingOnlyKeepsNoCalls)
{
    // keep_calls false means counts are kept but no gl_call is stored.
    gl_recorder gl_calls(false);
    gl().glBegin(GL_LINES);
    gl().glVertex2f(1, 2);
    gl().glEnd();
    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_EQ(gl_calls.count(gl_entry::glVertex2f), 1u);
    EXPECT_EQ(gl_calls.count(gl_entry::glBegin), 1u);
}
