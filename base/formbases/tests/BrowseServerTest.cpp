// The list bases against the real application server, through the demo screens of the nomenclatures and sales
// packages as the client loads them: the contragent list (410, a card list with its card 411), the item list (400,
// whose card 401 has no screen yet) and the sale document list (10110, a document list with its lines panel and its
// card 10111). The card opens for the current row, for a new record and from the list's edit; marked rows are
// deleted in one change packet and handed to the opener in the order they were marked; footer totals follow the
// stored expressions; the lines are read only while their panel is open; posting from the list starts with the
// rights, the unsaved changes and the question.
#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/uBrNavigateDoc.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BrowseServerTestUnit {

namespace {
// An opener that is no screen: it keeps the record lines handed to it.
class TRecordsOwner : public TComponent, public IProcessRecordIntf {
public:
    using TComponent::TComponent;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &) override
    {
        received = inSelectedRecords;
        ++calls;
        return true;
    }
    TSelectionList received;
    int calls = 0;
};

class BrowseServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // The contragent card places the date-time picker of the controls library, which the test loads with it.
        ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);
        SetUpScreens(QStringLiteral("browse-bases"));
        if (HasFatalFailure()) return;
        packageClasses = FormClassCount();
        const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (const char *name : {"libLexicor.so", "libVendara.so"}) {
            const QString package = folder + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QFileInfo::exists(package)) << "build the package " << name << " first";
            LoadPackage(package);
        }
        loaded = true;
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded packages' classes leave the registry
            UnloadDynamicPackige();
        }
    }
    template <class T> static T *open() { return FindOpenScreen<T>(); }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    // A session of the administrator's beside the client's, to look at and prepare the stored rows.
    TTestClient &admin()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    QString stored(const QString &select) { return VarToStr(admin().Value(select)); }
    // The contragent list opened as the menu opens it.
    TfBaseBrowseCard *contragents(const TShowOption &options = {so_Normal}, TSelectionList *selection = nullptr,
                                  TComponent *owner = nullptr)
    {
        RequestForm(410, options, Variant::Null(), Variant::Null(), Variant::Null(), selection, {}, owner, nullptr);
        auto *list = open<TfBaseBrowseCard>();
        EXPECT_NE(list, nullptr);
        if (list) EXPECT_EQ(list->ClassName(), "TfBrContragentList");
        return list;
    }
    static bool locate(TfBase *f, const char *code)
    {
        return f->cdsMaster->Locate(QStringLiteral("Code"), Variant(QString::fromUtf8(code)), {});
    }
    // Marks the row of the code (Ctrl with a click on it).
    static void mark(TfBaseBrowse *list, const char *code)
    {
        ASSERT_TRUE(locate(list, code)) << code;
        list->dbgMaster->GotoRow(list->dbgMaster->CurrentRow(), ssCtrl);
    }
    // The data requests since the mark: the list's master is loaded, so they are requests for lines.
    int linesRequests(int mark)
    {
        int n = 0;
        const QStringList lines = requestLines().mid(mark);
        for (const QString &l : lines)
            if (l.contains(QLatin1String("TrdmCorvan.RequestData"))) ++n;
        return n;
    }
    std::unique_ptr<TTestClient> peek;
    bool loaded = false;
    int packageClasses = 0;
};
}

TEST_F(BrowseServerTest, TheCardListOpensTheCardOfTheCurrentRowForANewRecordAndFromTheEdit)
{
    login("DEMO", "demo");
    TfBaseBrowseCard *list = contragents();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(locate(list, "K-0005"));
    list->acShowCard->Execute();
    auto *card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ClassName(), "TfEdContragent");
    EXPECT_EQ(card->GetFormCaller(), list);
    EXPECT_NE(card->Owner(), list);   // the card belongs to the application: closing the list leaves it
    ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "K-0005");
    FreeScreens<TfBaseEdit>();

    // The list's own edit and insert open the card too: the current record to edit, an empty one to fill.
    ASSERT_TRUE(locate(list, "K-0003"));
    ASSERT_TRUE(list->acEditRecord->Enabled());
    list->acEditRecord->Execute();
    card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "K-0003");
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    card->acCancel->Execute();
    FreeScreens<TfBaseEdit>();
    list->acInsertRecord->Execute();
    card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->RecordCount(), 0);
    card->acCancel->Execute();
    FreeScreens<TfBaseEdit>();

    // A double click outside a selection opens the card; an empty list opens none.
    ASSERT_TRUE(locate(list, "K-0001"));
    list->dbgMasterDblClick(list->dbgMaster);
    card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "K-0001");
    FreeScreens<TfBaseEdit>();
    list->SetPblFilter(FilterRows().Where(QStringLiteral("c.Code"), QStringLiteral("="), Variant(QStringLiteral("-"))),
                       Variant::Null(), false);
    ASSERT_EQ(list->cdsMaster->RecordCount(), 0);
    list->acShowCard->Execute();
    EXPECT_EQ(open<TfBaseEdit>(), nullptr);
}

TEST_F(BrowseServerTest, TheItemListOpensTheCardOfItsCurrentRow)
{
    login("DEMO", "demo");
    RequestForm(400, {so_Normal});
    auto *list = open<TfBaseBrowseCard>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ClassName(), "TfBrArticle");
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    TfBase *card = open<TfBase>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ClassName(), "TfEdArticle");
    EXPECT_EQ(card->GetFormCaller(), list);
    EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), list->cdsMaster->FieldByName("Id")->AsString());
}

TEST_F(BrowseServerTest, MarkedRowsAreDeletedInOnePacketAndARefusedPacketDeletesNothing)
{
    login("SYSADMIN", "admin");
    // Two contragents that nothing refers to.
    ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name) VALUES ('901', '1', 'K-0901', 'Първи ООД'), "
                  "('902', '1', 'K-0902', 'Втори ООД')")),
              0);
    TfBaseBrowseCard *list = contragents();
    ASSERT_NE(list, nullptr);
    const int before = list->cdsMaster->RecordCount();
    // Ctrl+Delete in the grid deletes nothing.
    Word key = VK_DELETE;
    list->dbgMasterKeyDown(list->dbgMaster, key, ssCtrl);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(list->cdsMaster->RecordCount(), before);

    // K-0001 has ledger entries: the server refuses the packet, which deletes neither row; the user is told.
    mark(list, "K-0901");
    mark(list, "K-0001");
    ASSERT_EQ(list->dbgMaster->SelectedCount(), 2);
    ui.ExpectMessage(mrOk, "Сървърът не прие изтриването");
    int at = markRequests();
    list->acDeleteRecord->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(requestLines().mid(at).filter(QStringLiteral("UpdateClientData")).size(), 1);
    EXPECT_EQ(list->cdsMaster->RecordCount(), before);
    EXPECT_EQ(list->dbgMaster->SelectedCount(), 0);
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT count(*) FROM N_Contragent WHERE Code IN ('K-0001', 'K-0901') AND Comp_Id = '1'")),
              "2");

    // Two free rows go in one packet, and the list is read again.
    mark(list, "K-0902");
    mark(list, "K-0901");
    at = markRequests();
    list->acDeleteRecord->Execute();
    EXPECT_EQ(requestLines().mid(at).filter(QStringLiteral("UpdateClientData")).size(), 1);
    EXPECT_EQ(list->cdsMaster->RecordCount(), before - 2);
    EXPECT_FALSE(locate(list, "K-0901"));
    EXPECT_FALSE(locate(list, "K-0902"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Contragent WHERE Code IN ('K-0901', 'K-0902')")), "0");
    EXPECT_EQ(list->cdsMaster->ChangeCount(), 0);

    // No row marked: the current one goes.
    ASSERT_TRUE(locate(list, "K-0002"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_ContragentEntry WHERE Contragent_Id = '2'")) != "0", true);
    ui.ExpectMessage(mrOk, "Сървърът не прие изтриването");   // it has ledger entries too
    list->acDeleteRecord->Execute();
    EXPECT_TRUE(locate(list, "K-0002"));
}

TEST_F(BrowseServerTest, AUserWithoutTheDeleteRightDeletesNothing)
{
    login("DEMO", "demo");   // the sales role may not delete contragents
    TfBaseBrowseCard *list = contragents();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(locate(list, "K-0006"));
    EXPECT_THROW(list->acDeleteRecordExecute(list), Exception);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Contragent WHERE Code = 'K-0006'")), "1");
}

TEST_F(BrowseServerTest, ThreeMarkedRowsAreHandedOverInTheOrderOfTheMarks)
{
    login("DEMO", "demo");
    TRecordsOwner owner(nullptr);
    TSelectionList selection;
    selection.append(TRecordLine{TFieldSet{0, QStringLiteral("Code")}, TFieldSet{0, QStringLiteral("#TABLENAME#")}});
    TfBaseBrowseCard *list = contragents({so_SelectMulty}, &selection, &owner);
    ASSERT_NE(list, nullptr);
    for (const char *code : {"K-0005", "K-0001", "K-0003"}) mark(list, code);
    list->acSelect->Execute();
    ASSERT_EQ(owner.calls, 1);
    ASSERT_EQ(owner.received.size(), 3);
    QStringList codes;
    for (const TRecordLine &line : owner.received) {
        ASSERT_EQ(line.size(), 2);
        codes << VarToStr(line[0].FieldValue);
        EXPECT_EQ(VarToStr(line[1].FieldValue), list->pblUsedCDS[0].ProviderName);
    }
    EXPECT_EQ(codes, QStringList({"K-0005", "K-0001", "K-0003"}));
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBaseBrowseCard>(), nullptr);   // the choice closes the list
}

TEST_F(BrowseServerTest, AMultipleChoiceWithoutMarksHandsTheCurrentRowAndAFieldTheListLacksEndsIt)
{
    login("DEMO", "demo");
    TRecordsOwner owner(nullptr);
    TSelectionList selection;
    selection.append(TRecordLine{TFieldSet{0, QStringLiteral("Name")}});
    TfBaseBrowseCard *list = contragents({so_SelectMulty}, &selection, &owner);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(locate(list, "K-0005"));
    list->acSelect->Execute();
    ASSERT_EQ(owner.received.size(), 1);
    EXPECT_EQ(VarToStr(owner.received[0][0].FieldValue), "Балкан Логистик ООД");
    Application()->ProcessMessages();

    TSelectionList wrong;
    wrong.append(TRecordLine{TFieldSet{0, QStringLiteral("NoSuchField")}});
    owner.calls = 0;
    list = contragents({so_SelectMulty}, &wrong, &owner);
    ASSERT_NE(list, nullptr);
    ui.ExpectMessage(mrOk, "NoSuchField");
    list->acSelect->Execute();
    EXPECT_EQ(owner.calls, 0);
    EXPECT_EQ(open<TfBaseBrowseCard>(), list);   // nothing chosen: the list stays
}

TEST_F(BrowseServerTest, FooterTotalsFollowTheStoredExpressionsAndRemovingThemAllStoresABlank)
{
    login("SYSADMIN", "admin");
    // The user's stored expression of the list: the sum of the credit limits, under its column.
    QDomDocument *xml = dm->xmlSettings();
    ASSERT_NE(xml, nullptr);
    TStringList stored;
    stored.Add(QStringLiteral("AggregateExprs=CreditLimit_LCY=SUM(CreditLimit_LCY) "));
    SaveNodeToXml(xml, QStringLiteral("Form_Id410"), stored, false);
    TfBaseBrowseCard *list = contragents();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->slAggregates->Count(), 1);
    const QString sum =
        this->stored(QStringLiteral("SELECT SUM(CreditLimit_LCY) FROM N_Contragent WHERE Comp_Id = '1'"));
    EXPECT_DOUBLE_EQ(list->dbgMaster->FooterValue(QStringLiteral("CreditLimit_LCY")).toDouble(), sum.toDouble());

    // A formula through the dialog: blanks around the field's name are trimmed from the entry's name only.
    ui.ExpectModal(
        [](TCustomForm *d) {
            auto *f = static_cast<TfAggregateFormula *>(d);
            f->edFormula->SetText(QStringLiteral("MAX( CreditLimit_LCY )"));
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    list->acAggFunction->Execute();
    EXPECT_EQ(list->slAggregates->Values(QStringLiteral("CreditLimit_LCY")), "MAX( CreditLimit_LCY )");
    EXPECT_EQ(list->slAggregates->Count(), 1);
    EXPECT_EQ(
        list->dbgMaster->FooterValue(QStringLiteral("CreditLimit_LCY")).toDouble(),
        this->stored(QStringLiteral("SELECT MAX(CreditLimit_LCY) FROM N_Contragent WHERE Comp_Id = '1'")).toDouble());

    // A formula naming no field of the list changes nothing.
    ui.ExpectModal(
        [](TCustomForm *d) {
            static_cast<TfAggregateFormula *>(d)->edFormula->SetText(QStringLiteral("SUM(Nothing)"));
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    ui.ExpectMessage(mrOk, "Няма такова поле: 'Nothing'");
    list->acAggFunction->Execute();
    EXPECT_EQ(list->slAggregates->Count(), 1);

    list->acRemoveAllFunc->Execute();
    EXPECT_EQ(list->slAggregates->Count(), 0);
    EXPECT_TRUE(list->dbgMaster->FooterValue(QStringLiteral("CreditLimit_LCY")).isEmpty());
    FreeScreens();
    TStringList after;
    GetNodeFromXml(xml, QStringLiteral("Form_Id410"), after, false);
    EXPECT_EQ(after.Values(QStringLiteral("AggregateExprs")), " ");
}

TEST_F(BrowseServerTest, TheDocumentListReadsTheLinesOnlyWhileTheirPanelIsOpen)
{
    login("DEMO", "demo");
    EXPECT_EQ(RequestForm(10110, {so_Normal}), 0);
    auto *list = open<TfBaseBrowseCardDocument>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ClassName(), "TfBrSale");
    ASSERT_EQ(list->cdsMaster->RecordCount(), 4);   // company 1's three and the invoice deducting its advance
    EXPECT_TRUE(list->pDetails->Collapsed());
    EXPECT_FALSE(list->spDetail->Visible());
    EXPECT_FALSE(list->cdsDetails->Active());

    int at = markRequests();
    for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next()) {}
    list->cdsMaster->First();
    EXPECT_EQ(linesRequests(at), 0) << requestLines().mid(at).join('\n').toStdString();

    // Opening the panel reads the lines of the current document once.
    at = markRequests();
    list->pDetails->CaptionClick();
    EXPECT_FALSE(list->pDetails->Collapsed());
    EXPECT_TRUE(list->spDetail->Visible());
    EXPECT_EQ(linesRequests(at), 1);
    ASSERT_TRUE(list->cdsDetails->Active());
    EXPECT_EQ(list->cdsDetails->RecordCount(), 2);
    EXPECT_EQ(text(list->cdsDetails, "Master_Id"), text(list->cdsMaster, "Id"));
    // Open, each move reads the lines of the new document.
    at = markRequests();
    list->cdsMaster->Next();
    EXPECT_EQ(linesRequests(at), 1);
    EXPECT_EQ(text(list->cdsDetails, "Master_Id"), text(list->cdsMaster, "Id"));

    // Closed again: moving costs nothing.
    list->pDetails->CaptionClick();
    EXPECT_TRUE(list->pDetails->Collapsed());
    EXPECT_FALSE(list->spDetail->Visible());
    at = markRequests();
    list->cdsMaster->Next();
    list->cdsMaster->Prior();
    EXPECT_EQ(linesRequests(at), 0);

    // The card of the current document is the list's FormID + 1.
    list->acShowCard->Execute();
    auto *card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ClassName(), "TfEdSale");
    EXPECT_EQ(text(card->cdsMaster, "Id"), text(list->cdsMaster, "Id"));
}

TEST_F(BrowseServerTest, TheDocumentListsPrintFilterTakesTheCurrentDocument)
{
    login("DEMO", "demo");
    RequestForm(10110, {so_Normal});
    auto *list = open<TfBaseBrowseCardDocument>();
    ASSERT_NE(list, nullptr);
    list->cdsMaster->Last();
    const Variant filter = list->BuildRaveFilter(QStringLiteral("10110"), 10110, QString());
    ASSERT_TRUE(VarIsArray(filter));
    EXPECT_EQ(VarToStr(filter[0][0]), "D_SaleHeader.Id");
    EXPECT_EQ(VarToStr(filter[0][2]), text(list->cdsMaster, "Id"));
    // Another screen's document id is kept.
    EXPECT_EQ(VarToStr(list->BuildRaveFilter(QStringLiteral("10110"), 10111, QStringLiteral("SD-X"))[0][2]), "SD-X");
}

TEST_F(BrowseServerTest, PostingFromTheListStartsWithTheRightsTheUnsavedChangesAndTheQuestion)
{
    // The store's role may not post.
    login("MARIA", "maria2024", "2");
    RequestForm(10110, {so_Normal});
    auto *list = open<TfBaseBrowseCardDocument>();
    ASSERT_NE(list, nullptr);
    try {
        list->acPostDocumentExecute(list);
        ADD_FAILURE() << "posted without the right";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("Текущият потребител няма права за приключване")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("10110"));
    }
    FreeScreens();
    dm.reset();

    login("SYSADMIN", "admin");
    RequestForm(10110, {so_Normal});
    list = open<TfBaseBrowseCardDocument>();
    ASSERT_NE(list, nullptr);
    // An unsaved change in the list stops the posting.
    list->cdsMaster->Edit();
    list->cdsMaster->FieldByName("Comment")->SetAsString(QStringLiteral("x"));
    try {
        list->acPostDocumentExecute(list);
        ADD_FAILURE() << "posted with unsaved changes";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("Има незаписани промени")) << e.Message().toStdString();
    }
    list->cdsMaster->Cancel();
    list->cdsMaster->CancelUpdates();
    // No to the question: a silent end.
    ui.ExpectMessage(mrNo, "Желаете ли да осчетоводите данните?");
    EXPECT_THROW(list->acPostDocumentExecute(list), EAbort);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Yes: the descendant posts next.
    ui.ExpectMessage(mrYes, "Желаете ли да осчетоводите данните?");
    EXPECT_NO_THROW(list->TfBaseBrowseCardDocument::acPostDocumentExecute(list));
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(BrowseServerTest, APlainListChangesDataOnlyWhereItsOpenerAllowedIt)
{
    login("SYSADMIN", "admin");   // every right: only the options decide
    catalogueContragents(410, QStringLiteral("TfBaseBrowse"));
    struct Case {
        const char *what;
        TShowOption options;
        bool edit, del, insert;
    };
    for (const Case &c : {Case{"no option", {so_Normal}, false, false, false},
                          Case{"edit allowed", {so_Normal, so_AllowEdit}, true, false, false},
                          Case{"delete allowed", {so_Normal, so_AllowDelete}, false, true, false},
                          Case{"insert allowed", {so_Normal, so_AllowInsert}, false, false, true}}) {
        SCOPED_TRACE(c.what);
        RequestForm(410, c.options);
        auto *list = open<TfBaseBrowse>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ClassName(), "TfBaseBrowse");
        list->UpdateActionState();
        EXPECT_EQ(list->acEditRecord->Enabled(), c.edit);
        EXPECT_EQ(list->acDeleteRecord->Enabled(), c.del);
        EXPECT_EQ(list->acInsertRecord->Enabled(), c.insert);
        // Only an editable list edits in place, and then its selector columns only.
        EXPECT_EQ(list->dbgMaster->ReadOnly(), !c.edit);
        FreeScreens();
    }

    // A double click outside a selection opens nothing; the list takes no records from a selector; its OK button
    // closes it.
    RequestForm(410, {so_Normal});
    auto *list = open<TfBaseBrowse>();
    ASSERT_NE(list, nullptr);
    list->dbgMasterDblClick(list->dbgMaster);
    EXPECT_EQ(open<TfBaseEdit>(), nullptr);
    TSelectionList records;
    records.append(TRecordLine{TFieldSet{0, QStringLiteral("Name"), Variant(QStringLiteral("x"))}});
    EXPECT_FALSE(list->ProcessSelectedRecords(records, {so_SelectSingle}, false));
    EXPECT_EQ(text(list->cdsMaster, "Name") == "x", false);
    list->btnOK->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBaseBrowse>(), nullptr);
}

TEST_F(BrowseServerTest, APostedListOpensTheDocumentChainOfItsCurrentDocument)
{
    login("SYSADMIN", "admin");
    catalogueContragents(410, QStringLiteral("TfBaseBrowseCardPostedDocument"));
    RequestForm(410, {so_Normal});
    auto *list = open<TfBaseBrowseCardPostedDocument>();
    ASSERT_NE(list, nullptr);
    // Nothing is changed or posted from a posted list.
    list->UpdateActionState();
    EXPECT_FALSE(list->acEditRecord->Enabled());
    EXPECT_FALSE(list->acDeleteRecord->Enabled());
    EXPECT_FALSE(list->acInsertRecord->Enabled());
    EXPECT_FALSE(list->acPostDocument->Enabled());
    Variant info;
    list->GetDocumentInfo(info);
    ASSERT_TRUE(VarIsArray(info));
    EXPECT_EQ(VarToStr(info[0]), "1");
    EXPECT_EQ(VarToStr(info[1]), "0");
    const QString current = list->cdsMaster->FieldByName("Id")->AsString();
    list->acNavigateDoc->Execute();
    auto *chain = open<TfBrNavigateDoc>();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->DocId(), current);
    EXPECT_EQ(chain->cbSaleOrPurch->ItemIndex(), 1);
    EXPECT_EQ(chain->cbTypeDoc->ItemIndex(), 0);
}

TEST_F(BrowseServerTest, AnOrderWhoseStatusTheServerCannotConfirmIsNotDeleted)
{
    login("SYSADMIN", "admin");
    catalogueContragents(410, QStringLiteral("TfBrBaseOrderDocument"));
    RequestForm(410, {so_Normal});
    auto *list = open<TfBrBaseOrderDocument>();
    ASSERT_NE(list, nullptr);
    const int before = list->cdsMaster->RecordCount();
    ASSERT_TRUE(locate(list, "K-0006"));
    // Without the status function on this server no order's status is confirmed: nothing is sent or deleted.
    const int at = markRequests();
    list->acDeleteRecord->Execute();
    EXPECT_EQ(requestLines().mid(at).filter(QStringLiteral("UpdateClientData")).size(), 0);
    EXPECT_EQ(list->cdsMaster->RecordCount(), before);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Contragent WHERE Code = 'K-0006' AND Comp_Id = '1'")), "1");
}

TEST_F(BrowseServerTest, AScannedDocumentNumberOpensTheOneDocumentFoundAndSaysWhenThereIsNone)
{
    login("DEMO", "demo");
    RequestForm(10110, {so_Normal});
    auto *list = open<TfBaseBrowseCardDocument>();
    ASSERT_NE(list, nullptr);
    list->BarcodeCallBack(QStringLiteral("ПД00000002"), 1, 0);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
    auto *card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->cdsMaster, "DocumentNo"), "ПД00000002");
    FreeScreens<TfBaseEdit>();

    // A number no document has: said, and the list keeps the filter (no rows).
    ui.ExpectMessage(mrOk, "ПД99");
    list->BarcodeCallBack(QStringLiteral("ПД99"), 1, 0);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(open<TfBaseEdit>(), nullptr);
}

TEST_F(BrowseServerTest, AListThatChangesNothingStillOpensTheCard)
{
    login("SYSADMIN", "admin");
    catalogueContragents(410, QStringLiteral("TfBaseBrowseCardNoDelete"));
    RequestForm(410, {so_Normal, so_AllowEdit, so_AllowDelete, so_AllowInsert});
    auto *list = open<TfBaseBrowseCardNoDelete>();
    ASSERT_NE(list, nullptr);
    list->UpdateActionState();
    EXPECT_FALSE(list->acEditRecord->Enabled());
    EXPECT_FALSE(list->acDeleteRecord->Enabled());
    EXPECT_FALSE(list->acInsertRecord->Enabled());
    ASSERT_TRUE(locate(list, "K-0002"));
    list->acShowCard->Execute();
    auto *card = open<TfBaseEdit>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "K-0002");
}

TEST_F(BrowseServerTest, BothGridsOfTheDocumentListKeepTheirFootersAndRemovingTheLinesOnesKeepsTheHeaders)
{
    login("DEMO", "demo");
    TStringList stored;
    stored.Add(QStringLiteral("AggregateExprs=TotalVAT_LCY=SUM(TotalVAT_LCY);dbgDetails_Quantity=SUM(Quantity) "));
    SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id10110"), stored, false);
    RequestForm(10110, {so_Normal});
    auto *list = open<TfBaseBrowseCardDocument>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->slAggregates->Count(), 2);
    const double headers =
        this->stored(QStringLiteral(
                         "SELECT SUM(TotalVAT_LCY) FROM D_SaleHeader h WHERE Comp_Id = '1' AND DocumentType = 2 "
                         "AND h.DocForm_Id IS NULL AND NOT EXISTS (SELECT 1 FROM D_SaleLine l WHERE l.Master_Id = h.Id "
                         "AND l.Type = 2 AND l.Quantity > 0 AND l.Code = '412')"))
            .toDouble();   // the sale documents' list shows the invoices: no offers, orders, memos or advance invoices,
                           // nor the documents of screens of their own
    EXPECT_DOUBLE_EQ(list->dbgMaster->FooterValue(QStringLiteral("TotalVAT_LCY")).toDouble(), headers);
    EXPECT_TRUE(list->dbgMaster->FooterValue(QStringLiteral("dbgDetails_Quantity")).isEmpty());
    // The lines' footer follows the lines of the current document.
    list->pDetails->CaptionClick();
    ASSERT_TRUE(list->cdsDetails->Active());
    const QString id = text(list->cdsMaster, "Id");
    EXPECT_DOUBLE_EQ(
        list->dbgDetails->FooterValue(QStringLiteral("Quantity")).toDouble(),
        this->stored(QStringLiteral("SELECT SUM(Quantity) FROM D_SaleLine WHERE Master_Id = '%1'").arg(id)).toDouble());

    // With the lines grid in focus, removing all expressions removes its own only.
    list->SetActiveControl(list->dbgDetails);
    list->acRemoveAllFunc->Execute();
    EXPECT_EQ(list->slAggregates->Count(), 1);
    EXPECT_EQ(list->slAggregates->Names(0), "TotalVAT_LCY");
    EXPECT_TRUE(list->dbgDetails->FooterValue(QStringLiteral("Quantity")).isEmpty());
    EXPECT_DOUBLE_EQ(list->dbgMaster->FooterValue(QStringLiteral("TotalVAT_LCY")).toDouble(), headers);
}
}
