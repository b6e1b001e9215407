// loadGLExtensions: the names, their order, where
// the pointers go, and a missing entry point reported as false and logged.
#include "lumarc/gl_extensions.h"

#include "core/log.h"
#include "lumarc/gl_api.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using test_support::log_lines;

namespace
{
// Every name fake_lookup is asked for, in call order. SetUp clears it, so each test sees only its
// own requests.
std::vector<std::string> asked;
// When it is set, this is the one name that fake_lookup answers with null. SetUp empties it.
std::string missing;

// Any distinct non-null value will do: nothing is called through them.
void* fake_lookup(const char* name)
{
    asked.push_back(name);
    if(missing == name)
        return nullptr;
    // The address grows by 16 for each request and is taken after the push_back. The 1st request
    // gets 0x1010, the 7th 0x1070 and the 10th 0x10a0, which are the values the tests expect.
    return reinterpret_cast<void*>(0x1000 + 16 * asked.size());
}

class LoadGLExtensions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // loadGLExtensions writes into the libgl table. A copy is kept so that TearDown can put
        // the real pointers back, and no fake address stays behind for a later test.
        saved = gl_libgl();
        asked.clear();
        missing.clear();
        // Turns on the "vantel" channel, which is the name the missing-entry test looks for in the
        // captured line.
        ORVANE_LOG_ENABLE("vantel");
    }
    void TearDown() override { gl_libgl() = saved; }

    gl_api saved;
};
} // namespace

TEST_F(LoadGLExtensions, FetchesTheTenFramebufferEntryPointsInThePartsOrder)
{
    EXPECT_TRUE(loadGLExtensions(&fake_lookup));
    const std::vector<std::string> order = {
        "glBindRenderbuffer",  "glDeleteRenderbuffers", "glGenRenderbuffers",       "glRenderbufferStorage",
        "glBindFramebuffer",   "glDeleteFramebuffers",  "glGenFramebuffers",        "glCheckFramebufferStatus",
        "glFramebufferTexture2D", "glFramebufferRenderbuffer"};
    EXPECT_EQ(asked, order);
    // The first request and the tenth request, so 0x1000 + 16 and 0x1000 + 160.
    EXPECT_EQ(reinterpret_cast<void*>(gl_libgl().glBindRenderbuffer), reinterpret_cast<void*>(0x1010));
    EXPECT_EQ(reinterpret_cast<void*>(gl_libgl().glFramebufferRenderbuffer), reinterpret_cast<void*>(0x10a0));
}

TEST_F(LoadGLExtensions, TheTableInForceSeesThemWhenItIsLibGL)
{
    // With nullptr installed, gl() answers the libgl table. glGenFramebuffers is the 7th name
    // asked for, so it gets 0x1000 + 7 * 16 = 0x1070.
    gl_install(nullptr);
    ASSERT_TRUE(loadGLExtensions(&fake_lookup));
    EXPECT_EQ(reinterpret_cast<void*>(gl().glGenFramebuffers), reinterpret_cast<void*>(0x1070));
}

TEST_F(LoadGLExtensions, AMissingEntryPointIsFalseAndLoggedByName)
{
    // Reporting success here would leave a null pointer to be called
    // at the first render surface.
    log_lines log;
    missing = "glCheckFramebufferStatus";
    EXPECT_FALSE(loadGLExtensions(&fake_lookup));
    // A null answer does not stop the loop. Every later name is still fetched and stored.
    EXPECT_EQ(asked.size(), 10u) << "the rest are still fetched";
    EXPECT_EQ(gl_libgl().glCheckFramebufferStatus, nullptr);
    EXPECT_NE(gl_libgl().glFramebufferTexture2D, nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("vantel"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("glCheckFramebufferStatus"), std::string::npos) << log.lines[0];
}

TEST_F(LoadGLExtensions, TheLinkedEntryPointsNeedNoFetch)
{
    // There is no loadGLExtensions call in this test. These pointers are already filled before any
    // fetch.
    EXPECT_NE(gl_libgl().glBegin, nullptr);
    EXPECT_NE(gl_libgl().glMultiTexCoord2f, nullptr);
    EXPECT_NE(gl_libgl().glDrawElements, nullptr);
}
