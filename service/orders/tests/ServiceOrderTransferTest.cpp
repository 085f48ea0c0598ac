// The service order card's transfers against the server program: the needed parts of an order (what the workshop's
// stock lacks, at most what a line needs) become one transfer from the parts store that serves the workshop, which
// opens; a part line cut or deleted after that sends the parts back in a saved transfer once the order is saved, and
// only then (a refused save sends nothing); the free quantities of the workshop open as a new transfer to the object
// chosen; the order's inner orders open from it.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/inner/uInnerOrder.h"
#include "service/transfers/uSelectObjectsForTransfer.h"

#include "base/connection/DataModule.h"
#include "base/formbases/uItemInfo.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ServiceOrderTransferTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
}   // namespace

class ServiceOrderTransferTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("service-transfers"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // Company 1's central office (group 1), as its administrator unless told: the orders and the transfers are
    // written.
    void login(const char *user = "SYSADMIN", const char *password = "admin")
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", "1", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    QString stored(const QString &select)
    {
        ensurePeek();
        return VarToStr(peek->Value(select));
    }
    void write(const QString &sql)
    {
        ensurePeek();
        ASSERT_EQ(peek->S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    void ensurePeek()
    {
        if (peek) return;
        peek = std::make_unique<TTestClient>(server->Port());
        EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    }
    // The demo order SO-1-1 on its card, opened from the list of the menu's node.
    TfEdServiceOrder *openOrder()
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        int form = 0;
        for (tree->First(); !tree->Eof() && !form; tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == s("Сервизни поръчки"))
                form = tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        EXPECT_EQ(form, 10480);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBrServiceOrder>();
        if (!list || !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-1-1")))) return nullptr;
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdServiceOrder>();
    }
    // The order's transfers from the workshop (1) back to the parts store (3): "item quantity" per line.
    QString returned()
    {
        return stored(QStringLiteral("SELECT ifnull(group_concat(l.Item_Id || ' ' || l.Quantity, ','), '') FROM "
                                     "D_TransferLine l JOIN D_TransferHeader h ON h.Id = l.Master_Id WHERE "
                                     "h.ServiceOrder_Id = 'SO-1-1' AND h.Businessgroup_Id = '1' AND h.RecvBGroup_Id = "
                                     "'3' ORDER BY h.C_Datetime, l.Line_No"));
    }
    // The transfer card (10411, the inventory package's) open among the screens.
    static TfBase *openTransfer()
    {
        for (int i = 0; i < ::Screen()->FormCount(); ++i)
            if (auto *b = dynamic_cast<TfBase *>(::Screen()->Forms(i)); b && b->CheckQueryFormID(10411)) return b;
        return nullptr;
    }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(ServiceOrderTransferTest, NeededPartsComeFromThePartsStoreAndCutOnesGoBackAfterASave)
{
    // The central office's workshop takes its parts from the Varna shop (3), through the company's transit store (2).
    write(QStringLiteral("UPDATE N_BusinessGroup SET SrvStoreBG_Id = '3' WHERE Comp_Id = '1' AND Id = '1'"));
    // A stock item the workshop has none of.
    const QString part =
        stored(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' AND Blocked = 0 AND Id NOT IN "
                              "(SELECT Item_Id FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                              "BusinessGroup_Id = '1') ORDER BY Id LIMIT 1"));
    ASSERT_FALSE(part.isEmpty());
    login();
    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    // The workshop has none of the part: the item's figures are shown after its code and after its quantity.
    for (int i = 0; i < 2; ++i)
        ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrOk); }, QStringLiteral("TfItemInfo"));
    l->Append();
    l->FieldByName(QStringLiteral("Code"))->SetAsString(part);
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3);
    l->Post();
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);

    card->acTransferNeededQty->Execute();
    Application()->ProcessMessages();
    // The part without stock lacks all 3; the screws of the order's own line are in stock (none asked).
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Code || ' ' || _CalculatedQty, ',') FROM (SELECT Code, "
                                    "_CalculatedQty FROM D_ServiceOrderLine WHERE Master_Id = 'SO-1-1' AND Type = 1 "
                                    "ORDER BY Line_No)")),
              QStringLiteral("A-3001 0,") + part + QStringLiteral(" 3"));
    const QString doc = stored(QStringLiteral("SELECT Id FROM D_TransferHeader WHERE ServiceOrder_Id = 'SO-1-1' AND "
                                              "Businessgroup_Id = '3' AND RecvBGroup_Id = '1'"));
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Item_Id || ' ' || Quantity, ',') FROM D_TransferLine WHERE "
                                    "Master_Id = '%1'")
                         .arg(doc)),
              part + QStringLiteral(" 3"));
    // The transfer is open on its card.
    auto *transfer = openTransfer();
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), doc);
    transfer->Close();
    Application()->ProcessMessages();
    // "Трансфери инфо." lists the order's transfers: this one.
    card->acGetTransferInformation->Execute();
    Application()->ProcessMessages();
    TfBase *info = nullptr;
    for (int i = 0; i < ::Screen()->FormCount() && !info; ++i)
        if (auto *f = dynamic_cast<TfBase *>(::Screen()->Forms(i)); f && f->CheckQueryFormID(11750)) info = f;
    ASSERT_NE(info, nullptr);
    QStringList listed;
    for (info->cdsMaster->First(); !info->cdsMaster->Eof(); info->cdsMaster->Next())
        listed << info->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(listed, QStringList{doc});
    info->Close();
    Application()->ProcessMessages();

    // Cut to 1: a save the card refuses (a currency factor of 0) sends nothing back.
    ASSERT_TRUE(l->Locate(QStringLiteral("Code"), Variant(part)));
    l->Edit();
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
    l->Post();
    h->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(0);
    ui.ExpectMessage(mrOk, s("е 0"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(returned(), QString());
    EXPECT_TRUE(card->TransferToCorrect());

    // The saved order sends the 2 it no longer needs back, in a saved transfer.
    h->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(returned(), part + QStringLiteral(" 2"));
    EXPECT_FALSE(card->TransferToCorrect());
    if (auto *back = openTransfer()) {
        back->Close();
        Application()->ProcessMessages();
    }

    // The line deleted: its last part goes back too, once.
    ASSERT_TRUE(l->Locate(QStringLiteral("Code"), Variant(part)));
    l->Delete();
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(returned(), part + QStringLiteral(" 2,") + part + QStringLiteral(" 1"));
    if (auto *back = openTransfer()) {
        back->Close();
        Application()->ProcessMessages();
    }
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(returned(), part + QStringLiteral(" 2,") + part + QStringLiteral(" 1"));
}

// A correcting transfer that cannot be written whole is written not at all: the user is told why and the order keeps
// its flag, so that its next save tries again: the demo user, whose group only reads the transfers (told before the
// card opens), and a company whose inventory setup names no transfers' series (the transfer would have no number).
TEST_F(ServiceOrderTransferTest, ACorrectionThatCannotBeWrittenWholeIsToldAndTriedAgain)
{
    struct TCase {
        const char *setup, *user, *password, *why;
    } cases[] = {
        {"", "DEMO", "demo", "няма права за създаване на трансфери"},
        {"UPDATE C_InventorySetup SET TransferSeries_Id = NULL WHERE Id = '1'", "SYSADMIN", "admin",
         "Коригиращият трансфер на поръчка СП00000001 не е записан"},
    };
    int n = 0;
    for (const TCase &c : cases) {
        ++n;
        SCOPED_TRACE(c.user);
        write(QStringLiteral("UPDATE N_BusinessGroup SET SrvStoreBG_Id = '3' WHERE Comp_Id = '1' AND Id = '1'"));
        if (*c.setup) write(QString::fromUtf8(c.setup));
        const QString part =
            stored(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' AND Blocked = 0 AND Id NOT IN "
                                  "(SELECT Item_Id FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                  "BusinessGroup_Id = '1') ORDER BY Id LIMIT 1"));
        ASSERT_FALSE(part.isEmpty());
        login(c.user, c.password);
        TfEdServiceOrder *card = openOrder();
        ASSERT_NE(card, nullptr);
        TDataSet *l = card->cdsDetail;
        // The workshop has none of the part: the item's figures are shown after its code and after its quantity.
        for (int i = 0; i < 2; ++i)
            ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrOk); }, QStringLiteral("TfItemInfo"));
        l->Append();
        l->FieldByName(QStringLiteral("Code"))->SetAsString(part);
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3);
        l->Post();
        card->acSave->Execute();
        Application()->ProcessMessages();
        ASSERT_TRUE(card->pblSuccessSave);
        // The 3 came from the parts store into the workshop for the order.
        write(
            QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, "
                           "PostingDate, Businessgroup_Id, InTransitBGroup_Id, RecvBGroup_Id, ServiceOrder_Id) "
                           "VALUES ('TRS-IN-%1', '1', 'TRF', 'ТР0000090%1', '20240620', '20240620', '3', '2', '1', "
                           "'SO-1-1'); INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Quantity, "
                           "QtyPerUnit, Quantity_Base) VALUES ('TRS-IN-%1-1', '1', 'TRS-IN-%1', 1, '%2', 3, 1, 3)")
                .arg(n)
                .arg(part));
        const QString transfers = stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader"));

        ASSERT_TRUE(l->Locate(QStringLiteral("Code"), Variant(part)));
        l->Edit();
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        l->Post();
        ui.ExpectMessage(mrOk, s(c.why));
        card->acSave->Execute();
        Application()->ProcessMessages();
        EXPECT_TRUE(card->pblSuccessSave);
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader")), transfers);
        EXPECT_TRUE(card->TransferToCorrect());
        EXPECT_EQ(openTransfer(), nullptr) << "a transfer card opened";
        card->Close();
        if (auto *list = FindOpenScreen<TfBrServiceOrder>()) list->Close();
        Application()->ProcessMessages();
        // The part line goes again, for the next case.
        write(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Master_Id = 'SO-1-1' AND Code = '%1'").arg(part));
    }
}

TEST_F(ServiceOrderTransferTest, TheWorkshopsFreeQuantitiesOpenAsANewTransferToTheObjectChosen)
{
    login();
    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    const QString freeScrews =
        stored(QStringLiteral("SELECT FreeQty FROM fn_GetAllFreeQty('1', '1') WHERE Item_Id = 'A-3001'"));
    ASSERT_FALSE(freeScrews.isEmpty());
    // The receiver is asked for (the dialog's source label says so); Cancel opens nothing.
    QString label;
    ui.ExpectModal(
        [&label](TCustomForm *f) {
            auto *d = static_cast<TfSelectObjectsForTransfer *>(f);
            label = d->lSourceObject->Caption();
            d->btnCancel->Click();
        },
        QStringLiteral("TfSelectObjectsForTransfer"));
    card->acGenerateTransferWithFreeQty->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(label, s("Обект получател"));
    EXPECT_EQ(openTransfer(), nullptr);

    // A transfer card the order opened earlier (as the needed parts' card is) still keeps the order as its caller:
    // the free quantities never go into it.
    ASSERT_EQ(RequestForm(10411, {so_Normal}, FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(2)),
                          Variant::Null(), Variant::Null(), nullptr, {}, card, card),
              0);
    Application()->ProcessMessages();
    TfBase *earlier = openTransfer();
    ASSERT_NE(earlier, nullptr);
    ASSERT_EQ(earlier->GetFormCaller(), card);
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfSelectObjectsForTransfer *>(f);
            d->cboxSourceObject->SetItemIndex(d->cboxSourceObject->Items()->IndexOf(s("Магазин Варна")));
            d->btnOk->Click();
        },
        QStringLiteral("TfSelectObjectsForTransfer"));
    // The store's free quantity counts out only the service orders' parts; where the store's unposted sale
    // documents need some of it too, the transfer card warns of the item once as its quantity is written, and the
    // quantity stands.
    QStringList warned;
    const auto previousHook = ui.OnUnscriptedModal;
    ui.OnUnscriptedModal = [&warned, previousHook](TCustomForm *f) {
        if (auto *info = dynamic_cast<TfItemInfo *>(f)) {
            warned << info->dbeItem->Text();
            EXPECT_LT(TfItemInfo::FloatValue(info->dbeDivide), TfItemInfo::FloatValue(info->dbeCurrent));
            f->SetModalResult(mrOk);
            return true;
        }
        return previousHook && previousHook(f);
    };
    card->acGenerateTransferWithFreeQty->Execute();
    Application()->ProcessMessages();
    ui.OnUnscriptedModal = previousHook;
    warned.sort();
    EXPECT_EQ(warned.join(QLatin1Char(' ')), QStringLiteral("A-1003 A-2001 A-4001 A-4002 A-5001"));
    TfBase *transfer = nullptr;
    for (int i = 0; i < ::Screen()->FormCount(); ++i)
        if (auto *b = dynamic_cast<TfBase *>(::Screen()->Forms(i)); b && b != earlier && b->CheckQueryFormID(10411))
            transfer = b;
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(earlier->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(earlier->cdsMaster->ChangeCount(), 0);
    TDataSet *th = transfer->cdsMaster;
    EXPECT_EQ(th->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(th->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString(), QStringLiteral("3"));
    EXPECT_EQ(th->FieldByName(QStringLiteral("InTransitBGroup_Id"))->AsString(), QStringLiteral("2"));
    auto *tl = dynamic_cast<TDataSet *>(transfer->FindComponent(QStringLiteral("cdsDetail")));
    ASSERT_NE(tl, nullptr);
    ASSERT_TRUE(tl->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-3001"))));
    EXPECT_EQ(tl->FieldByName(QStringLiteral("Quantity"))->AsString(), freeScrews);
    // Left unsaved for the user.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Id = '%1'")
                         .arg(th->FieldByName(QStringLiteral("Id"))->AsString())),
              QStringLiteral("0"));
    transfer->CancelChanges();
    earlier->Close();
    Application()->ProcessMessages();
}

// "Вътрешни поръчки" of the card: the list holds this order's inner orders only, and a new one there takes the
// order, its bill-to customer and its vehicle.
TEST_F(ServiceOrderTransferTest, TheInnerOrdersOfTheOrderOpenAndANewOneTakesTheOrder)
{
    login();
    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    card->acShowInnerOrder->Execute();
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrInnerOrder>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("IO-1-1"));
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *inner = FindOpenScreen<TfEdInnerOrder>();
    ASSERT_NE(inner, nullptr);
    TDataSet *h = inner->cdsMaster;
    EXPECT_EQ(h->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString(), QStringLiteral("SO-1-1"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("AppliesToDocNo"))->AsString(), s("СП00000001"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("3"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("SrvItem_Id"))->AsString(), s("СИ000002"));
    inner->CancelChanges();
}

// Posting from the card first makes the posting date today's and the work finished (3), each saved; the kinds'
// choice cancelled posts nothing and leaves both saved.
TEST_F(ServiceOrderTransferTest, PostingSavesTodaysDateAndTheFinishedWorkBeforeTheKindIsChosen)
{
    write(
        QStringLiteral("UPDATE D_ServiceOrderHeader SET PostingDate = '20240320', WorkStatus = 1 WHERE Id = 'SO-1-1'"));
    login();
    TfEdServiceOrder *card = openOrder();
    ASSERT_NE(card, nullptr);
    bool asked = false;
    ui.OnUnscriptedModal = [&asked](TCustomForm *f) {
        if (f->ClassName() != QLatin1String("TfSelectOption")) return false;
        asked = true;
        f->SetModalResult(mrCancel);
        return true;
    };
    // The posting's questions (the confirmation, the stock) answered Yes.
    for (int i = 0; i < 3; ++i) ui.ExpectMessage(mrYes);
    card->acPostDocument->Execute();
    Application()->ProcessMessages();
    ui.OnUnscriptedModal = nullptr;
    ui.Clear();
    EXPECT_TRUE(asked);
    EXPECT_EQ(stored(QStringLiteral("SELECT (substr(PostingDate, 1, 8) = strftime('%Y%m%d', 'now', 'localtime')) "
                                    "|| ':' || WorkStatus FROM D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("1:3"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("0"));
}

}   // namespace ServiceOrderTransferTestUnit
