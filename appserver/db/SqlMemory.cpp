/*
 * Puts a malloc-based allocator under SQLite that charges each block to the account noted in a
 * header in front of it. SqlMemoryScope sets the calling thread's current account; xMalloc charges
 * that one and stores it in the block, while xFree and xRealloc go by the stored one.
 * SqlConfigureLibrary must run before SQLite initialises, because sqlite3_config is refused after
 * that.
 */
#include "appserver/db/SqlMemory.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

thread_local SqlMemoryAccount *tl_account = nullptr;
std::atomic<bool> g_counted{false};

// Every block starts with this header: its size and its account. 16 bytes keep the block 16-byte aligned.
struct Header {
    qint64 size;
    SqlMemoryAccount *account;
};
static_assert(sizeof(Header) == 16);

// p must come from xMalloc or xRealloc: the header is read from the 16 bytes just before it.
Header *headerOf(void *p)
{
    return reinterpret_cast<Header *>(static_cast<char *>(p) - sizeof(Header));
}

// Adds first and checks afterwards, so two threads charging one account cannot both slip under the
// limit. With limit 1000 and 900 used, a request for 200 makes 1100, is taken back to 900 and
// refused; one for 100 passes. A negative n is never refused.
bool take(SqlMemoryAccount *a, qint64 n)
{
    if (!a) return true;
    const qint64 limit = a->limit.load(std::memory_order_relaxed);
    const qint64 now = a->used.fetch_add(n, std::memory_order_relaxed) + n;
    if (limit > 0 && n > 0 && now > limit) {
        a->used.fetch_sub(n, std::memory_order_relaxed);
        a->exceeded.store(true, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void *xMalloc(int n)
{
    if (n <= 0) return nullptr;
    SqlMemoryAccount *a = tl_account;
    if (!take(a, n)) return nullptr;
    auto *h = static_cast<Header *>(std::malloc(size_t(n) + sizeof(Header)));
    if (!h) {
        take(a, -qint64(n));
        return nullptr;
    }
    h->size = n;
    h->account = a;
    return h + 1;
}

void xFree(void *p)
{
    if (!p) return;
    Header *h = headerOf(p);
    if (h->account) h->account->used.fetch_sub(h->size, std::memory_order_relaxed);
    std::free(h);
}

void *xRealloc(void *p, int n)
{
    if (!p) return xMalloc(n);
    if (n <= 0) {
        xFree(p);
        return nullptr;
    }
    Header *h = headerOf(p);
    SqlMemoryAccount *a = h->account;
    const qint64 delta = qint64(n) - h->size;
    // Growth is charged before the block is touched, so a refusal leaves the old block valid, as
    // SQLite expects of a failed realloc.
    if (delta > 0 && !take(a, delta)) return nullptr;
    auto *moved = static_cast<Header *>(std::realloc(h, size_t(n) + sizeof(Header)));
    if (!moved) {
        if (delta > 0) take(a, -delta);
        return nullptr;
    }
    // A shrink is credited only once realloc has succeeded; until then the block still has its old
    // size.
    if (delta < 0 && a) a->used.fetch_add(delta, std::memory_order_relaxed);
    moved->size = n;
    return moved + 1;
}

int xSize(void *p)
{
    return p ? int(headerOf(p)->size) : 0;
}
int xRoundup(int n)
{
    // Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
    return (n + 7) & ~7;
}
int xInit(void *)
{
    return SQLITE_OK;
}
void xShutdown(void *) {}

std::mutex g_poolMu;
std::deque<SqlMemoryAccount> g_accounts;   // stable addresses; never shrinks
std::vector<SqlMemoryAccount *> g_free;

}   // namespace

void SqlConfigureLibrary()
{
    static const bool done = [] {
        // SQLite's memory statistics count every allocation under one lock that all connections share; the server
        // reads none, so they are off.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        static const sqlite3_mem_methods methods = {xMalloc,  xFree, xRealloc,  xSize,
                                                    xRoundup, xInit, xShutdown, nullptr};
        g_counted = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
        return true;
    }();
    Q_UNUSED(done);
}

bool SqlMemoryCounted()
{
    return g_counted;
}

SqlMemoryAccount *SqlAcquireMemoryAccount()
{
    std::lock_guard lock(g_poolMu);
    SqlMemoryAccount *a;
    if (!g_free.empty()) {
        a = g_free.back();
        g_free.pop_back();
    } else {
        a = &g_accounts.emplace_back();
    }
    a->used = 0;
    a->limit = 0;
    a->exceeded = false;
    return a;
}

void SqlReleaseMemoryAccount(SqlMemoryAccount *account)
{
    if (!account) return;
    account->limit = 0;
    std::lock_guard lock(g_poolMu);
    g_free.push_back(account);
}

// Scopes on a thread must end in the reverse order of their creation, since each restores the
// account it found.
SqlMemoryScope::SqlMemoryScope(SqlMemoryAccount *account) : m_previous(tl_account)
{
    tl_account = account;
}

SqlMemoryScope::~SqlMemoryScope()
{
    tl_account = m_previous;
}
