// The posting commands of the sale document card and list against the real application server and its own PostSale
// routine, seen through a recorder of what it was handed: the created documents, or a refusal with the reason. The payment distribution and the fiscal receipt are the probe screens' own, recorded.
// Posting hands the one-row distribution of the document to the server once, prints the receipt with the created
// ids and closes the card; a refusal shows the server's reason and leaves the document on screen, editable; a
// second command while the first waits posts nothing more; the list posts its marked documents.
#include <QtCore/QRegularExpression>
#include "sales/documents/SalePosting.h"
#include "sales/documents/uBrSale.h"
#include "sales/documents/uEdSale.h"
#include "base/formbases/uItemInfo.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "base/connection/DataModule.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <gtest/gtest.h>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SalePostingTestUnit {

struct TCashPrint {
    QString DocId, PaymentDocIds, DocumentNo;
    Variant Payments;
    int PrintMode;
};

// What the probe screens saw of the payment steps.
struct TPaymentSteps {
    QList<std::pair<double, QString>> Distributed;
    QList<TCashPrint> CashPrints;
    QList<std::pair<Variant, QString>> Prints;
    std::function<void()> DuringDistribution;
};
TPaymentSteps *steps = nullptr;

class TfEdSaleProbe : public TfEdSale {
public:
    using TfEdSale::TfEdSale;
    bool DistributeDocumentPaymant(double Total, const QString &PayMethod, int, Variant &Payments) override
    {
        steps->Distributed.append({Total, PayMethod});
        if (steps->DuringDistribution) steps->DuringDistribution();
        Payments = Variant::Null();   // no component methods: the document's own row
        return true;
    }
    bool DoCashPrint(const QString &DocId, const QString &PaymentDocIds, const QString &DocumentNo,
                     const Variant &Payments, int PrintMode, bool) override
    {
        steps->CashPrints.append({DocId, PaymentDocIds, DocumentNo, Payments, PrintMode});
        return true;
    }
    void PrintPostedDocument(const Variant &Doc, const QString &FormId) override
    {
        steps->Prints.append({Doc, FormId});
    }
};

class TfBrSaleProbe : public TfBrSale {
public:
    using TfBrSale::TfBrSale;
    bool DistributeDocumentPaymant(double Total, const QString &PayMethod, int, Variant &Payments) override
    {
        steps->Distributed.append({Total, PayMethod});
        Payments = Variant::Null();
        return true;
    }
    bool DoCashPrint(const QString &DocId, const QString &PaymentDocIds, const QString &DocumentNo,
                     const Variant &Payments, int PrintMode, bool) override
    {
        steps->CashPrints.append({DocId, PaymentDocIds, DocumentNo, Payments, PrintMode});
        return true;
    }
};

// A user who says yes to every question and OK to every message, but keeps the document's own date unless told to
// take today's (TodaysDate) and gives no reason for a document without VAT unless told to go on (NoVATReason); what
// was shown is kept.
class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        // The card's question, and the list's that names the document.
        if (request.Text.contains(QStringLiteral("Датата на документ")) &&
            request.Text.contains(QStringLiteral("е различна от текущата")))
            return TodaysDate ? mrYes : mrNo;
        if (request.Text.contains(QStringLiteral("основание"))) return NoVATReason ? mrYes : mrNo;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
    bool TodaysDate = false, NoVATReason = false;
};

// The posting server's routine: what it was handed, and how it answers each document.
struct TServerPosting {
    QMutex lock;
    QList<QList<Variant>> Calls;
};

namespace {

class SalePostingTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        steps = &payment;
        registerProbes<TfEdSaleProbe, TfBrSaleProbe>();
        SetUpClient(QStringLiteral("sale-posting"));
        if (HasFatalFailure()) return;
        // The server again, its PostSale the real one seen through a recorder of what it was handed; company 1 has
        // closed the period up to 3 June 2024, so SD-1-0001 is refused with the server's reason (the demo user stays
        // without the cashier's right).
        server->Stop();
        {
            Database db;
            db.Open(server->DbPath());
            db.Query(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20240603' WHERE Comp_Id = '1'"));
        }
        auto registry = std::make_shared<ProcedureRegistry>(ProcedureRegistry::Standard());
        std::shared_ptr<TServerPosting> seen = posting;
        const SqlRoutineEntry *real = ProcedureRegistry::Standard().Find(QStringLiteral("srv_PostSale"));
        ASSERT_NE(real, nullptr);
        registry->AddProcedure(QStringLiteral("srv_PostSale"), 6, 6,
                               [seen, routine = real->routine](Database &db, const QList<Variant> &args) -> SqlResult {
                                   {
                                       QMutexLocker hold(&seen->lock);
                                       seen->Calls.append(args);
                                   }
                                   return routine(db, args);
                               });
        server->Options().Procedures = registry;
        server->Start();
        writeIni();
        SetUIService(&answers);
    }
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        steps = nullptr;
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The screen of FormID formId opened as the probe class.
    template <class T> T *open(int formId, const QString &cls, const QString &table)
    {
        if (!dm) login("DEMO", "demo");
        if (HasFatalFailure()) return nullptr;
        AddFormData(QString::number(formId),
                    TFormData(QStringLiteral("Документи за продажба"), cls, "", formId, "", table, 0, "",
                              QStringLiteral("DocumentDate, DocumentNo"), "", false));
        EXPECT_EQ(RequestForm(formId, {so_Normal}), 0);
        T *screen = FindOpenScreen<T>();
        EXPECT_NE(screen, nullptr) << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
        return screen;
    }
    TfEdSaleProbe *openCard()
    {
        return open<TfEdSaleProbe>(10111, QStringLiteral("TfEdSaleProbe"), QStringLiteral("D_SaleHeader"));
    }
    static bool gotoDocument(TDataSet *ds, const QString &id)
    {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName("Id")->AsString() == id) return true;
        return false;
    }
    QList<QList<Variant>> calls()
    {
        QMutexLocker hold(&posting->lock);
        return posting->Calls;
    }
    // One value the database holds, read by a session of its own.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    bool shown(const QString &part) const
    {
        for (const QString &t : answers.Shown)
            if (t.contains(part)) return true;
        return false;
    }

    std::unique_ptr<TTestClient> peek;
    TPaymentSteps payment;
    std::shared_ptr<TServerPosting> posting = std::make_shared<TServerPosting>();
    TAnsweringUI answers;
};

}   // namespace

TEST_F(SalePostingTest, TheCardPostsItsDocumentOnceWithItsOwnPaymentRowPrintsTheReceiptAndStaysOpen)
{
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    card->acPostDocument->Execute();

    const QList<QList<Variant>> seen = calls();
    ASSERT_EQ(seen.size(), 1);
    ASSERT_EQ(seen[0].size(), 6);
    // The session's company, group and user, then the document and its distribution.
    EXPECT_EQ(VarToStr(seen[0][0]), "1");
    EXPECT_EQ(VarToStr(seen[0][1]), "1");
    EXPECT_EQ(VarToStr(seen[0][2]).toUpper(), "DEMO");
    EXPECT_EQ(VarToStr(seen[0][4]), "SD-1-0003");
    const Variant rows = seen[0][5];
    ASSERT_TRUE(VarIsArray(rows));
    ASSERT_EQ(VarArrayHighBound(rows) - VarArrayLowBound(rows), 0);
    const Variant row = rows[VarArrayLowBound(rows)];
    ASSERT_TRUE(VarIsArray(row));
    const int lo = VarArrayLowBound(row);
    EXPECT_EQ(VarToStr(row[lo]), "БАНКА");
    EXPECT_DOUBLE_EQ(row[lo + 1].ToDouble(), 69.60);
    EXPECT_EQ(VarToStr(row[lo + 2]), "0");
    EXPECT_EQ(VarToStr(row[lo + 3]), "0");

    ASSERT_EQ(payment.Distributed.size(), 1);
    EXPECT_DOUBLE_EQ(payment.Distributed[0].first, 69.60);
    EXPECT_EQ(payment.Distributed[0].second, "БАНКА");
    // The receipt: the invoice the server wrote (element 0 of its answer), its number (2) and its payment documents
    // (3: none for a bank transfer).
    ASSERT_EQ(payment.CashPrints.size(), 1);
    EXPECT_EQ(payment.CashPrints[0].DocId,
              stored(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0003'")));
    EXPECT_EQ(payment.CashPrints[0].PaymentDocIds, "");
    EXPECT_EQ(payment.CashPrints[0].DocumentNo, "2000000042");
    EXPECT_TRUE(shown(QStringLiteral("Документ ПД00000003 е осчетоводен: фактура № 2000000042")))
        << answers.Shown.join('|').toStdString();
    EXPECT_TRUE(payment.Prints.isEmpty());
    EXPECT_FALSE(shown(QStringLiteral("Грешка при осчетоводяване")));
    // The document date differed from today: asked, and kept (No).
    EXPECT_TRUE(shown(QStringLiteral("Датата на документа е различна от текущата")));
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentDate FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0003'")),
              "05.06.2024");
    // The card stays, read again: the posted document has left the documents being written.
    ASSERT_EQ(FindOpenScreen<TfEdSaleProbe>(), card);
    EXPECT_FALSE(gotoDocument(card->cdsMaster, "SD-1-0003"));
}

// Before anything goes to the server: a document without a sub-document type is refused; one with a positive total
// and no VAT asks for the reason, and No stops. Taking today's date dates the invoice today.
TEST_F(SalePostingTest, TheInvoiceAsksForItsSubTypeItsVATReasonAndTodaysDateBeforePosting)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleHeader SET DocSubType_Id = NULL WHERE Id = 'SD-1-0003'"));
        db.Query(QStringLiteral("UPDATE D_SaleLine SET VATPercent = 0 WHERE Master_Id = 'SD-1-0002'"));
        db.Query(QStringLiteral("UPDATE D_SaleHeader SET VatValue = 0 WHERE Id = 'SD-1-0002'"));
    }
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    card->acPostDocument->Execute();
    EXPECT_TRUE(shown(QStringLiteral("Не е въведен подвид документ!"))) << answers.Shown.join('|').toStdString();
    EXPECT_FALSE(shown(QStringLiteral("Датата на документа е различна")));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(payment.Distributed.isEmpty());

    answers.Shown.clear();
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0002"));
    card->acPostDocument->Execute();
    EXPECT_TRUE(shown(QStringLiteral("основание"))) << answers.Shown.join('|').toStdString();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(payment.Distributed.isEmpty());

    // SD-1-0001 of the same customer's company: dated today on Yes; the period closed up to 3 June does not hold it.
    answers.Shown.clear();
    answers.TodaysDate = true;
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0001"));
    card->acPostDocument->Execute();
    ASSERT_EQ(calls().size(), 1) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentDate FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0001'")),
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(SalePostingTest, PostingWithPrintingPrintsThePostedInvoiceWithThePostedCardsForms)
{
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    card->acPostAndPrintDocument->Execute();
    ASSERT_EQ(calls().size(), 1);
    ASSERT_EQ(payment.Prints.size(), 1);
    EXPECT_EQ(payment.Prints[0].second, "10120");
    EXPECT_EQ(VarToStr(SalePosting::ResultElement(payment.Prints[0].first, 0)),
              stored(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0003'")));
    EXPECT_EQ(payment.CashPrints.size(), 1);
}

// A refusal with the server's reason (a closed period, a line that would bring goods back): the message, nothing
// further, the document still on screen and editable, nothing written.
TEST_F(SalePostingTest, ARefusedPostingShowsTheReasonAndLeavesTheDocumentEditable)
{
    struct TCase {
        const char *doc;
        const char *reason;
    };
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleLine SET Quantity = -1 WHERE Id = 'SL-1-0005'"));
    }
    const QString invoices = stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleInvoiceHeader"));
    for (const TCase &c : {TCase{"SD-1-0001", "Периодът до 03.06.2024 е приключен: документ ПД00000001"},
                           TCase{"SD-1-0003", "отрицателно количество"}}) {
        SCOPED_TRACE(c.doc);
        answers.Shown.clear();
        payment.CashPrints.clear();
        TfEdSaleProbe *card = FindOpenScreen<TfEdSaleProbe>();
        if (!card) card = openCard();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(gotoDocument(card->cdsMaster, QString::fromLatin1(c.doc)));
        const int before = int(calls().size());
        card->acPostDocument->Execute();
        EXPECT_EQ(calls().size(), before + 1);
        EXPECT_TRUE(shown(QStringLiteral("Грешка при осчетоводяване на документ!")))
            << answers.Shown.join('|').toStdString();
        EXPECT_TRUE(shown(QString::fromUtf8(c.reason))) << answers.Shown.join('|').toStdString();
        EXPECT_TRUE(payment.CashPrints.isEmpty());
        ASSERT_EQ(FindOpenScreen<TfEdSaleProbe>(), card);
        EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), QString::fromLatin1(c.doc));
        EXPECT_TRUE(SalePosting::TPostGuard(QString::fromLatin1(c.doc)).Held());   // no posting left hanging
        card->acEditRecord->Execute();
        EXPECT_EQ(card->cdsMaster->State(), dsEdit);
        card->acCancel->Execute();
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleInvoiceHeader")), invoices);
    bool inLog = false;
    for (const QString &m : logged) inLog = inLog || m.contains(QStringLiteral("приключен"));
    EXPECT_TRUE(inLog);
}

// A cash sale needs the cashier right, which the demo user lacks: the check says so and nothing reaches the server.
TEST_F(SalePostingTest, ADocumentTheChecksRefuseIsNotSentToTheServer)
{
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0002"));
    card->acPostDocument->Execute();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(payment.Distributed.isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("каса"))) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(FindOpenScreen<TfEdSaleProbe>(), card);
}

TEST_F(SalePostingTest, ASecondPostWhileTheFirstWaitsPostsNothingMore)
{
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    int inner = 0;
    // The second click arrives while the first posting is under way (here: while its payment is distributed).
    payment.DuringDistribution = [&] {
        if (inner++ > 0) return;
        card->acPostDocument->Execute();
        card->acPostAndPrintDocument->Execute();
    };
    card->acPostDocument->Execute();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(payment.Distributed.size(), 1);
    EXPECT_EQ(payment.CashPrints.size(), 1);
    EXPECT_TRUE(payment.Prints.isEmpty());
}

TEST_F(SalePostingTest, TheListPostsItsMarkedDocumentsAndSaysWhichTheServerRefused)
{
    TfBrSaleProbe *list = open<TfBrSaleProbe>(10110, QStringLiteral("TfBrSaleProbe"), QStringLiteral("D_SaleHeader"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0001"));
    list->dbgMaster->SelectRecord();
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0003"));
    list->dbgMaster->SelectRecord();
    ASSERT_EQ(list->dbgMaster->SelectedCount(), 2);
    list->acPostDocument->Execute();
    QStringList posted;
    for (const QList<Variant> &c : calls()) posted << VarToStr(c[4]);
    posted.sort();
    EXPECT_EQ(posted, (QStringList{"SD-1-0001", "SD-1-0003"}));
    ASSERT_EQ(payment.CashPrints.size(), 1);
    EXPECT_EQ(payment.CashPrints[0].DocId,
              stored(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0003'")));
    EXPECT_TRUE(shown(QStringLiteral("приключен"))) << answers.Shown.join('|').toStdString();
    // The posted one is told once, with its invoice's number.
    EXPECT_TRUE(shown(QStringLiteral("Документ ПД00000003 е осчетоводен: фактура № 2000000042")))
        << answers.Shown.join('|').toStdString();
}

// The list asks, for its current document with a total and no VAT nor reason, whether to go on (No posts nothing,
// Yes posts it); a document under the warehouse check is neither edited nor deleted from the list (inserting is the
// list's usual answer); the sale checks read the total in the document's currency.
TEST_F(SalePostingTest, TheListAsksForTheVATReasonAndKeepsADocumentUnderTheCheckReadOnly)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleLine SET VATPercent = 0 WHERE Master_Id = 'SD-1-0002'"));
        db.Query(
            QStringLiteral("UPDATE D_SaleHeader SET VatValue = 0, ReasonNotCalcVAT = NULL WHERE Id = 'SD-1-0002'"));
        db.Query(QStringLiteral("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id = 'SD-1-0003'"));
    }
    TfBrSaleProbe *list = open<TfBrSaleProbe>(10110, QStringLiteral("TfBrSaleProbe"), QStringLiteral("D_SaleHeader"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0002"));
    ASSERT_GT(list->cdsMaster->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0);
    list->acPostDocument->Execute();
    EXPECT_TRUE(shown(QStringLiteral("основание"))) << answers.Shown.join('|').toStdString();
    // No stops the command before the sale checks.
    EXPECT_FALSE(shown(QStringLiteral("каса"))) << answers.Shown.join('|').toStdString();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(payment.Distributed.isEmpty());
    answers.Shown.clear();
    answers.NoVATReason = true;
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0002"));
    list->acPostDocument->Execute();
    // Yes goes on to the sale checks (this cash document stops at the cashier's, a later step).
    const qsizetype asked = answers.Shown.indexOf(QRegularExpression(QStringLiteral(".*основание.*")));
    ASSERT_GE(asked, 0) << answers.Shown.join('|').toStdString();
    EXPECT_TRUE(answers.Shown.mid(asked + 1).join('|').contains(QStringLiteral("каса")))
        << answers.Shown.join('|').toStdString();

    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0003"));
    EXPECT_FALSE(list->CheckDataModification(true, false, false));
    EXPECT_FALSE(list->CheckDataModification(false, true, false));
    EXPECT_EQ(list->CheckDataModification(false, false, true),
              list->TfBaseBrowseCardDocument::CheckDataModification(false, false, true));
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0001"));
    EXPECT_EQ(list->CheckDataModification(true, true, false),
              list->TfBaseBrowseCardDocument::CheckDataModification(true, true, false));
    ASSERT_NE(list->GetCheckSaleField(chfnTotalValue), nullptr);
    EXPECT_EQ(list->GetCheckSaleField(chfnTotalValue)->FieldName().toUpper(), QStringLiteral("TOTALVAT"));
    EXPECT_EQ(list->GetCheckSaleField(chfnDoNotIncInVatLedger),
              list->TfBaseBrowseCardDocument::GetCheckSaleField(chfnDoNotIncInVatLedger));
}

// A document under the warehouse check (CheckStatus 1, as sending it for the check leaves it) is not posted: the gate
// says so and the server is not asked.
TEST_F(SalePostingTest, ADocumentUnderTheWarehouseCheckIsNotPosted)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id = 'SD-1-0003'"));
    }
    TfBrSaleProbe *list = open<TfBrSaleProbe>(10110, QStringLiteral("TfBrSaleProbe"), QStringLiteral("D_SaleHeader"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "SD-1-0003"));
    EXPECT_EQ(list->cdsMaster->FieldByName("CheckStatus")->AsInteger(), 1);
    list->acPostDocument->Execute();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(payment.Distributed.isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("не е приключила"))) << answers.Shown.join('|').toStdString();
    FreeScreens();

    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    answers.Shown.clear();
    card->acPostDocument->Execute();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("не е приключила"))) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(FindOpenScreen<TfEdSaleProbe>(), card);
}

// A line of an item above its store's free stock (A-2001: 42 in the store, 2 on SD-1-0001 not posted yet): the item
// availability window with the store's figures, once for the change; the quantity stays as typed. A quantity within
// the free stock shows nothing (the scripted user refuses any window not expected).
TEST_F(SalePostingTest, ALineAboveTheStoresFreeStockShowsTheAvailabilityWindowAndKeepsItsQuantity)
{
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    card->cdsDetail->First();
    ASSERT_EQ(card->cdsDetail->FieldByName("Code")->AsString(), "A-2001");
    double store = -1, free = 0, wanted = 0;
    answers.ExpectModal(
        [&](TCustomForm *form) {
            auto *info = dynamic_cast<TfItemInfo *>(form);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->dbeItem->Text(), "A-2001");
            store = TfItemInfo::FloatValue(info->dbeStore);
            free = TfItemInfo::FloatValue(info->dbeDivide);
            wanted = TfItemInfo::FloatValue(info->dbeCurrent);
            form->SetModalResult(mrOk);
        },
        QStringLiteral("TfItemInfo"));
    card->cdsDetail->Edit();
    card->cdsDetail->FieldByName("Quantity")->SetAsFloat(50);
    EXPECT_EQ(store, 42);
    EXPECT_EQ(wanted, 50);
    EXPECT_EQ(free, -10);   // 42 - 2 - 50
    EXPECT_EQ(card->cdsDetail->FieldByName("Quantity")->AsFloat(), 50);
    card->cdsDetail->FieldByName("Quantity")->SetAsFloat(40);
    EXPECT_EQ(card->cdsDetail->FieldByName("Quantity")->AsFloat(), 40);
    card->acCancel->Execute();
}

// The line-description group of SD-1-0001's two lines (96.00 and 116.00) wants 169.60: the recalculation (F9) gives
// both lines the discount 20 and the group its total. When a line refuses its share (its maximum discount is 10),
// every line is as it was before: none keeps a part of the distribution.
TEST_F(SalePostingTest, ADescriptionGroupsWantedTotalIsSharedOverItsLinesAllOrNone)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, "
                                "TotalCost) VALUES ('G-1', '1', 'SD-1-0001', 'Група', 169.60)"));
        db.Query(QStringLiteral("UPDATE D_SaleLine SET LinesDscr_id = 'G-1' WHERE Master_Id = 'SD-1-0001'"));
    }
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0001"));
    auto lines = [card] {
        QStringList out;
        for (card->cdsDetail->First(); !card->cdsDetail->Eof(); card->cdsDetail->Next())
            out << QStringLiteral("%1:%2")
                       .arg(card->cdsDetail->FieldByName("LineDiscount")->AsFloat())
                       .arg(card->cdsDetail->FieldByName("TotalValue")->AsFloat());
        return out.join(u' ');
    };
    ASSERT_EQ(lines(), "0:96 0:116");
    card->acEditRecord->Execute();
    card->acReCalcDocument->Execute();
    EXPECT_EQ(lines(), "20:76.8 20:92.8") << answers.Shown.join('|').toStdString();
    card->acCancel->Execute();

    // The second line allows at most 10 %.
    card->cdsDetail->Last();
    card->acEditRecord->Execute();
    card->cdsDetail->Edit();
    card->cdsDetail->FieldByName("MaxDiscount")->SetAsFloat(10);
    card->cdsDetail->Post();
    ASSERT_EQ(lines(), "0:96 0:116");
    answers.Shown.clear();
    card->acReCalcDocument->Execute();
    EXPECT_EQ(lines(), "0:96 0:116");
    EXPECT_TRUE(shown(QStringLiteral("надвишава максималната"))) << answers.Shown.join('|').toStdString();
    card->acCancel->Execute();
}

// The unit price with VAT wanted on a line gives it the discount that reaches it: A-2001 at 58.00 and 20 % is 69.60
// with VAT, so 69.60 wanted is no discount and 34.80 is 50 %.
TEST_F(SalePostingTest, TheWantedUnitPriceWithVATGivesTheLineItsDiscount)
{
    TfEdSaleProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "SD-1-0003"));
    card->cdsDetail->First();
    card->acEditRecord->Execute();
    card->cdsDetail->Edit();
    card->cdsDetail->FieldByName("Unit_Cost_WithVAT")->SetAsFloat(34.80);
    EXPECT_NEAR(card->cdsDetail->FieldByName("LineDiscount")->AsFloat(), 50, 1e-9);
    EXPECT_NEAR(card->cdsDetail->FieldByName("TotalValue")->AsFloat(), 29, 1e-9);
    card->cdsDetail->FieldByName("Unit_Cost_WithVAT")->SetAsFloat(69.60);
    EXPECT_NEAR(card->cdsDetail->FieldByName("LineDiscount")->AsFloat(), 0, 1e-9);
    EXPECT_NEAR(card->cdsDetail->FieldByName("TotalValue")->AsFloat(), 58, 1e-9);
    card->acCancel->Execute();
}

}   // namespace SalePostingTestUnit
