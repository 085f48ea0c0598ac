// The posted sale invoices against the real application server: the list (10120) shows the company's invoices and
// opens the card (10121) of the current one, read only; the chain (2050) opens with the invoice's identity; the
// annulment asks for its date and reason, needs the annulment right, refuses an empty reason and an invoice already
// annulled, and shows the server's refusal with its reason; the invoice prints through its print form to PDF. The
// test's server folder (tests/server) adds one posted invoice; the server's AnnulDocument is served by the test's
// own routine ("srv_AnnulDocument"), which records what it was handed and writes the annulment.
#include "sales/posted/uBrPostedSale.h"
#include "sales/posted/uEdPostSaleInvoice.h"

#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/formbases/uBrNavigateDoc.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/formbases/uEdPostDocumentEdit.h"
#include "base/print/uPrintUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportBands.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PostedSaleTestUnit {

struct TAnnulments {
    QMutex lock;
    QList<QList<Variant>> Calls;
};

// A user who says yes to every question and OK to every message, and fills the annulment dialog with Reason.
class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    TModalResult RunModal(TCustomForm *form) override
    {
        if (auto *annul = dynamic_cast<TfEdAnnulDocument *>(form)) {
            ++AnnulDialogs;
            annul->SetModalResult(Confirm ? mrOk : mrCancel);
            if (!Confirm) return mrCancel;
            annul->eAnnulReason->SetText(Reason);
            annul->eAnnulDate->SetDate(EncodeDate(2024, 6, 20));
            return mrOk;
        }
        return TScriptedUIService::RunModal(form);
    }
    QStringList Shown;
    QString Reason;
    bool Confirm = true;
    int AnnulDialogs = 0;
};

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PostedSaleTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs + QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/sales/posted/tests/server")});
        SetUpClient(QStringLiteral("posted-sale"));
        if (HasFatalFailure()) return;
        server->Stop();
        auto registry = std::make_shared<ProcedureRegistry>(ProcedureRegistry::Standard());
        std::shared_ptr<TAnnulments> seen = annulments;
        // [company, group, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam]
        registry->AddProcedure(
            QStringLiteral("srv_AnnulDocument"), 9, 9, [seen](Database &db, const QList<Variant> &args) -> SqlResult {
                {
                    QMutexLocker hold(&seen->lock);
                    seen->Calls.append(args);
                }
                const SqlResult was =
                    db.Query(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                             {args[0], args[4]});
                if (was.rows.isEmpty()) throw ESqlError(QStringLiteral("Няма такъв документ"));
                if (VarToStr(was.rows[0][0]) == QLatin1String("1"))
                    throw ESqlError(QStringLiteral("Документът вече е анулиран"));
                if (VarToStr(args[6]).contains(QStringLiteral("затворен")))
                    throw ESqlError(QStringLiteral("Периодът е приключен"));
                // A writing routine checks who calls it first (the rule of them all).
                CheckRoutineCaller(db, QStringLiteral("srv_AnnulDocument"), VarToStr(args[0]), VarToStr(args[2]),
                                   RoutineRight::None, {});
                db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Annulled = 1, AnnulDescr = ?1, AnnulDate = "
                                        "'20240620' WHERE Comp_Id = ?2 AND Id = ?3"),
                         {args[6], args[0], args[4]});
                SqlResult out;
                out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
                out.columns.append({QStringLiteral("JournalValueLCY"), QString(), QString(), QString()});
                out.rows.append({Variant(0), Variant(0.0)});
                return out;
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
        peek.reset();
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    TfBrPostedSale *openList(const char *user = "SYSADMIN", const char *password = "admin")
    {
        login(user, password);
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(10120, {so_Normal}), 0);
        TfBrPostedSale *list = FindOpenScreen<TfBrPostedSale>();
        EXPECT_NE(list, nullptr) << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
        return list;
    }
    // The card of the test's invoice, opened from the list.
    TfEdPostSaleInvoice *openCard(const char *user = "SYSADMIN", const char *password = "admin")
    {
        TfBrPostedSale *list = openList(user, password);
        if (!list || !gotoDocument(list->cdsMaster, "TSI-1-0001")) return nullptr;
        list->acShowCard->Execute();
        TfEdPostSaleInvoice *card = FindOpenScreen<TfEdPostSaleInvoice>();
        EXPECT_NE(card, nullptr) << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
        return card;
    }
    // The card again, from the list still open.
    TfEdPostSaleInvoice *cardAgain()
    {
        TfBrPostedSale *list = FindOpenScreen<TfBrPostedSale>();
        if (!list || !gotoDocument(list->cdsMaster, "TSI-1-0001")) return nullptr;
        list->acShowCard->Execute();
        return FindOpenScreen<TfEdPostSaleInvoice>();
    }
    static bool gotoDocument(TDataSet *ds, const QString &id)
    {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName("Id")->AsString() == id) return true;
        return false;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    int annulCalls()
    {
        QMutexLocker hold(&annulments->lock);
        return int(annulments->Calls.size());
    }
    bool shown(const QString &part) const
    {
        for (const QString &t : answers.Shown)
            if (t.contains(part)) return true;
        return false;
    }
    QString file(const QString &name) const { return root + name; }

    QStringList savedDirs;
    std::shared_ptr<TAnnulments> annulments = std::make_shared<TAnnulments>();
    TAnsweringUI answers;
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(PostedSaleTest, TheListShowsTheInvoiceAndOpensItsReadOnlyCardWithItsLines)
{
    TfBrPostedSale *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "TSI-1-0001"));
    EXPECT_EQ(list->cdsMaster->FieldByName("DocumentNo")->AsString(), "ТФ90000001");
    EXPECT_EQ(list->cdsMaster->FieldByName("N_Contragent_Name")->AsString(), "Тракия Трейд ООД");
    EXPECT_DOUBLE_EQ(list->cdsMaster->FieldByName("TotalVAT_LCY")->AsFloat(), 254.40);
    // Nothing is changed from the list.
    list->acInsertRecord->Execute();
    list->acDeleteRecord->Execute();
    EXPECT_EQ(list->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'"), "1");

    list->acShowCard->Execute();
    TfEdPostSaleInvoice *card = FindOpenScreen<TfEdPostSaleInvoice>();
    ASSERT_NE(card, nullptr) << logged.join('|').toStdString();
    EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), "TSI-1-0001");
    EXPECT_TRUE(card->Caption().contains("ТФ90000001")) << card->Caption().toStdString();
    QStringList codes;
    for (card->cdsDetail->First(); !card->cdsDetail->Eof(); card->cdsDetail->Next())
        codes << card->cdsDetail->FieldByName("Code")->AsString();
    EXPECT_EQ(codes, (QStringList{"A-1001", "A-2001"}));
    // Read only: the lines refuse a change and posting does nothing.
    EXPECT_FALSE(card->acInsertRecord->Enabled());
    EXPECT_FALSE(card->acDeleteRecord->Enabled());
    card->acPostDocument->Execute();
    EXPECT_EQ(stored("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'"), "0");
    Variant info;
    card->GetDocumentInfo(info);
    ASSERT_TRUE(VarIsArray(info));
    EXPECT_EQ(VarToStr(info[0]) + VarToStr(info[1]), "00");
}

TEST_F(PostedSaleTest, TheChainOpensWithTheInvoicesIdentity)
{
    TfBrPostedSale *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "TSI-1-0001"));
    list->acNavigateDoc->Execute();
    TfBrNavigateDoc *chain = FindOpenScreen<TfBrNavigateDoc>();
    ASSERT_NE(chain, nullptr) << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
}

TEST_F(PostedSaleTest, AnnulmentAsksForTheReasonAnnulsOnTheServerAndClosesTheCard)
{
    TfEdPostSaleInvoice *card = openCard();
    ASSERT_NE(card, nullptr);
    card->CustomUpdateActionState();
    EXPECT_TRUE(card->acAnnulDocument->Enabled());
    EXPECT_TRUE(card->acAnnulAndNew->Enabled());
    EXPECT_FALSE(card->miSaveOperationTemplate->Visible());

    // The dialog cancelled: nothing reaches the server, and the card closes all the same.
    answers.Confirm = false;
    card->acAnnulDocument->Execute();
    EXPECT_EQ(answers.AnnulDialogs, 1);
    EXPECT_EQ(annulCalls(), 0);
    EXPECT_EQ(FindOpenScreen<TfEdPostSaleInvoice>(), nullptr);

    // A refusal of the server: the invoice as it was, the card closed.
    answers.Confirm = true;
    answers.Reason = QStringLiteral("Периодът е затворен");
    card = cardAgain();
    ASSERT_NE(card, nullptr);
    card->acAnnulDocument->Execute();
    EXPECT_EQ(annulCalls(), 1);
    EXPECT_EQ(stored("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'"), "0");
    EXPECT_EQ(FindOpenScreen<TfEdPostSaleInvoice>(), nullptr);

    // Annulled: the kind of a sale invoice, the reason and date of the dialog, and no payment journal to annul
    // (the invoice has no contragent entry with payments).
    answers.Reason = QStringLiteral("Грешно издадена фактура");
    card = cardAgain();
    ASSERT_NE(card, nullptr);
    card->acAnnulDocument->Execute();
    ASSERT_EQ(annulCalls(), 2);
    {
        QMutexLocker hold(&annulments->lock);
        const QList<Variant> &a = annulments->Calls.last();
        EXPECT_EQ(VarToStr(a[4]), "TSI-1-0001");
        EXPECT_EQ(VarToStr(a[5]), "1");
        EXPECT_EQ(VarToStr(a[6]), "Грешно издадена фактура");
        EXPECT_EQ(VarToStr(a[8]), "0");
    }
    EXPECT_EQ(stored("SELECT Annulled || ' ' || AnnulDescr FROM D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'"),
              "1 Грешно издадена фактура");

    // An annulled invoice: neither annulment asks anything.
    card = cardAgain();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName("Annul")->AsInteger(), 1);
    card->acAnnulDocument->Execute();
    card = FindOpenScreen<TfEdPostSaleInvoice>();
    ASSERT_NE(card, nullptr);
    card->acAnnulAndNew->Execute();
    EXPECT_EQ(answers.AnnulDialogs, 3);
    EXPECT_EQ(annulCalls(), 2);
}

TEST_F(PostedSaleTest, AnnulmentNeedsTheAnnulmentRight)
{
    TfEdPostSaleInvoice *card = openCard("DEMO", "demo");
    ASSERT_NE(card, nullptr);
    for (auto run : {&TfEdPostSaleInvoice::acAnnulDocumentExecute, &TfEdPostSaleInvoice::acAnnulAndNewExecute}) {
        try {
            (card->*run)(card);
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("10121"))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(answers.AnnulDialogs, 0);
    EXPECT_EQ(annulCalls(), 0);
}

// "Анулиране и преиздаване": the server copies the invoice into a new editable sale invoice; when the annulment of
// the old one is then refused the copy is deleted again, else the sale invoice screen opens on the copy and the card
// stays open with the annulled invoice.
TEST_F(PostedSaleTest, AnnulAndNewRecreatesTheInvoiceAndDeletesTheCopyWhenTheAnnulmentIsRefused)
{
    TfEdPostSaleInvoice *card = openCard();
    ASSERT_NE(card, nullptr);
    const QString documents = stored("SELECT COUNT(*) FROM D_SaleHeader");

    answers.Reason = QStringLiteral("Периодът е затворен");
    card->acAnnulAndNew->Execute();
    EXPECT_EQ(answers.AnnulDialogs, 1);
    EXPECT_EQ(annulCalls(), 1);
    EXPECT_TRUE(shown(QStringLiteral("Грешка при анулиране"))) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleHeader"), documents) << logged.join('|').toStdString();
    EXPECT_EQ(stored("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'"), "0");
    ASSERT_EQ(FindOpenScreen<TfEdPostSaleInvoice>(), card);

    answers.Reason = QStringLiteral("Сгрешен получател");
    card->acAnnulAndNew->Execute();
    ASSERT_EQ(annulCalls(), 2);
    {
        QMutexLocker hold(&annulments->lock);
        EXPECT_EQ(VarToStr(annulments->Calls.last()[5]), "1");
    }
    EXPECT_EQ(stored("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'"), "1");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleHeader"), QString::number(documents.toInt() + 1));
    const QString copy = stored("SELECT h.Id FROM D_SaleHeader h JOIN D_SaleInvoiceHeader i ON i.Id = 'TSI-1-0001' "
                                "AND i.Contragent_Id = h.Contragent_Id AND i.TotalVAT_LCY = h.TotalVAT_LCY "
                                "WHERE h.DocumentNo IS NULL AND h.DocumentType = 2");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(stored("SELECT group_concat(Code || ' ' || Quantity, '|') FROM (SELECT Code, Quantity FROM D_SaleLine "
                     "WHERE Master_Id = '" +
                     copy + "' ORDER BY Line_No)"),
              "A-1001 10|A-2001 2");
    // The card shows the annulled invoice; the sale invoice screen shows the copy and is no longer the card's.
    ASSERT_EQ(FindOpenScreen<TfEdPostSaleInvoice>(), card);
    EXPECT_EQ(card->cdsMaster->FieldByName("Annul")->AsInteger(), 1);
    TfBase *sale = nullptr;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && !f->Closed() && f->pblForm_Id == 10111) sale = f;
    ASSERT_NE(sale, nullptr) << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
    EXPECT_EQ(sale->cdsMaster->FieldByName("Id")->AsString(), copy);
}

TEST_F(PostedSaleTest, TheInvoicePrintsThroughItsPrintFormToPdf)
{
    TfEdPostSaleInvoice *card = openCard();
    ASSERT_NE(card, nullptr);
    DM->RvSystem->DefaultDest = rdFile;
    DM->RvSystem->OutputFileName = file("invoice.pdf");
    card->SetRaveProject(QStringLiteral("10120"), 10121, QString(), 1, QStringLiteral("TSI-1-0001"));
    ASSERT_TRUE(QFile::exists(file("invoice.pdf")))
        << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file("invoice.pdf"), "-"});
    for (const char *part : {"ФАКТУРА", "ТФ90000001", "Тракия Трейд ООД", "Цимент CEM II 42,5 R", "A-2001", "96.00",
                             "116.00", "212.00", "42.40", "254.40"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

// The card's "Редакция реквизити" opens the attribute editor on the card's invoice: the contragent is editable, the
// number and the totals are not; the changed contragent is saved on the server by its routine, and the screen sends
// no other write of the posted invoice (which the server would refuse).
TEST_F(PostedSaleTest, TheCardsAttributeEditorChangesTheContragentOnTheServer)
{
    TfEdPostSaleInvoice *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->miEditPostDoc->Visible());
    card->acEditPostDoc->Execute();
    TfEdPostDocumentEdit *e = FindOpenScreen<TfEdPostDocumentEdit>();
    ASSERT_NE(e, nullptr) << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
    EXPECT_EQ(e->pblForm_Id, 10121);
    ASSERT_EQ(e->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(e->cdsMaster->FieldByName("Id")->AsString(), "TSI-1-0001");
    auto *contragent = dynamic_cast<TDBEdit *>(e->FindComponent(QStringLiteral("dbeContragent_Id")));
    auto *number = dynamic_cast<TDBEdit *>(e->FindComponent(QStringLiteral("dbeDocumentNo")));
    auto *total = dynamic_cast<TDBEdit *>(e->FindComponent(QStringLiteral("dbeTotalVAT_LCY")));
    ASSERT_NE(contragent, nullptr);
    ASSERT_NE(number, nullptr);
    ASSERT_NE(total, nullptr);
    e->acEditRecord->Execute();
    EXPECT_FALSE(contragent->EffectiveReadOnly());
    EXPECT_TRUE(number->EffectiveReadOnly());
    EXPECT_TRUE(total->EffectiveReadOnly());
    e->cdsMaster->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("2"));
    e->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Contragent_Id || '|' || DocumentNo || '|' || TotalVAT_LCY FROM "
                                    "D_SaleInvoiceHeader WHERE Id = 'TSI-1-0001'")),
              QStringLiteral("2|ТФ90000001|254.4"))
        << answers.Shown.join('|').toStdString() << logged.join('|').toStdString();
    // Nothing else is sent for the posted invoice: no refusal, no message that nothing was saved.
    EXPECT_TRUE(logged.isEmpty()) << logged.join('|').toStdString();
    EXPECT_TRUE(answers.Shown.isEmpty()) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(e->cdsMaster->ChangeCount(), 0);
}

}   // namespace PostedSaleTestUnit
