// The steps every posting routine of the server takes alike, in one place: the sale posting (sales/posting/server),
// the purchase posting (purchase/server) and the payment journals (PaymentPosting.cpp) run on them, and so does every
// posting that comes after them. A posting runs inside the server's one unit of work: each writer below writes into
// it, and a refusal (Refuse) raises, so that the server rolls back everything the routine wrote.
//
//   - values: amounts as exact cents, quantities as thousandths, the system's rounding (half away from zero);
//   - the caller: the session's own company and user with the right of the screen that calls (CheckRoutineCaller);
//   - the day: the posting day of a document (yyyymmdd) and the closed-period refusal (fn_PostingDateClosedText);
//   - the number: the next number of the sub-document's or the setup's posted series, passing over a number the
//     posted documents of the company hold already, whoever drew it (NextDocumentNo);
//   - the accounts: from the general posting setup (G_LPostingSetup) and the VAT posting setup (G_VATPostingSetup) of
//     the posting groups and from the contragent's posting group (G_ContragentPostingGroup); a setup row without the
//     account refuses naming the row;
//   - the stock: item entries in the document's store, of their kind, for its contragent; a store going below 0
//     refused where the company's one setting (C_CompanySetup.AllowNegativeQTY) does not allow it;
//   - the writers of the entries: item and value entries, general-ledger and VAT entries, contragent entries and their
//     applications, the document the VAT ledgers list (G_VATDocument), the posting log;
//   - the annulment writer: reverses exactly what the postings of the documents wrote (ReverseDocuments), and annuls
//     the payments a document's posting made or, when the caller asks (DefParam 1), the journals' payments of it.
#pragma once

#include "appserver/db/RoutineChecks.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class Database;
struct SqlResult;

namespace PostingKit {

// ---- values ---------------------------------------------------------------------------------------------------------

// A number given as a number or as text ("12.50", "12,50"); Null, Empty and text that is no number count 0 and set
// *ok false.
double NumberOf(const Variant &v, bool *ok = nullptr);
// Hundredths (of a currency unit, of a percent), thousandths (of a quantity) and ten-thousandths (of a unit price) as
// exact whole numbers.
qint64 Hundredths(const Variant &v);
qint64 Thousandths(const Variant &v);
qint64 TenThousandths(const Variant &v);
// n / d rounded half away from zero (d > 0): the system's rounding on exact values.
qint64 DivRound(__int128 n, qint64 d);
Variant Money(qint64 cents);
QString MoneyText(qint64 cents);
// The VAT of a base at a rate (both in hundredths): rounded to the cent, half away from zero.
qint64 VatOf(qint64 baseCents, qint64 rateHundredths);

// ---- answers and refusals -------------------------------------------------------------------------------------------

// One answer row [Result, Value1, ...].
SqlResult Answer(const QList<Variant> &row);
// One answer row under the names given.
SqlResult Answer(const QStringList &names, const QList<Variant> &row);
// The text of a message of the server's rows (S_Constants, its Bulgarian caption), "%1".. replaced by the values.
QString Message(Database &db, const char *key, const QString &fallback, const QStringList &values = {});
// Raises the refusal: the server rolls back everything the routine wrote and hands the text to the client.
[[noreturn]] void Refuse(Database &db, const char *key, const QString &fallback, const QStringList &values = {});

// ---- the caller and the day -------------------------------------------------------------------------------------------

// The caller of a posting routine called with (company, bgroup, user, session, ...): the session's own company and
// user holding the right on one of the screens (CheckRoutineCaller of appserver/db/RoutineChecks.h).
RoutineCaller PostingCaller(Database &db, const QString &routine, const QList<Variant> &args, RoutineRight right,
                            const QList<int> &forms, const std::function<QString()> &refusal = {});
// Whether the caller may take a cash payment: an administrator, or a user the company marks as its cashier
// (N_Users.is_Cashier = 1, the flag the client reads from the user's settings). Always the caller's own user; the
// server's own call without a session that names no user is not checked (as CheckRoutineCaller checks no right).
bool CallerIsCashier(Database &db, const RoutineCaller &caller);
// Refuses a posting that takes a cash payment for a caller who is not the company's cashier (err_NotCashier).
void RefuseUnlessCashier(Database &db, const RoutineCaller &caller);
// Whether a payment row of a split pays in cash: by its method's own settings (N_CashBankOperation.DirectPay, the row of
// the business group first); the flag the caller sent counts only for a method the company has no settings of.
bool PaymentMethodTakesCash(Database &db, const QString &company, const QString &group, const QString &method,
                            bool sent);

// A date the client sends (a date value, "yyyymmdd[ hh:nn:ss]" or "dd.mm.yyyy") as the day it names (yyyymmdd):
// postings are dated by the day, without a time of day. Empty for a missing date; a text that names no day is refused
// with what.
QString DayOf(Database &db, const Variant &v, const QString &what);
QString Today(Database &db);
QString NowText(Database &db);
// Refuses a posting or annulment of the document dated on the day when the day is in the company's closed period
// (fn_PostingDateClosedText of PostingPeriod.h: the last closed day, a closed accounting period, the GL setup's
// allowed posting dates), with the rule's one message.
void RefuseClosedDate(Database &db, const QString &company, const QString &day, const QString &document);
// The id of the row the last INSERT wrote.
qint64 LastId(Database &db);
// Records a posting or an annulment in the server's posting log (S_PostingLog, the server's own record).
void LogPosting(Database &db, const QList<Variant> &args, const char *method, const QString &doc, const QString &params,
                const QString &descr = QString(), const Variant &date = Variant::Null());

// ---- numbers ----------------------------------------------------------------------------------------------------------

// The posted series of a document: the posted series of its sub-document (N_SubDocument.Post_Series_Id of the side,
// 0 sales, 1 purchases), else the company's posting series (C_PostingSetup.PostingSeries_Id); empty for none.
QString PostedSeries(Database &db, const QString &company, const QString &subDocument, int side);

// Where a posted number may be held already: a table and its number column (of the company's rows).
struct TTakenNumbers {
    QString table;
    QString column = QStringLiteral("DocumentNo");
};

// The next number of a series of the company for document docNo. The series keeps one counter for the company
// (N_SeriesNo under the empty business group), continued from the highest number any business group drew from it;
// a number that a document of the company in one of the taken tables holds already is passed over, whoever drew it.
// The counters of the business groups are raised to it, so that a later draw of any of them goes on after it. Two
// sessions never take one number: the server's unit of work holds the write lock from the counter's read to the
// commit. Refused (naming the series and the document): a series of another company or none, an inactive series, a
// series whose numbers are used up (the next would be longer than its NoLength).
QString NextDocumentNo(Database &db, const QString &company, const QString &series, const QString &docNo,
                       const QList<TTakenNumbers> &taken);

// ---- accounts ---------------------------------------------------------------------------------------------------------

// The account of a column of the general posting setup (G_LPostingSetup) for a general business and product posting
// group: the row's account; fallback when the company has no row for the pair (or no setup table); a row without
// the account is refused naming the row, the column and the document.
QString GeneralAccount(Database &db, const QString &company, const QString &busGroup, const QString &prodGroup,
                       const QString &column, const QString &fallback, const QString &document);
// The account of a column of the VAT posting setup (G_VATPostingSetup) for a VAT business and product posting group,
// as GeneralAccount.
QString VATAccount(Database &db, const QString &company, const QString &busGroup, const QString &prodGroup,
                   const QString &column, const QString &fallback, const QString &document);

// ---- writers ----------------------------------------------------------------------------------------------------------

// The document a posting writes entries of: its company, id, number, posting day, the business group it posts in
// (its contragent entries'), its contragent and the store its goods move in (the business group when empty); the
// transaction its general-ledger entries are written in: 0 the document's one (that of its first entry), else the
// number given (a document posted in steps, each step a transaction of its own: NewTransactionNo).
struct TPostedDocument {
    QString company, id, number, day, group, contragent, store;
    qint64 transaction = 0;
};

// The company's next general-ledger transaction number, for a step of a document posted in steps.
qint64 NewTransactionNo(Database &db, const QString &company);

// The kinds of item entries (G_LItemEntry.EntryType).
enum class ItemEntryKind { Purchase = 0, Sale = 1, PositiveAdjustment = 2, NegativeAdjustment = 3, Transfer = 4 };

// An item entry of the document (quantity in the item's base unit, below 0 going out) in the document's store, for
// its contragent; its id.
qint64 WriteItemEntry(Database &db, const TPostedDocument &doc, ItemEntryKind kind, const QString &item,
                      const QString &description, double quantity);
// The value entry of an item entry: its cost (cents, below 0 going out) and sales amount.
void WriteValueEntry(Database &db, const TPostedDocument &doc, ItemEntryKind kind, qint64 itemEntry,
                     const QString &item, double quantity, qint64 costCents, qint64 salesCents);
// The account of a column of the contragent's posting group (G_ContragentPostingGroup: ReceivablesAccount,
// PayablesAccount); fallback for a contragent without a posting group (or none given); a posting group without the
// account is refused naming the group, the column and the document.
QString ContragentAccount(Database &db, const QString &company, const QString &contragent, const QString &column,
                          const QString &fallback, const QString &document);
// The cash desk's account of a payment in cash, the bank's of one by transfer or card.
QString CashAccount();
QString BankAccount();

// A general-ledger entry of the document (its id and number given: a payment a posting makes is a document of its
// own). Each writer of the document's entries completes them (CompleteGLEntries).
void WriteGLEntry(Database &db, const TPostedDocument &doc, const QString &account, const QString &description,
                  qint64 debitCents, qint64 creditCents);
// The same, kept under an analytic dimension of the account (G_LAccountDimension: a customer's advance payment).
void WriteGLEntry(Database &db, const TPostedDocument &doc, const QString &account, const QString &description,
                  qint64 debitCents, qint64 creditCents, const QString &dimension);
// The same for a document in a foreign currency that has no contragent entry to give its rate (a funds transfer):
// the entry's amounts in the document's currency (cents) are given with it, and the completion keeps them.
void WriteGLEntry(Database &db, const TPostedDocument &doc, const QString &account, const QString &description,
                  qint64 debitCents, qint64 creditCents, qint64 currencyDebitCents, qint64 currencyCreditCents);
// What stays on an analytic dimension of an account of the company: its entries' credit less their debit, in cents
// (a customer's advance payment: what the advance invoices took less what the invoices deducted; reversals count).
qint64 DimensionBalance(Database &db, const QString &company, const QString &account, const QString &dimension);
// What the document's general-ledger entries carry beside their amounts, worked out again from what its posting has
// written so far (each writer of its entries calls it, so that the last write leaves them whole):
//   - the document kind (DocumentType): its contragent entry's (1 invoice, 2 credit memo, 3 debit memo, 4 payment,
//     5 refund), else that of the document the VAT ledgers list (G_VATDocument.DocType 01, 03, 02: 1, 2, 3), else 0;
//   - the balancing account (Bal_AccountType 2, Bal_AccountNo): the account of the largest entry on the other side of
//     its transaction;
//   - the source (SourceType 1, SourceNo): its contragent entry's contragent;
//   - the amounts in the document's currency (Add_Currency*): at the rate of its contragent entry's amount in a
//     foreign currency, else those the entry was written with (a document without a contragent entry in a foreign
//     currency), else the amounts themselves;
//   - the VAT groups of a document with VAT entries: the contragent's VAT business group (else the VAT posting
//     setup's of its rate, the GL setup's first) and the setup's product group of the group and the rate.
// Reversals keep what the entries they reverse carried.
void CompleteGLEntries(Database &db, const QString &company, const QString &document);
// The statements CompleteGLEntries runs, for the entries their WHERE clause is narrowed to (the demo data completes
// every demo entry with them): the first with the VAT ledgers' documents and the VAT groups when the database has
// their tables.
QString LedgerEntryCompletion(bool withVATDocuments, bool withVATGroups);
QString LedgerEntryVATProductGroup();
// A VAT entry of the document: its base and VAT at a rate (hundredths of a percent).
void WriteVATEntry(Database &db, const TPostedDocument &doc, qint64 baseCents, qint64 vatCents, qint64 rate);

// A contragent entry: Gen_PostingType 0 vendor, 1 customer; DocumentType 1 invoice, 4 payment.
struct TContragentEntry {
    int postingType = 1;
    int documentType = 1;
    QString externalNo, description, dueDay;
    qint64 cents = 0;
    QString currency;   // a foreign currency, with the amount in it
    qint64 currencyCents = 0;
};
// Writes the contragent entry of the document (open); its id.
qint64 WriteContragentEntry(Database &db, const TPostedDocument &doc, const TContragentEntry &entry);
// Applies an amount (cents, the sign taken off the entry's remaining) of a contragent entry against another: one
// application row on the entry; the entry is closed once nothing is left of it.
void ApplyEntries(Database &db, const QString &company, const QString &contragent, const QString &day,
                  const QString &document, qint64 entry, qint64 against, qint64 cents, const QString &user,
                  const QString &now);
// Applies a payment's entry and the entry it pays against each other (cents the payment takes off, with the sign of
// the paid entry's remaining).
void SettleEntries(Database &db, const QString &company, const QString &contragent, const QString &day,
                   const QString &document, qint64 paid, qint64 payment, qint64 cents, const QString &user,
                   const QString &now);

// Lists a posted document for a VAT ledger (G_VATDocument, when the database has it): side 1 sales, 0 purchases;
// docType the ledger's kind of document ('01' invoice, '02' debit memo, '03' credit memo).
void WriteVATDocument(Database &db, const QString &company, const QString &document, int side, const QString &number,
                      const Variant &date, const QString &contragent, bool goods, const QString &vatKind,
                      const QString &docType = QStringLiteral("01"));

// ---- fixed assets (FixedAssetEntries.cpp) ------------------------------------------------------------------------------

// A fixed-asset entry to write: the asset, its depreciation book (the asset's default book when empty), the posting
// type (1 acquisition, 2 depreciation, 3 write-down, 4 increase, 5 disposal), the amount by which the asset's value in
// the book moves (cents, a depreciation below 0), the days a depreciation covers, its posting group and text.
struct TFAEntry {
    QString asset, book, postGroup, description, documentDate;
    int postingType = 0;
    qint64 cents = 0;
    int deprDays = 0;
};
// The one writer of fixed-asset entries (G_LFAEntry), checked before it writes: an asset the company keeps, neither
// blocked nor inactive, kept in the book; a depreciation dated after the book's last one standing; the asset's value
// in the book not below 0 unless the book allows it (AllowDeprBelowZero). A refusal names the asset and the document.
// glIntegrated says whether the caller put the posting in the general ledger. Its id; the book it took in *book.
qint64 WriteFAEntry(Database &db, const TPostedDocument &doc, const TFAEntry &entry, bool glIntegrated,
                    QString *book = nullptr);
// Whether the book puts a posting type in the general ledger (N_DepreciationBook: G_LIntegr_AcqCost, _Depr,
// _Decrease, _Increase, _Realize for types 1, 2, 3, 4, 5); true where the company keeps no books (every posting
// goes to the ledger).
bool BookIntegrates(Database &db, const QString &company, const QString &book, int postingType);
// The day (yyyymmdd) of the last depreciation standing of the asset in the book; empty for none.
QString LastDepreciationDay(Database &db, const QString &company, const QString &asset, const QString &book);
// The asset's value in the book, cents.
qint64 BookValue(Database &db, const QString &company, const QString &asset, const QString &book);

// ---- stock ------------------------------------------------------------------------------------------------------------

// Whether the company lets a store's stock go below 0 (C_CompanySetup.AllowNegativeQTY, the one setting of it).
bool AllowsNegativeStock(Database &db, const QString &company);

// What a posting takes out of a store: an item and its quantity (thousandths of the base unit, above 0).
struct TStockTaken {
    QString item;
    qint64 quantity = 0;
};
// Refuses the posting of document docNo (nothing written) when it would take the store's stock of an item below 0
// and the company does not allow it, naming the item, the store and the quantities; items that keep no stock
// (services, product class 'УСЛ') are passed over. A store's stock is the sum of its item entries, as the stock view
// G_LItemEntry_0 gives it: an entry without a store counts under the empty store only.
void RefuseStoreBelowZero(Database &db, const QString &company, const QString &store, const QString &docNo,
                          const QList<TStockTaken> &taken);
// The same for the annulment of a document that brought the stock in (a purchase): what its item entries brought into
// each store goes out again, refused (naming the item and the store) where a store would go below 0.
void RefuseAnnulmentBelowZero(Database &db, const QString &company, const QString &document, const QString &docNo);

// ---- the annulment writer ---------------------------------------------------------------------------------------------

// Reverses on the day every entry the documents' postings wrote (documents: an SQL sub-query of their ids, ?1 the
// company, its other parameters in params after it): item and value entries, general-ledger and VAT entries get an
// entry of the opposite sign (Reversal 1), each contragent entry has its applications undone (the entries it was
// applied against are open again) and is closed against a reversing entry; both are marked annulled.
void ReverseDocuments(Database &db, const QString &company, const QString &documents, const QList<Variant> &params,
                      const QString &day, const QString &user, const QString &now);

// The condition that a payment document (its id the column given) is one the posting of document ?2 wrote: the
// postings number them "<document>-P<n>"; a journal's payments have ids of their own.
QString OwnPayment(const QString &column);

// The screen of a payment journal's posted lines by the journal's type (1 cash receipts 960, 0 payments of invoices
// 1100, any other 2100): its annul right annuls a posted payment.
int PostedJournalForm(int journalType);

// What an annulment of a posted document does with its payments.
struct TAnnulPayments {
    // The cash its own payments (those its posting wrote) paid and the annulment pays back, cents; the answer's
    // JournalValueLCY.
    qint64 cashBack = 0;
    bool anyCash = false;
};
// The payments of the document on its annulment: its posting's own payments still standing are reversed with it and
// marked annulled; a journal's payment of it is refused (refusal: the message's key, text and values, "%2" the
// payment's number) unless the caller asks them annulled too (DefParam 1: each reversed and marked annulled, when the
// user holds the annul right of its journal's posted lines, else refused naming the screen). Call before
// ReverseDocuments of the document with OwnPaymentDocuments.
TAnnulPayments AnnulPayments(Database &db, const QString &company, const QString &document, const Variant &defParam,
                             const QString &day, const QString &descr, const QString &user, const QString &now,
                             const char *refusalKey, const QString &refusalText, const QString &number);
// The sub-query of the document (?2) and its posting's own payments still standing (?1 the company), for
// ReverseDocuments.
QString OwnPaymentDocuments();
// Marks the document's own payments annulled (after ReverseDocuments).
void MarkOwnPaymentsAnnulled(Database &db, const QString &company, const QString &document, const QString &descr,
                             const QString &day);
// Annuls one posted payment (a line of G_LJnlLine_Archive): its entries reversed, marked annulled with the reason and
// day.
void AnnulPayment(Database &db, const QString &company, const QString &payment, const QString &day,
                  const QString &descr, const QString &user, const QString &now);

}   // namespace PostingKit
