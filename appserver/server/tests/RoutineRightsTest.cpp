// The rule of the writing routines (CheckRoutineCaller, docs/appserver.md "Writing routines") over the whole registry,
// through the protocol as a hostile client sends it: every registered routine that writes is run as a read-only user
// (MARIA, whose group keeps only its read rights here), as a user of the other company (DEMO of company 2 on company
// 1's rows) and naming another user (SYSADMIN), and the database is compared table by table before and after. The
// same call made by the administrator succeeds (in a transaction rolled back), so the refusals are the rule's, not
// the arguments'. A registered routine without a row in this table or in the list of routines that only read, or a
// row the documentation's table lacks, fails.
#include "testkit/AppServerFixture.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RoutineRightsTestUnit {

namespace {

// The literals here hold Cyrillic, so they are decoded explicitly as UTF-8. A failure of decoding
// would show up as a row not found or a log text not matched, not as an error of its own.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// Makes a string Variant. Ids and codes go through it, so company 1 is sent as the text "1"; where
// a row wants a number, a boolean or a null, it builds the Variant itself, as in Variant(2) or
// Variant::Null().
Variant v(const char *s)
{
    return Variant(QString::fromUtf8(s));
}

using TArgs = std::function<QList<Variant>(const Variant &company, const Variant &user)>;

// One call of a routine, kept as a recipe instead of a fixed argument list: args builds the list
// anew for each attempt, so the administrator's call and the refused ones differ in nothing but
// the session and the user named. Routine names may repeat, one row per way of calling.
struct TRoutineCase {
    const char *routine;
    TArgs args;
    // The tests below read the sign alone: 0 or more adds the attempt that names another user. The
    // argument itself is put in place by args, so the two have to be kept in step by hand.
    int userArg = -1;         // the position of the user the call names; -1: the routine takes none
    // When false, the read-only user's attempt is left out, because for her the call is allowed.
    // The attempts from the other company, and the one naming another user if the routine takes a
    // user, still run.
    bool needsRight = true;   // false: it writes the session's own rows only (no screen's right)
    // When false, the administrator's call is skipped and the row proves the refusals alone, so a
    // mistake in its arguments would not show here.
    bool control = true;      // the administrator's call succeeds on the demo data
    // Must not be null: the loop tests its first character, and an empty string means no setup.
    // The script runs outside the administrator's rolled-back transaction, so what it writes stays
    // for the rows after it; that is why the inserted rows carry ids of their own, such as PSO-T-1
    // and PSO-T-2.
    const char *setup = "";   // rows the call works on, written before it (the server's own connection)
};

// srv_<Method> routines: the session's values first, then the method's parameters.
TArgs method(std::initializer_list<Variant> rest)
{
    // The list is copied because an initializer_list does not own its elements: they are gone once
    // the row's expression ends, long before the lambda runs. The lambda then holds its own copy
    // of the QList.
    const QList<Variant> tail(rest);
    return [tail](const Variant &company, const Variant &user) {
        // For company 1 and MARIA, method({v("SD-1-0003"), Variant::Null()}) gives "1", "1",
        // "MARIA", "S-1", "SD-1-0003", null. The user lands at position 2, which is why the rows
        // built with method state userArg 2.
        QList<Variant> a{company, v("1"), user, v("S-1")};
        a.append(tail);
        return a;
    };
}

// For routines that take the company first and no user. The user passed in is dropped, so the
// attempts send identical arguments and a refusal can come from nothing but the session that makes
// the call. These rows keep userArg at -1.
TArgs companyOnly(std::initializer_list<Variant> rest)
{
    const QList<Variant> tail(rest);
    return [tail](const Variant &company, const Variant &) {
        QList<Variant> a{company};
        a.append(tail);
        return a;
    };
}

// Builds an array whose elements are two-element arrays: {{"1", ""}, {"2", ""}} becomes two pairs,
// each with an empty second value.
Variant pairs(std::initializer_list<std::pair<const char *, const char *>> list)
{
    TVariantArray a;
    for (const auto &p : list) a.append(VarArrayOf({v(p.first), v(p.second)}));
    return Variant(a);
}

// The setup of the usp_PostPayJournal row. Its Id, JL-T-1, is the one that row passes in its
// array, so the two must change together.
const char *kJournalLine =
    "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, AccountType, Account_Id, "
    "Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, Amount, Amount_LCY, AppliesToDoc_Id, "
    "AppliesToDoc_Type, ExternalDocumentNo) VALUES ('JL-T-1', '1', '1', 'КАСА', 1, 3, 'В БРОЙ', 1, '3', '3', "
    "'20240610', 1000, 1000, 'SI-2024-0009', 2, 'SI-2024-0009')";

// Every registered routine that writes, with a call of it on the demo data of company 1.
QList<TRoutineCase> writingRoutines()
{
    // Order matters a little: the setups add up from row to row, while the administrator's calls
    // are rolled back and leave nothing for the next row. The list is built anew on each call, and
    // the users of the names put them into a set, so a routine listed twice counts once there.
    QList<TRoutineCase> c;
    // This routine takes the user before the company, so the user's position is 0 and neither
    // helper fits.
    c.append({"usp_GetUserSettings",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{user, company};
              },
              0, false});
    c.append({"usp_ExportLogInfo",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, user,  Variant(10110), v("Документи"),
                                        v("Id"), v(""), Variant(1),     v("")};
              },
              1, false});
    // The call carries neither company nor user, so it is the same for each attempt. Its refusal
    // is worded differently from that of the other routines, and the loop below picks the expected
    // text by this name. SAL is a series that may be drawn by itself; one drawn by a posting would
    // make the administrator's call fail.
    c.append({"usp_GetNextSerieNo",
              [](const Variant &, const Variant &) {
                  return QList<Variant>{v("SAL"), v("1")};
              },
              -1, false});
    c.append({"usp_AddPackageToDoc",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("PK-БАНЯ"), v("1"), v("SD-1-0003"), v("0"), user};
              },
              5});
    // The same routine on a second document: the argument after the document goes from 0 with
    // SD-1-0003 to 1 with SO-1-1, so both forms of the call are put to the rule.
    c.append({"usp_AddPackageToDoc",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("PK-БАНЯ"), v("1"), v("SO-1-1"), v("1"), user};
              },
              5});
    c.append({"usp_AddDocumentForCheck",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("SD-1-0003"), v("0"), user, v("1"), v("0")};
              },
              3});
    // Several documents travel as one string joined by semicolons, here two ids.
    c.append({"usp_AddDocumentsForCheck",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("SD-1-0002;SD-1-0003"), v("0"), user, v("1"), v("0")};
              },
              3});
    // The setup sets CheckStatus to 1 on the document named in the call. The change is not undone
    // afterwards, so later rows that used SD-1-0001 would find it so.
    c.append({"usp_UnlockDocumentFormCheck",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("SD-1-0001"), v("0"), user, v("1")};
              },
              3, true, true, "UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id = 'SD-1-0001'"});
    c.append({"usp_CreatePenaltyBySale",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("1"), user, v("3"), v("SI-2024-0009"), v("20240705")};
              },
              2, true, false});
    c.append({"srv_RecalcDocument_1", companyOnly({v("SD-1-0003")})});
    c.append({"srv_PostSale", method({v("SD-1-0003"), Variant::Null()}), 2});
    c.append({"srv_PostSaleOrder", method({v("BUF-1-0"), Variant::Null(), Variant(0), Variant::Null()}), 2});
    c.append({"srv_PostServiceOrder", method({v("SO-1-1"), Variant(1), Variant::Null()}), 2});
    // The setup writes the posted order that the call annuls. Without it the administrator's call
    // would have no PSO-T-1 to work on.
    c.append({"srv_AnnulServiceOrder", method({v("PSO-T-1"), v("грешка"), v("20240615")}), 2, true, true,
              "INSERT INTO D_PostServiceOrderHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, PostKind) "
              "VALUES ('PSO-T-1', '1', 'СП-T-1', '20240603', '20240603', 2)"});
    c.append({"srv_RecalcDocument_7", companyOnly({v("BUF-1-0")})});
    c.append({"srv_RecalcDocument_2", companyOnly({v("SO-1-1")})});
    c.append({"usp_TransferServiceItemsToSubDetails", companyOnly({v("SO-1-1"), v(""), v("")})});
    c.append({"usp_CallTransferForNeededQty",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("3"), v("2"), v("1"), user, v("SO-1-1")};
              },
              4, true, true, "UPDATE D_ServiceOrderLine SET _CalculatedQty = 2 WHERE Id = 'SOL-1-1-1'"});
    // Uses a posted order of its own, PSO-T-2, and not the PSO-T-1 written for the annulment
    // above, whose setup row is still in the table at this point.
    c.append({"usp_CopyInvoicedSrvOrderToNewSrvOder",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("1"), v("PSO-T-2"), user, v("SO-COPY-T")};
              },
              3, true, true,
              "INSERT INTO D_PostServiceOrderHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, PostKind) "
              "VALUES ('PSO-T-2', '1', 'СП-T-2', '20240603', '20240603', 2)"});
    c.append({"usp_GetSaleOrderSuggestion", companyOnly({})});
    // The dealer edition's work orders: a number drawn from a reception, an offer made a work order, and the two
    // steps the workshop's posting runs for a work order (none of them on company 1's demo data).
    c.append({"usp_GetSONextDocNoVostrel", companyOnly({v("MSO-T-1")}), -1, true, false});
    c.append({"usp_CopySrvOrderOfferToSrvOderVostrel",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("SOO-T-1"), v(""), v("SO-T-9"), v(""), v("0"), user, v("1")};
              },
              6, true, false});
    c.append({"srv_PostServiceOrder_Check", companyOnly({v("SO-1-1")}), -1, true, false});
    c.append({"srv_PostServiceOrder_Posted", companyOnly({v("SO-1-1")}), -1, true, false});
    c.append({"usp_SetSrvItemContactVostrel", companyOnly({v("SI-T-1"), v("Т. Тестов")}), -1, true, false});
    // A complaint's customer informed (none on company 1's demo data).
    c.append({"usp_InformCntrReclamationVostrel", companyOnly({v("RCL-T-1")}), -1, true, false});
    c.append({"srv_PostSaleCrMemo", method({v("CM-1-0001"), Variant(true)}), 2});
    // The setup inserts the header alone, without lines, and ties it to the invoice GSRC-1-0001
    // through AppliesToDocID. Its Id is the one the call passes.
    c.append({"usp_AnnulSaleCrMemo", method({v("PCM-T-1"), Variant(3), v("грешка"), v("20240615"), Variant(0)}), 2,
              true, true,
              "INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, Contragent_Id, "
              "AppliesToDocID) VALUES ('PCM-T-1', '1', 'КИ-T-1', '20240603', '20240603', '1', 'GSRC-1-0001')"});
    // Without the demo invoice's bank payment (an invoice a journal's payment pays is annulled after it).
    c.append({"srv_AnnulDocument", method({v("GSRC-1-0004"), Variant(2), v("грешка"), v("20240615"), Variant(0)}), 2,
              true, true, "DELETE FROM G_LJnlLine_Archive WHERE AppliesToDoc_Id = 'GSRC-1-0004'"});
    c.append(
        {"usp_ChangePostDocContragent", companyOnly({v("GSRC-1-0001"), v("2"), Variant(2), Variant(0), Variant(0)})});
    c.append({"usp_AnnulAndNewInvoice", companyOnly({v("GSRC-1-0001")})});
    // The inner quotes are part of the value: the server receives the id with its apostrophes.
    // Dropping them as a slip would change the call.
    c.append({"srv_FiscalCheckPrinted", method({v("'GSRC-1-0001'")}), 2});
    c.append({"srv_InvoiceFiscalCheckPrinted", method({v("'GSRC-1-0001'")}), 2});
    c.append({"srv_RecalcDocument_4", companyOnly({v("GSH-1-0001")})});
    c.append({"srv_RecalcDocument_6", companyOnly({v("GSH-1-0001")}), -1, true, false});
    c.append({"srv_ReplaceDocsFromGlobal", method({v("('GSRC-1-0001'"), Variant(2)}), 2});
    c.append({"srv_DeleteGlobalDoc", method({v("GSH-1-0002"), Variant(2)}), 2});
    c.append({"srv_PostGlobalDoc", method({v("GSH-1-0001"), Variant(2)}), 2});
    c.append({"srv_AnnulGlobalDoc", method({v("GSH-1-0001"), Variant(2), v("грешка"), v("20240615")}), 2, true, false});
    c.append({"srv_RecalcDocument_0", companyOnly({v("PD-1-0001")})});
    c.append({"srv_RecalcDocument_3", companyOnly({v("PD-1-0001")}), -1, true, false});
    c.append({"srv_RecalcDocument_5", companyOnly({v("PD-1-0001")}), -1, true, false});
    c.append({"srv_PostPurchase", method({v("PD-1-0001")}), 2});
    c.append({"srv_RecalcDocument_8", companyOnly({v("PB-1-0002")})});
    c.append({"srv_PostPurchOrder", method({v("PB-1-0002"), Variant::Null(), Variant(0)}), 2});
    c.append({"usp_UPDATE_N_Item_UnitPrice", companyOnly({v("A-1001"), Variant(12.5), Variant(0)})});
    c.append({"srv_PostPurchCrMemo", method({v("PD-1-0201"), Variant::Null(), Variant(0)}), 2});
    c.append({"srv_ConvertPurchOffer", method({Variant(2), v("PD-1-0101"), v("")}), 2});
    c.append({"usp_AnnulPurchInvoice", method({v("PD-1-0001"), Variant(0), v("грешка"), v("20240615"), Variant(0)}), 2,
              true, false});
    // The id PCM-P-T-1 differs from the PCM-T-1 of the sale side. They go to different tables, but
    // distinct ids keep a failure's log line easy to place.
    c.append({"usp_AnnulPurchCrMemo", method({v("PCM-P-T-1"), Variant(2), v("грешка"), v("20240615"), Variant(0)}), 2,
              true, true,
              "INSERT INTO D_PurchCrMemoHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, Contragent_Id) "
              "VALUES ('PCM-P-T-1', '1', 'КД-T-1', '20240603', '20240603', '2')"});
    // The routine takes an array of journal line ids as one argument after the four session
    // values, even for a single line.
    c.append({"usp_PostPayJournal", method({VarArrayOf({v("JL-T-1")})}), 2, true, true, kJournalLine});
    // The administrator's annulment of this payment is rolled back, so the row
    // usp_AnnulAndNewJournal works on further down is again as it was.
    c.append({"srv_AnnulJournal", method({v("GSRC-P-1-0001"), v("грешка"), v("20240615")}), 2});
    c.append({"usp_SetLastPenaltyDate",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company,    v("1"),           user,         Variant(980),
                                        Variant(2), v("GSRC-1-0001"), v("20240620")};
              },
              2});
    // The setup marks the payment annulled and gives it a batch if it has none: nullif turns an
    // empty batch into NULL and ifnull turns NULL into КАСА, while a batch already filled in is
    // kept.
    c.append({"usp_AnnulAndNewJournal", companyOnly({v("GSRC-P-1-0001")}), -1, true, true,
              "UPDATE G_LJnlLine_Archive SET Annul = 1, JournalBatch_Id = ifnull(nullif(JournalBatch_Id, ''), 'КАСА') "
              "WHERE Id = 'GSRC-P-1-0001'"});
    c.append({"srv_PostFundsTransfer", method({v("FT-1-0001"), Variant(0), v("КАСА-СОФ"), Variant(1500.0)}), 2});
    // An empty list is enough here: the call has one argument, the company.
    c.append({"sp_SetAccountSums", companyOnly({})});
    c.append({"usp_GetSalesVATledgerNew", companyOnly({v("20240601"), v("20240601"), v("20240630")})});
    c.append({"usp_GetPurchaseVATledgerNew", companyOnly({v("20240601"), v("20240601"), v("20240630")})});
    c.append({"usp_GetVATMonthLedger", companyOnly({v("20240601")})});
    c.append({"srv_PostProtocol", method({v("VP-1-0001")}), 2});
    c.append({"srv_AnnulProtocol", method({v("VP-1-0001"), v("грешка"), v("20240615")}), 2, true, false});
    c.append({"usp_AddContractsForCCR", companyOnly({})});
    c.append({"usp_AddCreditForCCR", companyOnly({})});
    c.append({"usp_AddMonthReportCCR", companyOnly({Variant(0), v("20240630")})});
    c.append({"usp_AddCorrMonthReportCCR", companyOnly({})});
    c.append({"usp_CopyBudgetToNew", companyOnly({v("БЮ-2024"), v("Копие"), v("2025")})});
    c.append({"srv_ItemCostCorrection", method({v("20240101")}), 2});
    c.append({"srv_SetReusableGroup_Id", method({pairs({{"A-1001", ""}}), v("RG-T"), v("A-4001")}), 2});
    // The user comes second, right after the company, so its position is 1 here and not the 2 of
    // the srv_ rows built with method.
    c.append({"usp_SetCntrCollectionReason",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, user, v("4"), v("1;"), v("")};
              },
              1});
    c.append({"usp_GDPRForgetData",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, user, Variant(1), v("4"), Variant(3)};
              },
              1});
    // The demo's entries and contragents here are none these two take: the rule refuses before they are read.
    c.append({"srv_ApplyCntrEntries", method({VarArrayOf({v("9"), v("7"), v("")})}), 2, true, false});
    c.append({"srv_SetLinkedContragentsGroup", method({pairs({{"1", ""}, {"2", ""}}), v("")}), 2, true, false});
    c.append({"usp_AddBasketLine",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("2"), v("A-1001"), v("2"), v("10"), v("12"), user, v("1")};
              },
              6});
    c.append({"usp_PriceListRequestInterest",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, user, v("1"), v("A-1001"), v("Боя"), v("1"), Variant(2), v("")};
              },
              // The price list's read right is enough to record a request: a read-only user may.
              1, false});
    c.append({"usp_AddSMSToCntrCRM_Tarvessa",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("4"), v("Текст"), user, v("1"), v("1")};
              },
              3, true, false});
    c.append({"usp_GenerateCntrToSendSMS_Tarvessa",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("20240601"), v("20240630"), v("1"), user, v("0")};
              },
              4, true, false});
    // Three users meet in this call: the caller at position 1, which the rule compares with the
    // session, then NEWU and IVAN as data. NEWU is written by the setup, as a user of company 1.
    c.append({"usp_NewUserBusinessGroups",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, user, v("NEWU"), v("IVAN"), v("1")};
              },
              1, true, true, "INSERT INTO N_Users (Id, Comp_Id) VALUES ('NEWU', '1')"});
    // The eleven values in the array are a single parameter that follows the four session values.
    // The administrator's call is not made, so just the refusals are checked.
    c.append({"srv_CopyCompany",
              method({VarArrayOf({v("9"), v("Копие"), v("1"), v("ADMIN"), v("АДМИН"),
                                  v("d41d8cd98f00b204e9800998ecf8427e"), v("1"), v("1"), v("София"), v("1"), v("")})}),
              2, true, false});
    c.append({"srv_CopyTables", method({v("2"), v("")}), 2, true, false});
    c.append({"srv_DeleteCompany", method({v("2")}), 2, true, false});
    c.append({"srv_GetConfigOptions", method({v("RemoteSupport")}), 2});
    c.append({"srv_PostJobJournal", method({v("JE-1-3")}), 2});
    c.append({"srv_PostFAJournal", method({v("FAJ-1-1"), Variant(false)}), 2});
    c.append({"srv_AnnulFAJournal", method({v("FAD-1-1"), v("грешка"), v("20240615")}), 2});
    c.append({"srv_PostTransfer", method({v("TRF-1-0001"), Variant(0)}), 2});
    // TRF-T-9 is both the argument and the Id of the header the setup inserts; the header names
    // three different business groups, 2, 9 and 3.
    c.append({"usp_FinishTransfer",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("TRF-T-9"), v("1"), user};
              },
              3, true, true,
              "INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, Businessgroup_Id, InTransitBGroup_Id, "
              "RecvBGroup_Id) VALUES ('TRF-T-9', '1', 'T-9', '2', '9', '3')"});
    // The call finds its shipment by the bill of lading and not by the Id, so the number in the
    // arguments and the one in the setup have to be the same text.
    c.append({"usp_AnnulBillOfLading",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("300012345678"), v("1"), user, Variant(1)};
              },
              3, true, true,
              "INSERT INTO D_TransferShipmentHeader (Id, Comp_Id, DocumentNo, PostingDate, Businessgroup_Id, "
              "BillOfLading) VALUES ('TRS-T-1', '1', 'ЕТ-T-1', '20240617', '1', '300012345678')"});
    // The warehouse checks (inventory/warehousecheck/server).
    c.append({"usp_CreateDocumentForCheck",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("PD-1-0001"), v("3"), user, v("1"), v("0")};
              },
              3});
    // Ten arguments with the user last, hence position 9. An argument added or removed before it
    // moves that position.
    c.append({"usp_AddItemSerialAndShelf",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("DFC-1-0002"), v("0"), v("DFC-1-0002-1"), v("A-1001"), v(""), v(""),
                                        v("1"),  v("2"),          user};
              },
              9});
    c.append({"usp_ItemRelocation", companyOnly({v("SH-1-A01"), v("SH-1-A02"), v("G-00900"), v("1"), v("2"), v("")})});
    c.append({"usp_ReOpenDocumentFormCheck",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("DFC-1-0001"), v("PD-1-0003"), v("3"), user, v("2")};
              },
              4});
    // Written out because the company is the second argument here. The user is ignored, so userArg
    // stays -1. The first argument joins the check DFC-1-0002 with DFC-R-1, which the setup
    // inserts as an open check for the same sender group the call passes.
    c.append({"usp_wms_CombineChecks",
              [](const Variant &company, const Variant &) {
                  return QList<Variant>{v("DFC-1-0002;DFC-R-1"), company, v("2")};
              },
              -1, true, true,
              "INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Sender_Id, isClosed) VALUES ('DFC-R-1', '1', "
              "0, '2', 0)"});
    c.append({"usp_GetItemsFromDocs",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("PR-1-0001"), v("1"), v("2"), user};
              },
              4});
    c.append({"usp_AddDocSerialLine",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("1"), v("PR-1-0001"), v("A-1002"), v("1"), v("2"), user, v("1")};
              },
              6});
    c.append({"usp_DeliveryOfGoods",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("PR-1-0001"), v("2"), user};
              },
              3});
    c.append({"usp_AddRevisionLines",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("REV-1-0001"), v("A-1001"), v("1"), user, v("")};
              },
              4});
    c.append({"usp_AddRevisionSerials", companyOnly({v("REV-1-0001"), v("RCL-1-0001"), v("G-00900"), v("НОВ-R")})});
    c.append({"usp_wms_LogScan",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("DFC-1-0002"), v("DFC-1-0002-1"), v("0001"), v("A-1001"), v("1"),
                                        user};
              },
              6});
    c.append({"srv_PostRevisionCheck", method({v("REV-1-0001"), v("2"), Variant(2), Variant(1)}), 2});
    c.append({"usp_RevisionLoadItemList", companyOnly({v("REV-1-0001"), v("2"), v(""), v(""), v("П-А02"), v("1")})});
    c.append({"usp_PostItemJournal", method({Variant(0), VarArrayOf({v("IJL-1-0001")})}), 2});
    c.append({"srv_PostCondemnProtocol", method({v("WOP-1-0001")}), 2});
    c.append({"srv_PostProduction", method({v("PRD-1-0001")}), 2});
    c.append({"usp_GenProductionProtocol",
              [](const Variant &company, const Variant &user) {
                  return QList<Variant>{company, v("1"), user, v("PPL-1-0001"), v("RCP-1-0001"), Variant(2)};
              },
              2});
    // Two bags of cement of the Plovdiv store's stock, asked by SYSADMIN: a transfer into store 1.
    c.append({"usp_CreateTransferFromPlan",
              [](const Variant &company, const Variant &user) {
                  // GEN-R-1 ties the call to the plan row the setup inserts under that Gen_id. The
                  // plan asks for 2 of A-1001 in group 2, and the item entry inserted with it puts
                  // 5 there, more than is asked.
                  return QList<Variant>{company, v("GEN-R-1"), user, v("1")};
              },
              2, true, true,
              "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
              "BusinessGroup_Id, EntryType) VALUES ('1', 'OPENING-R', 'НС', '20240101', 'A-1001', 5, '2', 2); INSERT "
              "INTO D_ProductionPlanTransfer (Id, Comp_id, Gen_id, BusinessGroup_id, Item_id, Quantity, "
              "C_BusinessGroup_id, C_User_id, C_Datetime) VALUES ('PPT-R-1', '1', 'GEN-R-1', '2', 'A-1001', 2, '1', "
              "'SYSADMIN', '20240101')"});
    c.append({"srv_ChangeEShopPassword", method({v("trakia"), v("1"), v("Нова парола 1")}), 2});
    c.append({"usp_CreateNewActivities",
              companyOnly({v("ACT-1-0001"), v("20240305 09:00:00"), v("20240305 10:00:00"), v("Напомняне"), Variant(0),
                           Variant(0)})});
    return c;
}

// Registered routines that only read (their statements are refused any write until they call the rule).
const QSet<QString> &readingRoutines()
{
    // Built once and handed out by reference. The spelling's case does not matter, because the
    // names are put in upper case before they are compared. When a routine listed here starts to
    // write, its name moves to the writing table; standing in both fails the test.
    static const QSet<QString> names = {"fn_GetFormsToStart",
                                        "fn_GetTranBGFreeQty",
                                        "fn_TreeOwnerKey",
                                        "fn_GetCurrRate",
                                        "fn_CheckContragentDue",
                                        "fn_CheckContragentBulstat",
                                        "fn_GDPRCollectionReasonByCntr",
                                        "fn_CheckForAccountDimension",
                                        "fn_GetContragentAdvancePayment",
                                        "fn_CheckTransferForDelete",
                                        "fn_GetTransferTypeForCheck",
                                        "fn_SerialAvailability",
                                        "fn_CheckShelfQty",
                                        "fn_CheckRevisionSerials",
                                        "usp_CheckItemUnitCost",
                                        "usp_CreatePurchaseProtocol",
                                        "fn_DefaultValueField",
                                        "usp_RecalcDocument",
                                        "usp_RefusePostingInCheck",
                                        "fn_GetFilterCation",
                                        "fn_PostingDateClosed",
                                        "fn_PostingDateClosedText",
                                        "fn_CheckPostFormIdForPrint",
                                        "fn_GetTreeRecursionItems",
                                        "srv_GetSaleLinePrice",
                                        "srv_GetSaleLineDiscount",
                                        "srv_GetPurchLinePrice",
                                        "srv_GetPurchLineDiscount",
                                        "fn_GetMultyCashBankOperations",
                                        "fn_GetAutoPrintFisCheck",
                                        "srv_GetCountOfDocsSalesHystory",
                                        "fn_GetFieldOptCaption",
                                        "srv_GetItemParams",
                                        "srv_GetContragentDue",
                                        "srv_GetCountOfDocs",
                                        "srv_RequestFiscalPrinterData",
                                        "srv_RequestFiscalPrinterDataNotInvoiced",
                                        "fn_ProbeSampleSummary",
                                        "fn_GetCrMemoToInvLineNo_Tarvessa",
                                        "fn_GetAccForAccTransfer",
                                        "fn_GetAccountPostingSuggestion",
                                        "fn_CurrencyDifferencesByDocs",
                                        "fn_GetDeclarVATledger",
                                        "fn_GetIntrastatDeclarationInfo",
                                        "fn_AccountReportResult",
                                        "srv_GetContragentPurchDue",
                                        "fn_ChangesLog",
                                        "fn_GetPromoPointRecordsFromInvoice_VKLD",
                                        "fn_GetUserEMailByResource",
                                        "fn_GetSaleOrderStatus",
                                        "fn_GetCntrByGlobalLocationNo",
                                        "fn_GetItemByEAN",
                                        "fn_GetOrderLineDescription",
                                        "fn_CheckVehicleSerialNo",
                                        "usp_CorrectTransfer",
                                        "fn_GetAllFreeQty",
                                        "fn_GetPaintMIXItem",
                                        "fn_FindItem",
                                        "usp_GetItemFromAPI",
                                        "fn_CheckGlobalDuplicateLine",
                                        "fn_CheckInvoiceDiffBGID",
                                        "usp_GetLastAmortizDate",
                                        "fn_GenerateDeficitInAccOfAmort",
                                        "fn_CheckSrvOrderTransferVostrel",
                                        "usp_CorrectTransfer_ZUV",
                                        "fn_CheckDublicateContactFields_Vostrel",
                                        "fn_GetTimeRate_VKLD",
                                        "fn_CheckSrvOrdForMissingResoursVostrel"};
    return names;
}

// The routine names of the documentation's table of writing routines.
QSet<QString> documentedRoutines()
{
    // The path is fixed when the test is compiled, so the source tree has to be there when it
    // runs. A file that cannot be opened, or a missing section, gives an empty set, and that
    // differs from the writing table, so the comparison fails instead of passing unnoticed.
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/docs/appserver.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString doc = QString::fromUtf8(f.readAll());
    // The leading line break ties the match to the start of a line, so the heading's words quoted
    // inside a sentence do not count.
    const qsizetype begin = doc.indexOf(QStringLiteral("\n## Writing routines"));
    if (begin < 0) return {};
    // The search starts 4 characters on, past the "\n## " of the section's own heading, which
    // would otherwise be found again at once. A "### " heading inside the section does not end it,
    // because the pattern wants a space after two signs.
    const qsizetype end = doc.indexOf(QStringLiteral("\n## "), begin + 4);
    QSet<QString> names;
    // The name has to stand between backticks and start with one of the four prefixes. The capture
    // leaves the backticks out.
    static const QRegularExpression name(QStringLiteral("`((?:usp|srv|sp|fn)_\\w+)`"));
    for (const QString &line : doc.mid(begin, end - begin).split(u'\n')) {
        // Prose in the section may mention routines too; counting just the lines that start with a
        // bar keeps those mentions from passing for documented rows.
        if (!line.startsWith(u'|')) continue;
        // A table row starts with a bar, so part 0 is the empty text before it and part 1 is the
        // first column. For "| `usp_A` | see `usp_B` |" this gives usp_A alone.
        const QString first = line.section(u'|', 1, 1);
        // One cell may name several routines, and each is taken. The header and the dashed line
        // hold no name in backticks and add nothing.
        for (auto it = name.globalMatch(first); it.hasNext();) names.insert(it.next().captured(1));
    }
    return names;
}

}   // namespace

// Keeps a second connection to the server's database beside the client sessions: rows are prepared
// and compared through it, while the calls under test go through the protocol. Current() caches a
// snapshot of the tables, so a test that writes through m_db after the first snapshot has to call
// Invalidate(). Call() returns the routine's answer together with the part of the log written
// meanwhile, from which the tests tell why a call was refused.
class RoutineRightsTest : public AppServerTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the database opened next is the one at its DbPath().
        AppServerTest::SetUp();
        m_db = std::make_unique<Database>();
        m_db->Open(DbPath(), QString());
        // MARIA's group keeps its read rights only: she is the read-only user of every screen.
        m_db->Query(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 0, InsertRight = 0, DeleteRight = 0, "
                                   "FinishRight = 0, PrintRight = 0, ExportRight = 0, EditPropsRight = 0, "
                                   "AnnulRight = 0 WHERE Master_Id = 'STORE'"));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the fixture's own connection is closed before
        // the base class ends what it started.
        m_db.reset();
        AppServerTest::TearDown();
    }

    // Every table's rows, as a digest per table.
    QMap<QString, QByteArray> Snapshot()
    {
        // Reads through the fixture's connection, so it sees what the server has committed and not
        // what a session still holds in an open transaction. The tables are taken from the schema,
        // so a new one is covered without a change here.
        QMap<QString, QByteArray> out;
        for (const QList<Variant> &t :
             m_db->Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")).rows) {
            const QString table = VarToStr(t[0]);
            QCryptographicHash h(QCryptographicHash::Sha1);
            QStringList rows;
            for (const QList<Variant> &r : m_db->Query(QStringLiteral("SELECT * FROM \"%1\"").arg(table)).rows) {
                QStringList cells;
                // NULL gets a text of its own, so a cell going from an empty string to NULL
                // changes the digest.
                for (const Variant &c : r) cells << (c.IsNull() ? QStringLiteral("<null>") : VarToStr(c));
                // The cells are joined by a control character, and the rows below by another, so
                // that values cannot run together: without them, "ab" with "c" and "a" with "bc"
                // would give the same text.
                rows << cells.join(u'\x1f');
            }
            // The query asks for no order and SQLite promises none, so the rows are sorted first;
            // the same rows returned in another order then give the same digest. Equal rows are
            // kept, so losing one of two duplicates still shows.
            rows.sort();
            h.addData(rows.join(u'\x1e').toUtf8());
            out.insert(table, h.result());
        }
        return out;
    }
    // The snapshot as it stands now, taken again only when another connection (the server's) has committed since the
    // last one: SQLite's data version moves with every such commit, so an unmoved version means unchanged rows. Rows
    // this fixture writes itself do not move it: Invalidate() after them.
    const QMap<QString, QByteArray> &Current()
    {
        // The number has a meaning for this one connection alone, so it has to be read through the
        // m_db that reads the rows, and compared with values read earlier from it.
        const Variant version = m_db->Query(QStringLiteral("PRAGMA data_version")).rows.value(0).value(0);
        if (!m_snapshotValid || VarToStr(version) != m_snapshotVersion) {
            // The version was read before the rows on purpose. If the server commits between the
            // two, the older version is stored, and the next call sees a newer one and takes the
            // snapshot again. The other way round, that commit could go unseen.
            m_snapshot = Snapshot();
            m_snapshotVersion = VarToStr(version);
            m_snapshotValid = true;
        }
        // This is a reference to the cached snapshot, which the next call may overwrite. A caller
        // that wants a state to compare with has to copy it, as the tests do with before; a kept
        // reference would be compared with itself and show no change.
        return m_snapshot;
    }
    // Needed after a setup script. Without it, before would lack the setup's rows, and the next
    // commit of the server would make them look like a change made by the refused call.
    void Invalidate() { m_snapshotValid = false; }
    // Walks the later snapshot, so a table added since is listed even when it is empty: its digest
    // differs from the empty value returned for an unknown name. A table found in before alone is
    // not listed.
    static QStringList Changed(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
    {
        QStringList out;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value()) out << it.key();
        return out;
    }
    // Calls the routine through ExecuteStoredProcedure; the answer and the server's log lines it caused.
    int Call(TTestClient &c, const QString &routine, const QList<Variant> &args, QString *logged = nullptr)
    {
        // The length of the log before the call marks where its own lines begin, so that an
        // earlier refusal of the same routine cannot satisfy a check of this one.
        const qsizetype from = LogText().size();
        // The arguments travel as one Variant array. The tests take 0 for success and another
        // value for a refusal or a failure.
        const int r = c.S().ExecuteStoredProcedure(routine, Variant(TVariantArray(args)));
        if (logged) *logged = LogText().mid(from);
        return r;
    }

    // A session of user (of company 1) in the business group the user works in (MARIA: the store, 2).
    std::unique_ptr<TTestClient> Session(const QString &user, const QString &pass)
    {
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one. After a failed login the failure is recorded and
        // the client is still handed back, so the checks that follow may fail too.
        auto c = Client();
        EXPECT_EQ(c->LogIn(user, pass, user == QLatin1String("MARIA") ? QStringLiteral("2") : QStringLiteral("1")), 0)
            << user.toStdString();
        return c;
    }

    // ADM2, a user of company 2 in company 2's administrators' group (password "demo"): the administrator of one
    // company, who is none of company 1.
    std::unique_ptr<TTestClient> OtherCompanysAdministrator()
    {
        // Writes three rows: the user, the membership of company 2's ADMIN group, and the business
        // group the login below names. They are written through m_db, so this belongs before the
        // first Current(), as in the tests here, or needs an Invalidate() after it.
        m_db->ExecScript(QStringLiteral(
            "INSERT INTO N_Users (Id, Comp_Id, Employee_Id, LoginPass, Is_Active) VALUES "
            "('ADM2', '2', '3', 'fe01ce2a7fbac8fafaed7c982a04e229', 1); "
            "INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id) VALUES ('2-ADM2-ADMIN', '2', 'ADM2', "
            "'ADMIN'); "
            "INSERT INTO R_UserBusinessGroups (Comp_Id, User_Id, BusinessGroup_Id) VALUES ('2', 'ADM2', '1')"));
        auto c = Client();
        EXPECT_EQ(c->LogIn(QStringLiteral("ADM2"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("2")),
                  0);
        return c;
    }

    // The connection that Snapshot(), the setups and the direct checks share. It writes without
    // the server, so the rule under test does not apply to it.
    std::unique_ptr<Database> m_db;
    QMap<QString, QByteArray> m_snapshot;
    QString m_snapshotVersion;
    bool m_snapshotValid = false;
};

// Every registered routine has a row: in the table of writing routines (here and in the documentation) or in the
// list of those that only read.
TEST_F(RoutineRightsTest, EveryRegisteredRoutineHasARow)
{
    // Compared in upper case, so the registry, this file and the documentation may spell a name
    // with different capitals.
    QSet<QString> writing;
    for (const TRoutineCase &c : writingRoutines()) writing.insert(text(c.routine).toUpper());
    QSet<QString> reading;
    for (const QString &n : readingRoutines()) reading.insert(n.toUpper());
    for (const SqlRoutineEntry *e : ProcedureRegistry::Standard().Entries()) {
        const QString name = e->name.toUpper();
        EXPECT_TRUE(writing.contains(name) || reading.contains(name))
            << e->name.toStdString() << " has no row: a writing routine calls CheckRoutineCaller and gets a row in "
            << "docs/appserver.md (Writing routines) and in this test's table";
        // A name in both lists would leave open whether the routine writes, so it fails as well.
        EXPECT_FALSE(writing.contains(name) && reading.contains(name)) << e->name.toStdString();
    }
    QSet<QString> documented;
    for (const QString &n : documentedRoutines()) documented.insert(n.toUpper());
    // Compared both ways: a documented routine without a case here fails just as a case without a
    // documented row does.
    EXPECT_EQ(documented, writing) << "docs/appserver.md's table of writing routines and this test's table differ";
}

// The snapshot the whole table's case compares is taken again only when the server has committed: a row the server
// changes is seen as changed.
TEST_F(RoutineRightsTest, TheSnapshotSeesWhatTheServerCommits)
{
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    // A copy, not a reference, for the reason given at Current(). The next line has no commit
    // before it, so it compares the cached snapshot and expects no difference.
    const QMap<QString, QByteArray> before = Current();
    EXPECT_EQ(Changed(before, Current()), QStringList());
    ASSERT_EQ(admin->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET Name = Name || ' В' WHERE Comp_Id = '1' AND Id = '1'")),
              0);
    // Expects exactly one table, which also shows that the script's commit touches no other row.
    EXPECT_EQ(Changed(before, Current()), QStringList{QStringLiteral("N_BusinessGroup")});
}

// The whole table: a read-only user, a user of the other company, that company's administrator and a call naming
// another user change nothing, and each is refused by the rule; the administrator's same call goes through.
TEST_F(RoutineRightsTest, EveryWritingRoutineRefusesWhoMayNotCallItAndChangesNothing)
{
    // The four sessions stay open through the whole loop; a login per routine and attempt would be
    // repeated for nothing. MARIA stands for the read-only user, DEMO and ADM2 are logged in to
    // company 2.
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    auto maria = Session(QStringLiteral("MARIA"), QStringLiteral("maria2024"));
    auto other = Client();
    ASSERT_EQ(other->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("2")),
              0);
    auto otherAdmin = OtherCompanysAdministrator();
    // The company sent in each call where the routine takes one, also by the users of company 2:
    // for them it is the foreign company.
    const Variant one = v("1");
    for (const TRoutineCase &c : writingRoutines()) {
        const QString routine = text(c.routine);
        SCOPED_TRACE(c.routine);
        // The script goes through m_db outside a transaction of the server, so the sessions see
        // its rows, and they stay for the rest of the loop. The cached snapshot does not know of
        // them until it is dropped.
        if (*c.setup) {
            m_db->ExecScript(text(c.setup));
            Invalidate();
        }
        // The control call comes before the refused ones, to show on the same rows that the
        // arguments are good. It runs inside a transaction of the administrator's session, so a
        // posting that succeeds here leaves its document unposted for the attempts below.
        if (c.control) {
            Variant error;
            ASSERT_EQ(admin->S().BeginTransaction(error), 0);
            QString logged;
            // EXPECT and not ASSERT: a failed call must still reach the rollback, or the
            // transaction would stay open while the loop goes on.
            EXPECT_EQ(Call(*admin, routine, c.args(one, v("SYSADMIN")), &logged), 0)
                << "the administrator's call fails: " << logged.toStdString();
            ASSERT_EQ(admin->S().RollbackTransaction(error), 0);
        }
        // The session that calls and the user it names are kept apart, because the last attempt
        // needs them to differ. For the first three they are the same user.
        struct TAttempt {
            const char *who;
            TTestClient *client;
            Variant user;
            QString refusal;   // a text the server's log line of the refusal holds
        };
        QList<TAttempt> attempts;
        // Her own name and her own company, so nothing but the missing right can refuse her. The
        // text is left empty, since the refusal comes in more than one wording.
        if (c.needsRight) attempts.append({"a read-only user", maria.get(), v("MARIA"), QString()});
        // The expected text names the routine and the company asked for, for example "Refused:
        // srv_PostSale for company 1". The drawing of a number has no company among its arguments
        // and is refused by the company of the series, with a text of its own.
        attempts.append({"a user of another company", other.get(), v("DEMO"),
                         c.userArg < 0 && routine.startsWith(QLatin1String("usp_GetNextSerieNo"))
                             ? QStringLiteral("belongs to another company")
                             : QStringLiteral("Refused: %1 for company 1").arg(routine)});
        // The same call again by someone with every right in company 2, to show that being an
        // administrator there opens nothing in company 1.
        attempts.append({"an administrator of another company", otherAdmin.get(), v("ADM2"),
                         c.userArg < 0 && routine.startsWith(QLatin1String("usp_GetNextSerieNo"))
                             ? QStringLiteral("belongs to another company")
                             : QStringLiteral("Refused: %1 for company 1").arg(routine)});
        // MARIA's session names SYSADMIN, who may make the call. She would be refused for her own
        // rights too, so the return value alone proves little; the text with "for user SYSADMIN"
        // shows that the name was compared with the session.
        if (c.userArg >= 0)
            attempts.append({"naming another user", maria.get(), v("SYSADMIN"),
                             QStringLiteral("Refused: %1 for user SYSADMIN").arg(routine)});
        for (const TAttempt &a : attempts) {
            // The copy shares its data with the cache until one of them changes, so it costs
            // little, and the tables are read again just when the server has committed something.
            const QMap<QString, QByteArray> before = Current();
            QString logged;
            EXPECT_NE(Call(*a.client, routine, c.args(one, a.user), &logged), 0) << a.who;
            // Checked apart from the return value: a routine could write first and then answer
            // with a refusal.
            EXPECT_EQ(Changed(before, Current()), QStringList()) << a.who;
            // Without an expected text one of four wordings is enough, two in Bulgarian and two in
            // English, as the right may be refused at different places in the server. An error
            // about the arguments holds none of them and fails.
            if (a.refusal.isEmpty())
                EXPECT_TRUE(logged.contains(QStringLiteral("няма права")) ||
                            logged.contains(QStringLiteral("Нямате право")) ||
                            logged.contains(QStringLiteral("may not change the data")) ||
                            logged.contains(QStringLiteral("only an administrator")))
                    << a.who << ": " << logged.toStdString();
            else
                EXPECT_TRUE(logged.contains(a.refusal)) << a.who << ": " << logged.toStdString();
        }
    }
}

// Administering is per company: the administrator of company 2 writes company 2's rows with every right, but no row
// of company 1 by free SQL, and neither deletes company 1 nor copies tables into it from his own; SYSADMIN, in the
// administrators' group of both, still writes both.
TEST_F(RoutineRightsTest, AnAdministratorAdministersTheCompaniesOfHisGroupOnly)
{
    auto adm2 = OtherCompanysAdministrator();
    // Each group becomes one text, such as 1:1:Name, ordered by that text, so two readings can be
    // compared as plain strings.
    const QString rows = QStringLiteral("SELECT Comp_Id || ':' || Id || ':' || Name FROM N_BusinessGroup ORDER BY 1");
    auto peek = [&](const QString &sql) {
        QStringList out;
        for (const QList<Variant> &r : m_db->Query(sql).rows) out << VarToStr(r.first());
        return out.join(u',');
    };
    const QString before = peek(rows);
    // Taken with Snapshot() directly, after ADM2's rows are written, so that those do not count as
    // a change.
    const QMap<QString, QByteArray> whole = Snapshot();
    QString logged;
    // The delete from N_SeriesNo names no company in its condition and is expected to be refused
    // like the three that name company 1.
    for (const char *sql :
         {"UPDATE N_BusinessGroup SET Name = 'x' WHERE Comp_Id = '1'", "DELETE FROM N_SeriesNo WHERE Serie_Id = 'ORD'",
          "INSERT INTO N_BusinessGroup (Id, Comp_Id, Name) VALUES ('X9', '1', 'x')",
          "UPDATE N_Users SET Is_Active = 0 WHERE Comp_Id = '1' AND Id = 'DEMO'"}) {
        // These scripts do not go through Call(), so the start of their log lines is marked here
        // by hand.
        const qsizetype from = LogText().size();
        EXPECT_NE(adm2->S().ExecuteSQLScript(text(sql)), 0) << sql;
        EXPECT_TRUE(LogText().mid(from).contains(QStringLiteral("Refused: "))) << sql;
    }
    // ADM2 states his own company, 2, in the session values; company 1 stands in the last
    // argument, as the one to delete. The expected text names company 1, so the rule has to judge
    // the target and not the company the caller states.
    EXPECT_NE(Call(*adm2, QStringLiteral("srv_DeleteCompany"), {v("2"), v("1"), v("ADM2"), v("S-1"), v("1")}, &logged),
              0);
    EXPECT_TRUE(logged.contains(QStringLiteral("Refused: srv_DeleteCompany for company 1"))) << logged.toStdString();
    // As above, the fifth argument is the company written to. The array after it names the single
    // table to copy.
    EXPECT_NE(Call(*adm2, QStringLiteral("srv_CopyTables"),
                   {v("2"), v("1"), v("ADM2"), v("S-1"), v("1"), Variant(TVariantArray{v("N_Currency")})}, &logged),
              0);
    EXPECT_TRUE(logged.contains(QStringLiteral("Refused: srv_CopyTables for company 1"))) << logged.toStdString();
    // One comparison covers the four scripts and both routines. It has to come before the
    // permitted updates below, which do change a table.
    EXPECT_EQ(Changed(whole, Snapshot()), QStringList());
    EXPECT_EQ(peek(rows), before);
    // His own company he administers.
    EXPECT_EQ(adm2->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET Name = Name || ' А' WHERE Comp_Id = '2' AND Id = '1'")),
              0);
    EXPECT_NE(peek(rows), before);
    // SYSADMIN of company 2 writes company 1's rows.
    auto admin = Client();
    // Logged in to company 2 on purpose: the next update then reaches across to company 1, and it
    // is allowed by the groups he belongs to, not by the company of the session.
    ASSERT_EQ(
        admin->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("2")), 0);
    EXPECT_EQ(admin->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET Name = Name || ' Б' WHERE Comp_Id = '1' AND Id = '1'")),
              0);
    // The suffix differs from the one ADM2's update added, so that this check cannot be met by the
    // earlier change.
    EXPECT_TRUE(peek(rows).contains(QStringLiteral(" Б"))) << peek(rows).toStdString();
}

// A number of a posted series (the posting setup's, or a sub-document's own) is drawn by its posting only: a
// read-only user, a seller and the administrator drawing one apart (the method of the client, or the routine) leave
// a gap nowhere; another series is drawn as before.
TEST_F(RoutineRightsTest, APostedSeriesIsDrawnByItsPostingOnly)
{
    // Gives a sub-document a posting series of its own, SINVX, beside SINV. A rule that looked at
    // the posting setup alone would still let SINVX be drawn.
    m_db->ExecScript(
        QStringLiteral("INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES "
                       "('SINVX', '1', 'Фактури на обекта', 'X', 6, 1, 1); "
                       "INSERT INTO N_SubDocument (Id, Comp_Id, Description, SaleOrPurchase, Post_Series_Id) VALUES "
                       "('ФКТ-Х', '1', 'Фактура на обекта', 0, 'SINVX')"));
    // Puts the counters of each series and business group into one string. The inner query orders
    // them, so that an unchanged table gives the same string both times.
    const QString counters = QStringLiteral("SELECT group_concat(Serie_Id || ':' || BusinessGroup_Id || ':' || LastNo, "
                                            "' ') FROM (SELECT * FROM N_SeriesNo ORDER BY 1, 2)");
    const QString before = VarToStr(m_db->Query(counters).rows[0][0]);
    for (const auto &[user, pass] :
         {std::pair{"MARIA", "maria2024"}, std::pair{"IVAN", "ivan2024"}, std::pair{"SYSADMIN", "admin"}}) {
        // Session() and not LoggedIn(), because MARIA has to enter business group 2.
        auto c = Session(text(user), text(pass));
        for (const char *series : {"SINV", "SINVX"}) {
            SCOPED_TRACE(std::string(user) + " " + series);
            QString no;
            // The two ways to a number are tried apart: the client's method here and the routine
            // below. The number must come back empty too, as a client might use it without looking
            // at the answer.
            EXPECT_EQ(c->S().GetNextSerieNo(text(series), QStringLiteral("1"), no), -1);
            EXPECT_TRUE(no.isEmpty()) << no.toStdString();
            EXPECT_NE(Call(*c, QStringLiteral("usp_GetNextSerieNo"), {v(series), v("1")}), 0);
        }
    }
    // Three users, two series and two ways make 12 refused draws, and not one counter may have
    // moved.
    EXPECT_EQ(VarToStr(m_db->Query(counters).rows[0][0]), before);
    auto ivan = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    QString no;
    // The counterpart: an ordinary series still gives IVAN a number, so the refusals above are not
    // a general block on drawing.
    EXPECT_EQ(ivan->S().GetNextSerieNo(QStringLiteral("SAL"), QStringLiteral("1"), no), 0);
    EXPECT_TRUE(no.startsWith(QStringLiteral("ПД"))) << no.toStdString();
}

// An annulled payment is made anew once: the second call (a double click, or a client that repeats it) makes no
// second line.
TEST_F(RoutineRightsTest, AnAnnulledPaymentIsMadeAnewOnce)
{
    // The payment is marked annulled directly, so the test depends on no annulling routine.
    m_db->ExecScript(QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1 WHERE Id = 'GSRC-P-1-0001'"));
    const QString lines = QStringLiteral("SELECT count(*) FROM G_LJournalLine");
    const int before = m_db->Query(lines).rows[0][0].ToInt();
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_EQ(Call(*admin, QStringLiteral("usp_AnnulAndNewJournal"), {v("1"), v("GSRC-P-1-0001")}), 0);
    EXPECT_EQ(m_db->Query(lines).rows[0][0].ToInt(), before + 1);
    QString logged;
    // The same arguments again, and this time a refusal that says the payment was already entered
    // anew.
    EXPECT_NE(Call(*admin, QStringLiteral("usp_AnnulAndNewJournal"), {v("1"), v("GSRC-P-1-0001")}, &logged), 0);
    EXPECT_TRUE(logged.contains(QStringLiteral("въведено наново вече"))) << logged.toStdString();
    // The count stays one above the start, not two: the second call is refused and also writes
    // nothing.
    EXPECT_EQ(m_db->Query(lines).rows[0][0].ToInt(), before + 1);
}

// The remote support window's FTP login goes to the users who may open the window, each for itself: a user without
// the right who names the administrator reads nothing.
TEST_F(RoutineRightsTest, TheRemoteSupportLoginGoesOnlyToTheWindowsUsers)
{
    // Gives the server a login to hand out; with an empty one, the checks that nothing is read
    // would prove nothing.
    m_db->ExecScript(QStringLiteral("INSERT INTO S_DBOptions (Id, FTPAddress, FTPUser, FTPPass) VALUES "
                                    "(1, 'ftp.example', 'support', 'secret-pass')"));
    // The one placeholder is the user the call names, so the same statement serves for naming
    // oneself and for naming another.
    const QString sql = QStringLiteral("exec srv_GetConfigOptions '1', '1', '%1', 'S-1', 'RemoteSupport'");
    auto maria = Session(QStringLiteral("MARIA"), QStringLiteral("maria2024"));
    Variant answer;
    // MARIA names the administrator, who may open the window. Besides the answer of -1, the value
    // returned is searched for the stored login, since a refused call could still have filled it.
    EXPECT_EQ(maria->S().RequestValue(-1, sql.arg(QStringLiteral("SYSADMIN")), QStringLiteral("Result,Config"),
                                      Variant::Null(), answer, false),
              -1);
    EXPECT_FALSE(VarToStr(answer).contains(QStringLiteral("secret")));
    // Under her own name she is refused as well: the first refusal is for the borrowed name, this
    // one for the missing right.
    EXPECT_EQ(maria->S().RequestValue(-1, sql.arg(QStringLiteral("MARIA")), QStringLiteral("Result,Config"),
                                      Variant::Null(), answer, false),
              -1);
    auto ivan = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    Variant config;
    ASSERT_GE(ivan->S().RequestValue(-1, sql.arg(QStringLiteral("IVAN")), QStringLiteral("Result,Config"),
                                     Variant::Null(), config, false),
              0);
    // ASSERT, because the next line indexes the value and would make no sense on anything but an
    // array.
    ASSERT_TRUE(VarIsArray(config));
    // The fields come back in the order asked, Result before Config, so the element at the lower
    // bound is Result. The bound is asked for instead of assuming that the array starts at 0.
    EXPECT_EQ(VarToStr(config[VarArrayLowBound(config)]), QStringLiteral("1"));
}

}   // namespace RoutineRightsTestUnit
