/*
 * Tries each message-carrying exception type in turn by pointer cast, which yields null instead of
 * throwing on a mismatch.
 */
#include "appserver/server/ErrorText.h"

#include "appserver/db/Database.h"
#include "platform/rtl/RtlException.h"
#include "appserver/dialect/SqlLexer.h"

QString ErrorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    if (const auto *x = dynamic_cast<const ESqlError *>(&e)) return x->Message();
    if (const auto *x = dynamic_cast<const ESqlDialectError *>(&e)) return x->Message();
    // Any other exception, such as std::runtime_error, has its what() bytes decoded as UTF-8.
    return QString::fromUtf8(e.what());
}
