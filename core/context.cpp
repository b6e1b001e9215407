#include "core/context.h"

#include "core/thread_storage.h"

namespace orvane
{

context::context()
    : _page_allocator(), _small_block_allocator(&_page_allocator, this), _string_table(&_page_allocator),
      _arena(&_page_allocator)
{
}

context::~context()
{
    // A thread must never read a destroyed context as its current one.
    if(get_current() == this)
        thread_storage_ptr<context>::set(nullptr);
}

void context::set_current_on_thread()
{
    thread_storage_ptr<context>::set(this);
}

context* context::get_current()
{
    return thread_storage_ptr<context>::get();
}

} // namespace orvane
