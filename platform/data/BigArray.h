// Growable array of plain values for the record store's per-record arrays (internal to platform/data).
//
// A dataset of a million records keeps a few dozen arrays of several megabytes each (cells, text arenas, the
// natural order, the views). Small arrays live on the heap; from TBigArrayBlock::kMapBytes on an array gets its
// own memory mapping, aligned to 2 MiB and advised for transparent huge pages, so the kernel backs it with
// 2 MiB pages (512 times fewer first-touch page faults) where it can. A mapped array grows by remapping: the
// kernel moves the page tables, nothing is copied and the pages already touched are not touched again. When
// mapping, remapping or the advice is refused, the array falls back to ordinary pages or a copy.
#pragma once

#include "platform/data/DataExport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// The memory of one array: bytes is the usable size (a mapped block's length).
struct CORVAN_DATA_API TBigArrayBlock {
    static constexpr size_t kMapBytes = size_t(1) << 20;   // from this size on a block is mapped
    static constexpr size_t kHugePage = size_t(2) << 20;

    void *p = nullptr;
    size_t bytes = 0;
    bool mapped = false;

    // Makes the block hold at least `want` bytes, keeping its first `keep` bytes; raises std::bad_alloc.
    void Grow(size_t want, size_t keep);
    void Release() noexcept;
};

template <class T> class CORVAN_DATA_API TBigArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "TBigArray holds plain values only");

public:
    using value_type = T;
    using iterator = T *;
    using const_iterator = const T *;
    using size_type = size_t;

    TBigArray() = default;
    TBigArray(const TBigArray &o) { Assign(o.begin(), o.size()); }
    TBigArray(TBigArray &&o) noexcept { swap(o); }
    TBigArray(const T *first, const T *last) { Assign(first, size_t(last - first)); }
    TBigArray &operator=(const TBigArray &o)
    {
        if (this != &o) {
            m_size = 0;
            Assign(o.begin(), o.size());
        }
        return *this;
    }
    TBigArray &operator=(TBigArray &&o) noexcept
    {
        swap(o);
        return *this;
    }
    ~TBigArray() { m_block.Release(); }

    void swap(TBigArray &o) noexcept
    {
        std::swap(m_block, o.m_block);
        std::swap(m_size, o.m_size);
    }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_block.bytes / sizeof(T); }
    bool empty() const { return m_size == 0; }
    T *data() { return static_cast<T *>(m_block.p); }
    const T *data() const { return static_cast<const T *>(m_block.p); }
    T *begin() { return data(); }
    T *end() { return data() + m_size; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + m_size; }
    T &operator[](size_t i) { return data()[i]; }
    const T &operator[](size_t i) const { return data()[i]; }
    T &back() { return data()[m_size - 1]; }
    const T &back() const { return data()[m_size - 1]; }

    void clear() { m_size = 0; }
    void reserve(size_t n)
    {
        if (n > capacity()) Reallocate(n);
    }
    void pop_back() { --m_size; }
    void push_back(const T &v)
    {
        if (m_size == capacity()) {
            const T copy = v;   // v may live in this array
            GrowFor(m_size + 1);
            data()[m_size++] = copy;
        } else {
            data()[m_size++] = v;
        }
    }
    template <class... A> T &emplace_back(A &&...a)
    {
        push_back(T{std::forward<A>(a)...});
        return back();
    }
    void resize(size_t n) { resize(n, T()); }
    void resize(size_t n, const T &v)
    {
        if (n > m_size) {
            const T copy = v;
            if (n > capacity()) GrowFor(n);
            for (T *p = data() + m_size, *e = data() + n; p != e; ++p) *p = copy;
        }
        m_size = n;
    }
    T *insert(const T *pos, const T &v)
    {
        const size_t at = size_t(pos - data());
        const T copy = v;
        if (m_size == capacity()) GrowFor(m_size + 1);
        T *p = data() + at;
        std::memmove(static_cast<void *>(p + 1), p, (m_size - at) * sizeof(T));
        *p = copy;
        ++m_size;
        return p;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    T *insert(const T *pos, It first, It last)
    {
        const size_t at = size_t(pos - data());
        if constexpr (std::is_same_v<It, T *> || std::is_same_v<It, const T *>) {
            const uintptr_t src = reinterpret_cast<uintptr_t>(first);
            if (first != last && src >= reinterpret_cast<uintptr_t>(data()) &&
                src < reinterpret_cast<uintptr_t>(end())) {
                const TBigArray copy(first, last);   // a part of this array: taken before it moves
                return insert(data() + at, copy.begin(), copy.end());
            }
        }
        const size_t n = size_t(std::distance(first, last));
        if (n == 0) return data() + at;
        if (m_size + n > capacity()) GrowFor(m_size + n);
        T *p = data() + at;
        std::memmove(static_cast<void *>(p + n), p, (m_size - at) * sizeof(T));
        for (T *q = p; first != last; ++first, ++q) *q = *first;
        m_size += n;
        return p;
    }
    T *erase(const T *pos)
    {
        T *p = data() + (pos - data());
        std::memmove(static_cast<void *>(p), p + 1, (m_size - size_t(p - data()) - 1) * sizeof(T));
        --m_size;
        return p;
    }

private:
    void GrowFor(size_t n)
    {
        const size_t cap = capacity();
        Reallocate(n > cap * 2 ? n : (cap * 2 > 16 ? cap * 2 : 16));
    }
    void Reallocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        m_block.Grow(n * sizeof(T), m_size * sizeof(T));
    }
    void Assign(const T *src, size_t n)
    {
        reserve(n);
        if (n) std::memcpy(static_cast<void *>(data()), src, n * sizeof(T));
        m_size = n;
    }

    TBigArrayBlock m_block;
    size_t m_size = 0;
};
