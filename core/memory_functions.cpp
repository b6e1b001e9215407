/*
 * Guarded heap behind every global new and delete. Each block is a mem_header, then the caller's
 * bytes, then a 12-byte post guard. Every live block sits in a circular doubly linked list around
 * the_alloc_list. mem_alloc_r writes live guards and links the block; mem_free_r checks the
 * guards, overwrites them with freed ones, unlinks the block and frees it; mem_check_heap checks
 * every listed block. The list is shared by all threads and is changed only under mem_mutex.
 */
#include "core/memory_functions.h"

#include "core/core_assert.h"
#include "core/mutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane
{
namespace
{
// Guards are copied and compared as exactly 12 bytes, so the terminating zero of each pattern
// below is never written.
constexpr uint64_t guard_size = 12;
constexpr char live_pre_guard[] = "G0odAlloCate";
constexpr char live_post_guard[] = "EndoG0odAloc";
constexpr char freed_pre_guard[] = "FreedPreGard";
constexpr char freed_post_guard[] = "p0stFReeGurd";

// Lives in static storage and is never destroyed: blocks freed by static
// destructors late at exit still need it.
mutex& mem_mutex()
{
    alignas(mutex) static unsigned char storage[sizeof(mutex)];
    static mutex* the_mutex = new (storage) mutex;
    return *the_mutex;
}

// The live list's sentinel: a whole header whose links alone are used, so
// walking the list never treats a smaller object as a header.
mem_header the_alloc_list = {&the_alloc_list, &the_alloc_list, nullptr, 0, 0, {}};

constexpr uint64_t mem_header_size()
{
    return sizeof(mem_header);
}

// Per-block overhead is the header plus the post guard. mem_alloc_r checks size against this
// overhead to reject a sum that would wrap.
uint64_t mem_alloc_size_with_guards(uint64_t size)
{
    return size + mem_header_size() + guard_size;
}

char* post_guard_of(mem_header* header)
{
    // The post guard starts right after the caller's size bytes, so it may be unaligned; memcpy
    // and byte compares work there anyway.
    return reinterpret_cast<char*>(header) + mem_header_size() + header->size;
}

void mem_write_guards(mem_header* header, const char* pre_guard, const char* post_guard)
{
    memcpy(header->_guard, pre_guard, guard_size);
    memcpy(post_guard_of(header), post_guard, guard_size);
}

void mem_validate_guards(mem_header* ptr, const char* pre_guard, const char* post_guard)
{
    for(uint32_t i = 0; i < guard_size; i++)
    {
        const uint32_t index = i;
        core_assert(ptr->_guard[i] == pre_guard[index]);
    }
    const char* post_ptr = post_guard_of(ptr);
    for(uint32_t i = 0; i < guard_size; i++)
        core_assert(post_ptr[i] == post_guard[i]);
}

[[noreturn]] void out_of_memory(uint64_t size, const char* file, uint32_t line)
{
    // Prints the request and its source, which is "?" and 0 for the global operators, then aborts.
    // No allocation path here returns null.
    fprintf(stderr, "out of memory (%llu bytes, %s, %u)\n", static_cast<unsigned long long>(size),
            file ? file : "?", line);
    abort();
}
} // namespace

mem_header* mem_get_alloc_ptr(void* block)
{
    return reinterpret_cast<mem_header*>(static_cast<char*>(block) - mem_header_size());
}

mem_header* get_alloc_list()
{
    return &the_alloc_list;
}

void* mem_alloc_r(uint64_t size, const char* file, uint32_t line)
{
    // Rejects a size whose total with header and post guard would not fit in 64 bits, such as
    // UINT64_MAX, before malloc could see a wrapped, small total.
    if(size > UINT64_MAX - mem_alloc_size_with_guards(0))
        out_of_memory(size, file, line);
    auto* header = static_cast<mem_header*>(malloc(mem_alloc_size_with_guards(size)));
    if(!header)
        out_of_memory(size, file, line);

    header->file = file;
    header->line = line;
    header->size = size;
    // The block is private to this thread until it is linked.
    mem_write_guards(header, live_pre_guard, live_post_guard);

    mem_header* sentinel = get_alloc_list();
    mem_mutex().lock();
    // Links the block at the head, just after the sentinel, so the list runs newest first.
    header->next = sentinel->next;
    header->prev = sentinel;
    header->next->prev = header;
    sentinel->next = header;
    mem_mutex().unlock();

    return reinterpret_cast<char*>(header) + mem_header_size();
}

void mem_free_r(void* block)
{
    if(!block)
        return;
    mem_header* header = mem_get_alloc_ptr(block);
    // Checked before the lock, since only this block's own bytes are read. A block freed twice
    // finds the freed pattern here, as long as its memory still holds it, and fails.
    mem_validate_guards(header, live_pre_guard, live_post_guard);

    mem_mutex().lock();
    // Freed guards are written under the lock and before unlinking, so mem_check_heap never finds
    // a listed block without live guards.
    mem_write_guards(header, freed_pre_guard, freed_post_guard);
    header->prev->next = header->next;
    header->next->prev = header->prev;
    mem_mutex().unlock();

    free(header);
}

void* mem_realloc_r(void* block, uint64_t size, const char* file, uint32_t line)
{
    if(!block)
        return mem_alloc_r(size, file, line);
    // Always moves to a new block, even at the same size, copying min(old, new) bytes: growing 10
    // to 40 copies 10, and shrinking 10 to 4 copies 4.
    const uint64_t old_size = mem_get_alloc_ptr(block)->size;
    void* new_block = mem_alloc_r(size, file, line);
    memcpy(new_block, block, old_size < size ? old_size : size);
    mem_free_r(block);
    return new_block;
}

void mem_check_heap()
{
    mem_header* sentinel = get_alloc_list();
    mem_mutex().lock();
    // The lock is held for the whole walk, so no block is linked or unlinked mid-walk.
    for(mem_header* walk = sentinel->next; walk != sentinel; walk = walk->next)
        mem_validate_guards(walk, live_pre_guard, live_post_guard);
    mem_mutex().unlock();
}

char* dup_c_str(const char* text)
{
    const size_t length = strlen(text);
    auto* copy = static_cast<char*>(mem_alloc_r(length + 1, __FILE__, __LINE__));
    memcpy(copy, text, length + 1);
    return copy;
}

} // namespace orvane

// ---- Replaced global allocation functions ----------------------------------
// Every form goes to the guarded heap so that no block escapes it and every
// delete finds the header its new wrote.

namespace
{
// Blocks with an alignment above what malloc gives: over-allocate, align, and
// keep the guarded block's address just before the aligned pointer.
constexpr std::size_t natural_alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* aligned_alloc_guarded(std::size_t size, std::align_val_t alignment)
{
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Alignments up to the default new alignment take the plain path and store no pointer.
    // aligned_free_guarded must get the same alignment to free such a block the same way.
    if(align <= natural_alignment)
        return orvane::mem_alloc_r(size, nullptr, 0);
    char* raw = static_cast<char*>(orvane::mem_alloc_r(size + align + sizeof(void*), nullptr, 0));
    // Rounds raw + sizeof(void*) up to a multiple of align, which is a power of two. With raw
    // 0x1010, align 64 and 8-byte pointers: 0x1010 + 8 + 63 = 0x1057, masked to 0x1040, and raw is
    // stored at 0x1038. The extra align + sizeof(void*) bytes cover the largest shift.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(uintptr_t(align) - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void aligned_free_guarded(void* block, std::align_val_t alignment)
{
    if(!block)
        return;
    if(static_cast<std::size_t>(alignment) <= natural_alignment)
        return orvane::mem_free_r(block);
    // The pointer read here is the one mem_alloc_r returned, so its header and guards are found
    // and checked as usual.
    orvane::mem_free_r(static_cast<void**>(block)[-1]);
}
} // namespace

void* operator new(std::size_t size) { return orvane::mem_alloc_r(size, nullptr, 0); }
void* operator new[](std::size_t size) { return orvane::mem_alloc_r(size, nullptr, 0); }
// The nothrow forms never return null, because a failed allocation aborts in out_of_memory.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return orvane::mem_alloc_r(size, nullptr, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return orvane::mem_alloc_r(size, nullptr, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return aligned_alloc_guarded(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return aligned_alloc_guarded(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return aligned_alloc_guarded(size, a); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return aligned_alloc_guarded(size, a); }

// These forms record the call site's file and line in the header.
void* operator new(std::size_t size, const char* file, int line)
{
    return orvane::mem_alloc_r(size, file, static_cast<uint32_t>(line));
}
void* operator new[](std::size_t size, const char* file, int line)
{
    return orvane::mem_alloc_r(size, file, static_cast<uint32_t>(line));
}

void operator delete(void* block) noexcept { orvane::mem_free_r(block); }
// Every delete form ignores any size argument; the header already holds the size.
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { orvane::mem_free_r(block); }
void operator delete[](void* block, std::size_t) noexcept { orvane::mem_free_r(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { orvane::mem_free_r(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { orvane::mem_free_r(block); }
void operator delete(void* block, std::align_val_t a) noexcept { aligned_free_guarded(block, a); }
void operator delete[](void* block, std::align_val_t a) noexcept { aligned_free_guarded(block, a); }
void operator delete(void* block, std::size_t, std::align_val_t a) noexcept { aligned_free_guarded(block, a); }
void operator delete[](void* block, std::size_t, std::align_val_t a) noexcept { aligned_free_guarded(block, a); }
void operator delete(void* block, std::align_val_t a, const std::nothrow_t&) noexcept { aligned_free_guarded(block, a); }
void operator delete[](void* block, std::align_val_t a, const std::nothrow_t&) noexcept { aligned_free_guarded(block, a); }
// The language calls these only when a constructor throws inside a new-expression that used the
// file-and-line operator new. They free the block like any other.
void operator delete(void* block, const char*, int) noexcept { orvane::mem_free_r(block); }
void operator delete[](void* block, const char*, int) noexcept { orvane::mem_free_r(block); }
