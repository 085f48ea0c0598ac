// The posting of a sale document (srv_PostSale, Posting.cpp) as the server's own routines call it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class Database;
struct SqlResult;
class Variant;

// srv_PostSale's posting of the invoice an order buffer's posting wrote for it (its id the buffer's with "-INV"),
// with the right of the buffer's screens: its item lines take no goods out of the store, as the order's shipments
// took them. Only srv_PostSaleOrder calls it; a client's srv_PostSale never names a buffer.
SqlResult PostOrderBufferInvoice(Database &db, const QList<Variant> &args, const QString &buffer);
