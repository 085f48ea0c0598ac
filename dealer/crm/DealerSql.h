// The dealer CRM screens' free SQL: each typed value goes to the server as a variable of the batch (DECLARE and
// SET), which the server binds by name; no value becomes part of a statement's text.
#pragma once

#include "dealer/DealrixExport.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The batch's head declaring each (name, value) as an NVARCHAR variable @name set to the value.
DEALRIX_API QString DeclaredValues(const QList<QPair<QString, QString>> &Values);

// The ids of the other contacts (Id other than Contact) of the dealer in the current company with the number.
DEALRIX_API QStringList DealerDuplicateNumbers(const QString &Dealer, const QString &Contact, const QString &Number);

// A contact that shares a phone, an e-mail address or the number with the one being saved.
struct TContactDuplicate {
    QString Id, Name, Field;
};
// The rows of fn_CheckDublicateContactFields_Vostrel for the current company; none when the server gave none.
DEALRIX_API QList<TContactDuplicate> ContactDuplicates(const QString &Contact, const QString &Mobile,
                                                       const QString &Home, const QString &EMail,
                                                       const QString &EMailOther, const QString &Number,
                                                       const QString &Kind);
