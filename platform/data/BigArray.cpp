#include "platform/data/BigArray.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

size_t roundUp(size_t n, size_t to)
{
    if (n > SIZE_MAX - (to - 1)) throw std::bad_alloc();
    return (n + to - 1) / to * to;
}

#ifdef __linux__
char *alignUp(void *p)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char *>((a + TBigArrayBlock::kHugePage - 1) & ~uintptr_t(TBigArrayBlock::kHugePage - 1));
}

// Unmaps the parts of the reservation [raw, raw + span) around [keep, keep + bytes).
void trimReservation(char *raw, size_t span, char *keep, size_t bytes)
{
    if (keep > raw) munmap(raw, size_t(keep - raw));
    char *const tail = keep + bytes;
    if (tail < raw + span) munmap(tail, size_t(raw + span - tail));
}

// Huge pages are advice: where the kernel refuses it the block keeps ordinary pages.
void adviseHuge(void *p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// A fresh mapping of `bytes` (a multiple of the huge page size) at a huge page boundary, or nullptr.
void *mapAligned(size_t bytes)
{
    const size_t span = bytes + TBigArrayBlock::kHugePage;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    char *const p = alignUp(raw);
    trimReservation(static_cast<char *>(raw), span, p, bytes);
    adviseHuge(p, bytes);
    return p;
}

// Grows a mapped block without copying: in place when the addresses after it are free, otherwise moved (page
// tables only) to a huge page boundary. nullptr when the kernel refuses both.
void *remapLarger(void *old, size_t oldBytes, size_t bytes)
{
    void *p = mremap(old, oldBytes, bytes, 0);
    if (p != MAP_FAILED) {
        adviseHuge(p, bytes);
        return p;
    }
    const size_t span = bytes + TBigArrayBlock::kHugePage;
    void *raw = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    char *const target = alignUp(raw);
    p = mremap(old, oldBytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (p == MAP_FAILED) {
        munmap(raw, span);
        return nullptr;
    }
    trimReservation(static_cast<char *>(raw), span, target, bytes);
    adviseHuge(p, bytes);
    return p;
}
#endif

}   // namespace

void TBigArrayBlock::Grow(size_t want, size_t keep)
{
    if (want <= bytes) return;
#ifdef __linux__
    if (want >= kMapBytes) {
        const size_t len = roundUp(want, kHugePage);
        if (mapped) {
            if (void *q = remapLarger(p, bytes, len)) {
                p = q;
                bytes = len;
                return;
            }
        }
        if (void *q = mapAligned(len)) {
            if (keep) std::memcpy(q, p, keep);
            Release();
            p = q;
            bytes = len;
            mapped = true;
            return;
        }
        if (mapped) {
            // No new mapping to be had: a heap block then, if there is one.
            void *q = std::malloc(want);
            if (!q) throw std::bad_alloc();
            if (keep) std::memcpy(q, p, keep);
            Release();
            p = q;
            bytes = want;
            return;
        }
    }
#endif
    void *q = std::realloc(p, want);
    if (!q) throw std::bad_alloc();
    p = q;
    bytes = want;
}

void TBigArrayBlock::Release() noexcept
{
#ifdef __linux__
    if (mapped)
        munmap(p, bytes);
    else
#endif
        std::free(p);
    p = nullptr;
    bytes = 0;
    mapped = false;
}
