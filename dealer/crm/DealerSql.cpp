/*
 * Looks up contacts that would duplicate the one being saved, by sending SQL batches to the
 * server. Each query puts a head of declared variables before a fixed SELECT that refers to them
 * by name, and both go through one helper that turns the server's answer into rows of text. The
 * current company comes from LocalData, so callers don't pass it.
 */
#include "dealer/crm/DealerSql.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/rtl/Variant.h"

namespace {

// Doubles the quotes inside the value, so O'Neil becomes 'O''Neil' and an empty value becomes ''.
QString literal(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The rows the batch answers; none when the server answered none or failed.
QList<QList<QString>> rowsOf(const QString &sql, int columns)
{
    QList<QList<QString>> out;
    Variant rows;
    if (!DM || DM->GetServerMethods()->RequestValue(-1, sql, QString(), Variant::Null(), rows, true) <= 0) return out;
    if (!VarIsArray(rows)) return out;
    // All rows asked for: one array per row.
    for (const Variant &row : rows.Elements()) {
        // Entries that are not arrays are skipped, and a row shorter than asked stays short, so
        // callers check the size before indexing.
        if (!VarIsArray(row)) continue;
        QList<QString> r;
        for (int i = 0; i < columns && i < row.Elements().size(); ++i) r << VarToStr(row.Elements()[i]);
        out << r;
    }
    return out;
}

}   // namespace

// For pId and K-1 this writes DECLARE @pId NVARCHAR(4000) SET @pId = 'K-1' and a line break. Names
// go in unquoted and must be distinct within a batch. Both arguments are filled in one pass, so a
// "%1" inside a value stays as typed.
QString DeclaredValues(const QList<QPair<QString, QString>> &Values)
{
    QString sql;
    for (const auto &v : Values)
        sql += QStringLiteral("DECLARE @%1 NVARCHAR(4000) SET @%1 = %2\r\n").arg(v.first, literal(v.second));
    return sql;
}

// The contact's own Id is excluded, so saving it again doesn't report itself; an empty Contact
// excludes no stored Id but an empty one. The number is compared as given, without trimming here.
QStringList DealerDuplicateNumbers(const QString &Dealer, const QString &Contact, const QString &Number)
{
    const QString sql = DeclaredValues({{QStringLiteral("pDealer"), Dealer},
                                        {QStringLiteral("pComp"), LocalData.CompanyID},
                                        {QStringLiteral("pId"), Contact},
                                        {QStringLiteral("pNumber"), Number}}) +
        QStringLiteral("SELECT id, _Contragent_BulstatEGN FROM dv_CRMContacts_VKLD WHERE _Dealer_Id = @pDealer AND "
                       "Comp_Id = @pComp AND Id <> @pId AND _Contragent_BulstatEGN = @pNumber");
    QStringList ids;
    for (const QList<QString> &r : rowsOf(sql, 2))
        if (!r.isEmpty()) ids << r.first();
    return ids;
}

// A contact matching in several fields comes back once per field, so the list can hold the same Id
// more than once.
QList<TContactDuplicate> ContactDuplicates(const QString &Contact, const QString &Mobile, const QString &Home,
                                           const QString &EMail, const QString &EMailOther, const QString &Number,
                                           const QString &Kind)
{
    // The function takes its arguments by position, so the order in the SELECT matters, not the
    // order declared here. The kind doesn't affect the result on the server, but the function is
    // registered with eight arguments.
    const QString sql = DeclaredValues({{QStringLiteral("pComp"), LocalData.CompanyID},
                                        {QStringLiteral("pId"), Contact},
                                        {QStringLiteral("pMobile"), Mobile},
                                        {QStringLiteral("pHome"), Home},
                                        {QStringLiteral("pMail"), EMail},
                                        {QStringLiteral("pMailOther"), EMailOther},
                                        {QStringLiteral("pNumber"), Number},
                                        {QStringLiteral("pKind"), Kind}}) +
        QStringLiteral("SELECT Cont_Id, Cont_Name, Field FROM fn_CheckDublicateContactFields_Vostrel(@pComp, @pId, "
                       "@pMobile, @pHome, @pMail, @pMailOther, @pNumber, @pKind)");
    QList<TContactDuplicate> out;
    for (const QList<QString> &r : rowsOf(sql, 3))
        if (r.size() == 3) out << TContactDuplicate{r[0], r[1], r[2]};
    return out;
}
