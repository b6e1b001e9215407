#include "core/context.h"
#include "core/thread.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{
// Reports through its result whether this thread has no current context.
struct current_reader : thread
{
    int32_t run() override { return context::get_current() == nullptr ? 1 : 0; }
};

// Leaves no current context behind for the next test.
struct Context : testing::Test
{
    void TearDown() override { EXPECT_EQ(context::get_current(), nullptr); }
};
} // namespace

TEST_F(Context, AllocatorsShareTheContextsPages)
{
    context engine;
    small_block_allocator<context>* const blocks = engine.get_small_block_allocator();
    void* const block = blocks->allocate(24);
    EXPECT_EQ(small_block_allocator<context>::get_reference_pointer(block), &engine);
    EXPECT_EQ(engine.get_page_allocator()->get_pages_used(), 2u) << "one data page and its status page";
    // The block is still in use when the context goes: the small-block
    // allocator returns its pages before the page allocator checks them.
}

TEST_F(Context, CurrentContextIsPerThread)
{
    EXPECT_EQ(context::get_current(), nullptr);
    context engine;
    engine.set_current_on_thread();
    EXPECT_EQ(context::get_current(), &engine);

    current_reader reader;
    reader.start();
    reader.join();
    EXPECT_EQ(reader.get_result(), 1) << "another thread sees no current context";
}

TEST_F(Context, DestroyingTheCurrentContextClearsIt)
{
    context kept;
    kept.set_current_on_thread();
    {
        context other;
    }
    EXPECT_EQ(context::get_current(), &kept) << "destroying another context changes nothing";
    {
        context engine;
        engine.set_current_on_thread();
    }
    EXPECT_EQ(context::get_current(), nullptr);
}
