#pragma once
// The guarded heap. Every block the program's own code allocates carries a
// 48-byte header (live-list links, call site, size, pre-guard) before the
// caller's bytes and a 12-byte post-guard after them. All live blocks sit on
// one process-wide list that mem_check_heap verifies; a damaged guard stops
// the program. The global allocation operators are replaced to come here.
//
// Program code allocates with the call-site forms:
//   T* p = new(__FILE__, __LINE__) T(args);
//   T* a = new(__FILE__, __LINE__) T[n];

#include <cstddef>
#include <cstdint>
#include <new>

namespace orvane
{

// Returns size uninitialised bytes. Running out of memory is fatal.
void* mem_alloc_r(uint64_t size, const char* file, uint32_t line);
// Frees a block from mem_alloc_r after checking its guards; null is ignored.
void mem_free_r(void* block);
// Always allocates a new block, copies the smaller size and frees the old one.
void* mem_realloc_r(void* block, uint64_t size, const char* file, uint32_t line);
// Verifies the guards of every live block.
void mem_check_heap();
// A guarded copy of a zero-terminated text.
char* dup_c_str(const char* text);

// The front of every block. Exposed for diagnostics and tests only.
struct mem_header
{
    mem_header* next;
    mem_header* prev;
    const char* file;
    uint64_t size;
    uint32_t line;
    char _guard[12];
};
static_assert(sizeof(mem_header) == 48, "the caller's bytes start 48 bytes into a block");

// The list's sentinel: its next is the newest live block.
mem_header* get_alloc_list();
// The header of a caller's pointer.
mem_header* mem_get_alloc_ptr(void* block);

} // namespace orvane

// Call-site forms of the allocation operators.
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
// Called only when a constructor throws out of a call-site new.
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;
