// The warehouse check gate: sending one sale document or the selected documents of a list for a check, against the
// real application server and its sale documents (the check type asked or not, refusals before any call, the
// server's refusals, the status the server keeps), the posting gate, and the answers of the sending procedures
// that only a scripted server gives (a Null first value, a list answer of Code 5).
#include "base/formbases/uWMSUtils.h"

#include "ScriptedDataModule.h"
#include "base/connection/SessionState.h"
#include "base/formbases/uDocumentForCheckType.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

namespace WarehouseCheckTestUnit {

namespace {

// The document screen or list that sends: it counts its closes and stays.
class TSenderForm : public TForm {
public:
    using TForm::TForm;
    void AfterConstruction() override
    {
        TForm::AfterConstruction();
        OnClose = TCloseEvent(this, &TSenderForm::formClose);
    }
    void formClose(TObject *, TCloseAction &Action)
    {
        ++closes;
        Action = caHide;
    }
    int closes = 0;
};

// A list of documents in a grid: Id, CheckStatus, DocumentNo, Businessgroup_Id.
struct TDocumentList {
    explicit TDocumentList(TForm *owner)
    {
        data = new TClientDataSet(owner);
        data->AddFieldDef(QStringLiteral("Id"), TFieldType::ftWideString, 40);
        data->AddFieldDef(QStringLiteral("CheckStatus"), TFieldType::ftInteger);
        data->AddFieldDef(QStringLiteral("DocumentNo"), TFieldType::ftWideString, 20);
        data->AddFieldDef(QStringLiteral("Businessgroup_Id"), TFieldType::ftWideString, 10);
        data->CreateDataSet();
        source = new TDataSource(owner);
        source->SetDataSet(data);
        grid = new TwwDBGrid(owner);
        grid->SetParent(owner);
        grid->SetMultiSelect(true);
        grid->SetDataSource(source);
    }
    void add(const char *id, int status, const char *group = "1")
    {
        data->Append();
        data->FieldByName(QStringLiteral("Id"))->SetAsString(QString::fromUtf8(id));
        data->FieldByName(QStringLiteral("CheckStatus"))->SetAsInteger(status);
        data->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(QString::fromUtf8(id));
        data->FieldByName(QStringLiteral("Businessgroup_Id"))->SetAsString(QString::fromUtf8(group));
        data->Post();
        grid->SelectRecord();
    }
    TClientDataSet *data = nullptr;
    TDataSource *source = nullptr;
    TwwDBGrid *grid = nullptr;
};

// Chooses the check type in the dialog and confirms (or cancels).
std::function<void(TCustomForm *)> chooseType(int type, bool confirm = true)
{
    return [type, confirm](TCustomForm *form) {
        auto *dialog = dynamic_cast<TfDocumentForCheckType *>(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), QStringLiteral("Тип на проверката"));
        EXPECT_EQ(dialog->pblRevType, 0) << "the normal check comes first";
        if (type == 1) dialog->rbTypeItem2->Click();
        EXPECT_EQ(dialog->pblRevType, type);
        QChar key(confirm ? 13 : 27);
        dialog->FormKeyPress(dialog, key);
    };
}

class WarehouseCheckTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("warehouse-check"));
        if (HasFatalFailure()) return;
        login();
        if (HasFatalFailure()) return;
        form = New<TSenderForm>(nullptr);
    }
    void TearDown() override
    {
        delete form;
        ScreenServerTest::TearDown();
    }
    // The status the server keeps for a document (a sale document unless the table is named).
    int status(const char *id, const char *table = "D_SaleHeader")
    {
        Variant v;
        const Variant filter = VarArrayOf(
            {FilterRow(QStringLiteral("Id"), QStringLiteral("="), Variant(QuotedStr(QString::fromUtf8(id))))});
        EXPECT_EQ(dm->GetServerMethods()->RequestValue(0, QString::fromLatin1(table), QStringLiteral("CheckStatus"),
                                                       filter, v, false),
                  1);
        return v.ToInt();
    }
    int boxes() const { return int(ui.ShownOf(TShownKind::MessageBox).size()); }
    TShownItem lastBox() const { return ui.ShownOf(TShownKind::MessageBox).last(); }

    TSenderForm *form = nullptr;
};

}   // namespace

TEST_F(WarehouseCheckTest, ASaleDocumentAsksTheCheckTypeIsSentOnceAndTheScreenCloses)
{
    ui.ExpectModal(chooseType(1), QStringLiteral("TfDocumentForCheckType"));
    ui.ExpectMessage(mrOk, QStringLiteral("изпратен за проверка"));
    SendDocumentForCheck(form, QStringLiteral("SD-1-0001"), 0, 0, 0);
    EXPECT_EQ(status("SD-1-0001"), 1) << logged.join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(form->closes, 1);
    EXPECT_EQ(lastBox().Box.DlgType, mtInformation);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();

    // Sent again: the server's reason after the operation's error; the screen stays, the failure is logged.
    ui.ExpectModal(chooseType(0), QStringLiteral("TfDocumentForCheckType"));
    ui.ExpectMessage(mrOk, QStringLiteral("вече е изпратен за проверка"));
    SendDocumentForCheck(form, QStringLiteral("SD-1-0001"), 0, 0, 0);
    EXPECT_EQ(lastBox().Box.DlgType, mtError);
    EXPECT_TRUE(
        lastBox().Box.Text.startsWith(dm->GetMessageText(QStringLiteral("inf_OperationError")) + QStringLiteral("   ")))
        << lastBox().Box.Text.toStdString();
    EXPECT_EQ(form->closes, 1);
    EXPECT_EQ(logged.size(), 1);

    // Posting waits while the check runs.
    TClientDataSet header(nullptr);
    header.AddFieldDef(QStringLiteral("CheckStatus"), TFieldType::ftInteger);
    header.CreateDataSet();
    header.Append();
    for (const auto &[value, done] : {std::pair{Variant(0), true}, {Variant(2), true}, {Variant::Null(), true}}) {
        header.FieldByName(QStringLiteral("CheckStatus"))->SetValue(value);
        EXPECT_EQ(DocumentCheckIsDone(&header), done);
    }
    const int before = boxes();
    header.FieldByName(QStringLiteral("CheckStatus"))->SetAsInteger(status("SD-1-0001"));
    ui.ExpectMessage(mrOk, QStringLiteral("не е приключила"));
    EXPECT_FALSE(DocumentCheckIsDone(&header));
    EXPECT_EQ(boxes(), before + 1);
    EXPECT_EQ(lastBox().Box.DlgType, mtError);
    TClientDataSet without(nullptr);
    without.AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    without.CreateDataSet();
    EXPECT_TRUE(DocumentCheckIsDone(&without));
    EXPECT_TRUE(DocumentCheckIsDone(nullptr));
}

TEST_F(WarehouseCheckTest, CancellingTheCheckTypeSendsNothingAndGoodsComingInAreNeverAsked)
{
    const int mark = markRequests();
    ui.ExpectModal(chooseType(1, false), QStringLiteral("TfDocumentForCheckType"));
    SendDocumentForCheck(form, QStringLiteral("SD-1-0002"), 0, 0, 0);
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(requestsSince(mark), 0) << "nothing reached the server";
    EXPECT_EQ(status("SD-1-0002"), 0);
    // A purchase (kind 3) and a sale with the dialog turned off go without the question: a sale document sent as a
    // purchase is not found among the purchases and refused with the server's reason; a purchase document is sent.
    ui.ExpectMessage(mrOk, QStringLiteral("не съществува"));
    SendDocumentForCheck(form, QStringLiteral("SD-1-0002"), 3, 0, 0);
    EXPECT_EQ(status("SD-1-0002"), 0);
    ui.ExpectMessage(mrOk, QStringLiteral("изпратен за проверка"));
    SendDocumentForCheck(form, QStringLiteral("PD-1-0001"), 3, 0, 0);
    EXPECT_EQ(status("PD-1-0001", "D_PurchHeader"), 1);
    ui.ExpectMessage(mrOk, QStringLiteral("изпратен за проверка"));
    SendDocumentForCheck(form, QStringLiteral("SD-1-0002"), 0, 0, 1);
    EXPECT_EQ(status("SD-1-0002"), 1);
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).size() == 1);
    // Another company's document is not found in the session's company.
    ui.ExpectMessage(mrOk, QStringLiteral("не съществува"));
    SendDocumentForCheck(form, QStringLiteral("SD-2-0001"), 0, 0, 1);
}

TEST_F(WarehouseCheckTest, TransfersAlreadyInACheckAreRefusedBeforeAnyCall)
{
    const int mark = markRequests();
    struct TCase {
        int kind, status;
        const char *text;
    } cases[] = {{2, 1, "изпращащия склад"},
                 {2, 2, "изпращащия склад"},
                 {5, 1, "получаващия склад"},
                 {5, 3, "получаващия склад"}};
    for (const TCase &c : cases) {
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.text));
        SendDocumentForCheck(form, QStringLiteral("T-1"), c.kind, c.status, 0);
        EXPECT_EQ(lastBox().Box.DlgType, mtError);
    }
    EXPECT_EQ(requestsSince(mark), 0);
    EXPECT_EQ(form->closes, 0);
}

TEST_F(WarehouseCheckTest, AListSendsItsUnsentSelectedDocumentsInOneRequest)
{
    TDocumentList list(form);
    ui.ExpectMessage(mrOk, QStringLiteral("Няма избрани документи"));
    SendDocumentsForCheck(form, list.grid, 0, 0, 0);
    EXPECT_EQ(lastBox().Box.DlgType, mtInformation);

    // Already sent (status not 0) is skipped without a word; all skipped says so and sends nothing.
    list.add("SD-1-0001", 1);
    const int mark = markRequests();
    ui.ExpectMessage(mrOk, QStringLiteral("Всички избрани документи"));
    SendDocumentsForCheck(form, list.grid, 0, 0, 0);
    EXPECT_EQ(requestsSince(mark), 0);

    // Two business groups are refused before anything is sent.
    list.add("SD-1-0002", 0, "1");
    list.add("SD-1-0003", 0, "2");
    const int mark2 = markRequests();
    ui.ExpectMessage(mrOk, QStringLiteral("различни обекти"));
    SendDocumentsForCheck(form, list.grid, 0, 0, 0);
    EXPECT_EQ(lastBox().Box.DlgType, mtError);
    EXPECT_EQ(requestsSince(mark2), 0);

    list.data->Last();
    list.data->Edit();
    list.data->FieldByName(QStringLiteral("Businessgroup_Id"))->SetAsString(QStringLiteral("1"));
    list.data->Post();
    ui.ExpectModal(chooseType(0), QStringLiteral("TfDocumentForCheckType"));
    ui.ExpectMessage(mrOk, QStringLiteral("документи: 2"));
    SendDocumentsForCheck(form, list.grid, 0, 0, 0);
    EXPECT_EQ(lastBox().Box.DlgType, mtInformation);
    EXPECT_EQ(status("SD-1-0001"), 0) << "skipped: its status in the list said it was sent";
    EXPECT_EQ(status("SD-1-0002"), 1);
    EXPECT_EQ(status("SD-1-0003"), 1);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();

    // The server refuses the whole list when one of them is in a check: shown as an error and logged.
    list.data->First();
    list.data->Next();
    ui.ExpectMessage(mrOk, QStringLiteral("вече е изпратен"));
    SendDocumentsForCheck(form, list.grid, 0, 0, 1);
    EXPECT_EQ(lastBox().Box.DlgType, mtError);
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(WarehouseCheckTest, TheCheckTypeDialogChoosesByClickOrKeysAndFreesItself)
{
    auto *dialog = New<TfDocumentForCheckType>(form);
    TWeak<TfDocumentForCheckType> weak(dialog);
    EXPECT_TRUE(dialog->rbTypeItem1->Checked());
    EXPECT_FALSE(dialog->btnHelp->Visible());
    EXPECT_EQ(dialog->tsBaseSheet->Caption(), QStringLiteral("Опции"));
    ui.ExpectModal(chooseType(1), QStringLiteral("TfDocumentForCheckType"));
    EXPECT_EQ(dialog->SelectedType(), 1);
    Application()->ProcessMessages();
    EXPECT_FALSE(weak) << "the dialog frees itself when it closes";
    dialog = New<TfDocumentForCheckType>(form);
    ui.ExpectModal(chooseType(0, false), QStringLiteral("TfDocumentForCheckType"));
    EXPECT_EQ(dialog->SelectedType(), -1);
}

// The answers of the procedures that the demo server never gives.
class WarehouseCheckAnswersTest : public ScriptedDataModuleTest {
protected:
    void SetUp() override
    {
        ScriptedDataModuleTest::SetUp();
        if (HasFatalFailure()) return;
        publish("RequestValue", [this](const TScriptedServer::TCall &call) {
            std::lock_guard lock(mu);
            statements << call.Params[1].toString();
            return requestValueAnswer(answer, rows);
        });
        form = New<TSenderForm>(nullptr);
    }
    void TearDown() override
    {
        delete form;
        ScriptedDataModuleTest::TearDown();
    }
    std::mutex mu;
    QStringList statements;
    Variant answer;
    int rows = 1;
    TSenderForm *form = nullptr;
};

TEST_F(WarehouseCheckAnswersTest, ANullFirstValueIsSuccessAndTheValuesGoQuoted)
{
    answer = VarArrayOf({Variant::Null(), Variant::Null()});
    ui.ExpectMessage(mrOk);
    SendDocumentForCheck(form, QStringLiteral("D'1"), 3, 0, 0);
    EXPECT_EQ(form->closes, 1);
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0], QStringLiteral("exec usp_AddDocumentForCheck '1','D''1','3','DEMO','1','0'"));
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtInformation);
    // A call the server could not run is no success.
    rows = -1;
    ui.ExpectMessage(mrOk);
    SendDocumentForCheck(form, QStringLiteral("D2"), 3, 0, 0);
    EXPECT_EQ(form->closes, 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtError);
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(WarehouseCheckAnswersTest, AListAnswerOtherThanMinusOneIsInformationAndNotLogged)
{
    TDocumentList list(form);
    list.add("A", 0);
    list.add("B", 0);
    struct TCase {
        Variant answer;
        int rows;
        TMsgDlgType type;   // mtCustom: no box
        const char *text;
        int logs;
    } cases[] = {
        {VarArrayOf({Variant(5), Variant(QStringLiteral("Частично изпратени"))}), 1, mtInformation,
         "Частично изпратени", 0},
        {VarArrayOf({Variant(-1), Variant(QStringLiteral("Отказ"))}), 1, mtError, "Отказ", 1},
        {VarArrayOf({Variant::Null(), Variant(QStringLiteral("Без код"))}), 1, mtError, "Без код", 1},
        {Variant::Null(), 0, mtCustom, "", 1},
    };
    for (const TCase &c : cases) {
        answer = c.answer;
        rows = c.rows;
        logged.clear();
        const qsizetype before = ui.ShownOf(TShownKind::MessageBox).size();
        if (c.type != mtCustom) ui.ExpectMessage(mrOk, QString::fromUtf8(c.text));
        SendDocumentsForCheck(form, list.grid, 0, 0, 1);
        const QList<TShownItem> shown = ui.ShownOf(TShownKind::MessageBox).mid(before);
        ASSERT_EQ(shown.size(), c.type == mtCustom ? 0 : 1) << c.text;
        if (!shown.isEmpty()) EXPECT_EQ(shown[0].Box.DlgType, c.type) << c.text;
        EXPECT_EQ(logged.size(), c.logs) << c.text;
    }
    EXPECT_EQ(statements.last(), QStringLiteral("exec usp_AddDocumentsForCheck '1','A;B','0','DEMO','1','0'"));
}

}
