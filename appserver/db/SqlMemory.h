// SqlMemory: SQLite's memory counted per connection.
//
// The library's allocations go through the server's allocator (installed when the library loads, before SQLite
// initialises): each block carries the account it was taken for, so a block freed on another thread or after the
// statement ended is given back to the right account. An allocation made while a thread works for a connection
// (SqlMemoryScope) counts to that connection's account and fails, as SQLite's "out of memory", when the account
// would pass its limit; SQLite gives the memory back and ends the statement with the error. Accounts are never
// freed (a block may outlive its connection), only reused.
#pragma once

#include <QtCore/QtGlobal>
#include <atomic>

struct SqlMemoryAccount {
    std::atomic<qint64> used{0};         // bytes held now
    std::atomic<qint64> limit{0};        // 0: no limit
    std::atomic<bool> exceeded{false};   // an allocation was refused since the flag was cleared
};

// Configures the SQLite library once (memory statistics off, the counting allocator); before the first connection.
void SqlConfigureLibrary();
// True when SQLite took the counting allocator (it was configured before the library initialised).
bool SqlMemoryCounted();

SqlMemoryAccount *SqlAcquireMemoryAccount();
void SqlReleaseMemoryAccount(SqlMemoryAccount *account);

// While it lives, this thread's SQLite allocations count to account (nests; nullptr counts to none).
class SqlMemoryScope {
public:
    explicit SqlMemoryScope(SqlMemoryAccount *account);
    ~SqlMemoryScope();
    SqlMemoryScope(const SqlMemoryScope &) = delete;
    SqlMemoryScope &operator=(const SqlMemoryScope &) = delete;

private:
    SqlMemoryAccount *m_previous;
};
