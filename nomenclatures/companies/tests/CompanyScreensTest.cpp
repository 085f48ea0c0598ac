// The organisation's screens against the real application server: the company list with its commands, the
// copy-company wizard from "new" to the copy's first login, the deletion of a company, the table copy, the company
// setup's precisions, the currencies with their rates, the business groups' logo, the series and the bank accounts,
// and the rights of the demo roles on them.
#include "CompanyScreensFixture.h"

#include "appserver/db/Database.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/rtl/DateUtils.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/FilterRows.h"
#include "nomenclatures/items/uEdArticle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace CompanyScreensTestUnit {

namespace {

class CompanyScreensTest : public CompanyScreensServerTest {
protected:
    // The wizard opened by "new" on the company list.
    TfCopyCompanyWizard *wizardFromList(TfBrCompany **list = nullptr)
    {
        auto *companies = opened<TfBrCompany>(431);
        if (!companies) return nullptr;
        if (list) *list = companies;
        companies->acInsertRecord->Execute();
        return FindOpenScreen<TfCopyCompanyWizard>();
    }
    static bool nextEnabled(TfCopyCompanyWizard *w)
    {
        w->UpdateActionState();
        return w->acNext->Enabled();
    }
    static bool prevEnabled(TfCopyCompanyWizard *w)
    {
        w->UpdateActionState();
        return w->acPrev->Enabled();
    }
};

}   // namespace

TEST_F(CompanyScreensTest, TheListOpensTheCardTheBusinessGroupsAndTheTableCopy)
{
    loginAdmin();
    auto *list = opened<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(column(list->cdsMaster, "Id"), "1|2");
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("2")), {}));

    list->acShowCard->Execute();
    auto *card = FindOpenScreen<TfEdCompany>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->cdsMaster, "Name"), "Автоцентър Витоша ЕАД");
    EXPECT_EQ(text(card->cdsMaster, "N_City_Name"), "София");
    EXPECT_EQ(text(card->cdsMaster, "IBAN_Code"), "BG80UNCR70001522347815");
    EXPECT_TRUE(card->Caption().contains(QStringLiteral("Автоцентър Витоша ЕАД")));

    // "Oбекти": the business groups of the list's company (the session's own).
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("1")), {}));
    list->acBGroups->Execute();
    auto *groups = FindOpenScreen<TfEdBGroups>();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(text(groups->cdsMaster, "Comp_Id"), "1");
    EXPECT_EQ(text(groups->cdsMaster, "CompanyName"), "Демо Трейд ООД");
    EXPECT_EQ(column(groups->cdsMaster, "Id"), "1|2|3");
    // Another company's "Oбекти": that company's groups, not an empty card.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("2")), {}));
    FreeScreens<TfEdBGroups>();
    list->acBGroups->Execute();
    auto *other = FindOpenScreen<TfEdBGroups>();
    ASSERT_NE(other, nullptr);
    // The showroom, the service and the service's transit group.
    EXPECT_EQ(column(other->cdsMaster, "Id"), "1|2|3");
    EXPECT_EQ(text(other->cdsMaster, "Comp_Id"), "2");
    EXPECT_EQ(text(other->cdsMaster, "Name"), "Автосалон София");

    // "Kопиране": every company in the drop-down, the first chosen; the tables sorted by their text.
    list->acCopyTables->Execute();
    auto *copy = FindOpenScreen<TfCopyTables>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cbCompany->Items()->Count(), 2);
    EXPECT_EQ(copy->ChosenCompany(), "1");
    ASSERT_EQ(copy->clbTables->Items()->Count(), 7);
    QStringList shown;
    for (int i = 0; i < copy->clbTables->Items()->Count(); ++i) shown << copy->clbTables->Items()->Strings(i);
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(shown, sorted);
}

TEST_F(CompanyScreensTest, NewOnTheListOpensTheWizardWhoseCompanyTheNewUserLogsInto)
{
    loginAdmin();
    TfBrCompany *list = nullptr;
    TfCopyCompanyWizard *w = wizardFromList(&list);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FindOpenScreen<TfEdCompany>(), nullptr);   // the wizard, not an empty card
    EXPECT_EQ(w->PageNo(), 0);
    EXPECT_TRUE(w->Caption().endsWith(QStringLiteral("[Компания]"))) << w->Caption().toStdString();
    EXPECT_FALSE(w->btnOk->Visible());
    // The rights groups of company 1; the copyable tables in the server's order.
    ASSERT_EQ(w->lvRights->Count(), 3);
    EXPECT_EQ(w->lvRights->Items(0)->Caption + u'/' + w->lvRights->Items(0)->SubItems.value(0), "ADMIN/Администратори");
    EXPECT_EQ(w->clbTables->Items()->Count(), 7);

    // "Напред >>" waits for each page's boxes; "<< Назад" is off on the first and the last page.
    EXPECT_FALSE(nextEnabled(w));
    EXPECT_FALSE(prevEnabled(w));
    w->eCompanyCode->SetText(QStringLiteral("3"));
    EXPECT_FALSE(nextEnabled(w));
    w->eCompanyName->SetText(QStringLiteral("Нова Търговия ЕООД"));
    EXPECT_TRUE(nextEnabled(w));
    w->acNext->Execute();
    EXPECT_EQ(w->PageNo(), 1);
    EXPECT_TRUE(w->Caption().endsWith(QStringLiteral("[Обект]")));
    EXPECT_TRUE(prevEnabled(w));
    w->eBGCode->SetText(QStringLiteral("1"));
    w->eBGName->SetText(QStringLiteral("Централа Русе"));
    w->eBGType->SetText(QStringLiteral("ОФИС"));
    EXPECT_FALSE(nextEnabled(w));
    w->eBGCity->SetText(QStringLiteral("РУС"));
    EXPECT_TRUE(nextEnabled(w));
    w->acNext->Execute();
    EXPECT_EQ(w->PageNo(), 2);
    w->eEmployee->SetText(QStringLiteral("Петър Колев"));
    EXPECT_FALSE(nextEnabled(w));
    w->eUser->SetText(QStringLiteral("nova"));
    EXPECT_EQ(w->eUser->Text(), "NOVA");   // typed in upper case
    EXPECT_FALSE(nextEnabled(w));          // the new user needs a password
    w->ePassword->SetText(QStringLiteral("Nova2024"));
    w->eUser->SetText(QStringLiteral("sysadmin"));
    EXPECT_FALSE(nextEnabled(w));   // administrators are a rights group, not a name
    w->eUser->SetText(QStringLiteral("nova"));
    EXPECT_TRUE(nextEnabled(w));
    // Passwords that differ, in letter case only too, keep the wizard on the page.
    w->ePassword2->SetText(QStringLiteral("nova2024"));
    ui.ExpectMessage(mrOk, "Паролата не е потвърдена");
    w->acNext->Execute();
    EXPECT_EQ(w->PageNo(), 2);
    w->ePassword->SetText(QStringLiteral("nova2024"));
    w->acNext->Execute();
    EXPECT_EQ(w->PageNo(), 3);
    w->lvRights->Items(0)->Checked = true;   // ADMIN
    w->lvRights->Items(1)->Checked = true;   // SALES
    w->acNext->Execute();
    ASSERT_EQ(w->PageNo(), 4);
    EXPECT_EQ(w->acNext->Caption(), "&Ok");
    EXPECT_FALSE(prevEnabled(w));
    const Variant params = w->CopyParams();
    EXPECT_EQ(VarToStr(params[9]), "ADMIN|SALES|");
    EXPECT_EQ(VarToStr(params[8]), TDM::GetMD5String(QStringLiteral("nova2024")));
    EXPECT_EQ(VarToStr(params[10]), "1");
    // Two tables ticked: their rows come along.
    for (int i = 0; i < w->clbTables->Items()->Count(); ++i)
        if (w->clbTables->Items()->Strings(i).startsWith(QStringLiteral("Отстъпкови групи на артикули")) ||
            w->clbTables->Items()->Strings(i) == QStringLiteral("Парични сметки"))
            w->clbTables->SetChecked(i, true);

    ui.ExpectMessage(mrOk, "Компанията е създадена успешно");
    w->acNext->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfCopyCompanyWizard>(), nullptr);
    EXPECT_EQ(column(list->cdsMaster, "Id"), "1|2|3");   // the list refreshed
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_ItemDiscGroup WHERE Comp_Id = '3'")),
              stored(QStringLiteral("SELECT COUNT(*) FROM N_ItemDiscGroup WHERE Comp_Id = '1'")));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_BankAccount WHERE Comp_Id = '3'")), "5");

    // The new user logs into the copy with the password typed in the wizard, and has the administrators' menu.
    ASSERT_TRUE(loginTo("NOVA", "nova2024", "3", "1"));
    EXPECT_EQ(LocalData.CompanyID, "3");
    auto *companies = opened<TfBrCompany>(431);
    ASSERT_NE(companies, nullptr);
    EXPECT_EQ(column(companies->cdsMaster, "Id"), "1|2|3");
    auto *groups = opened<TfEdBGroups>(110);
    ASSERT_NE(groups, nullptr);
    // An administrator reads every company's groups: the new company's is among them.
    ASSERT_TRUE(groups->cdsMaster->Locate(QStringLiteral("Comp_Id"), Variant(QStringLiteral("3")), {}));
    EXPECT_EQ(text(groups->cdsMaster, "Name"), "Централа Русе");
    EXPECT_EQ(text(groups->cdsMaster, "City"), "Русе");
}

TEST_F(CompanyScreensTest, ATypeOrCityMatchingOneRowIsCompletedWhenTheBoxIsLeft)
{
    loginAdmin();
    TfCopyCompanyWizard *w = wizardFromList();
    ASSERT_NE(w, nullptr);
    w->eBGType->SetText(QStringLiteral("клад"));   // only "СКЛАД" holds it
    const int mark = markRequests();
    w->eBGTypeExit(w->eBGType);
    Application()->ProcessDeferred();   // the lookup runs once the focus has moved on
    EXPECT_EQ(w->eBGType->Text(), "СКЛАД");
    EXPECT_EQ(text(w->cdsBGroup, "BGType_Id"), "СКЛАД");
    EXPECT_GT(requestsSince(mark), 0);
    EXPECT_EQ(CountScreens<TfBaseEditGridSmall>(), 0);   // no list was opened
    w->eBGCity->SetText(QStringLiteral("ВАР"));
    w->eBGCityExit(w->eBGCity);
    Application()->ProcessDeferred();
    EXPECT_EQ(text(w->cdsBGroup, "BGCity"), "ВАР");
}

TEST_F(CompanyScreensTest, AFailedTableCopyLeavesTheNewCompanyAndSaysSo)
{
    loginAdmin();
    TfCopyCompanyWizard *w = wizardFromList();
    ASSERT_NE(w, nullptr);
    fillWizard(w);
    for (int page = 0; page < 4; ++page) {
        w->UpdateActionState();
        w->acNext->Execute();
    }
    ASSERT_EQ(w->PageNo(), 4);
    // The table list names one table the copy does not copy: the table copy fails as a whole.
    w->clbTables->Items()->AddObject(QStringLiteral("Потребители"), nullptr);
    w->clbTables->Items()->SetObjects(w->clbTables->Items()->Count() - 1,
                                      TIdStore::CreateNew(QStringLiteral("N_Users")));
    w->clbTables->SetChecked(0, true);
    w->clbTables->SetChecked(w->clbTables->Items()->Count() - 1, true);
    ui.ExpectMessage(mrOk, "Операцията не завърши успешно");
    ui.ExpectMessage(mrOk, "Компанията е създадена успешно");
    w->UpdateActionState();
    w->acNext->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM N_Company WHERE Id = '3'")), "Нова Търговия ЕООД");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_ItemDiscGroup WHERE Comp_Id = '3'")), "0");

    // The same code again: the server refuses, the wizard stays on its last page and nothing more is made.
    w = wizardFromList();
    ASSERT_NE(w, nullptr);
    fillWizard(w);
    for (int page = 0; page < 4; ++page) {
        w->UpdateActionState();
        w->acNext->Execute();
    }
    ui.ExpectMessage(mrOk, "Грешка при създаване на компанията");
    w->UpdateActionState();
    w->acNext->Execute();
    EXPECT_EQ(FindOpenScreen<TfCopyCompanyWizard>(), w);
    EXPECT_EQ(w->PageNo(), 4);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Company")), "3");
    // Closed without a question.
    w->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfCopyCompanyWizard>(), nullptr);
}

TEST_F(CompanyScreensTest, DeletingACompanyAsksFirstAndNeverTakesTheCurrentOne)
{
    loginAdmin();
    Variant params = VarArrayOf(
        {Variant(QStringLiteral("3")), Variant(QStringLiteral("Временна ЕООД")), Variant(QStringLiteral("1")),
         Variant(QStringLiteral("Офис")), Variant(QStringLiteral("СОФ")), Variant(QStringLiteral("ОФИС")),
         Variant(QStringLiteral("Служител")), Variant(QStringLiteral("TEMP")),
         Variant(TDM::GetMD5String(QStringLiteral("temp2024"))), Variant(QString()), Variant(QStringLiteral("1"))});
    ASSERT_EQ(dm->GetServerMethods()->CopyCompany(params), 0);
    auto *list = opened<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(column(list->cdsMaster, "Id"), "1|2|3");

    // The current company: refused before any question.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("1")), {}));
    ui.ExpectMessage(mrOk, "в която сте влезли");
    list->acDeleteRecord->Execute();
    // Cancelled: nothing goes to the server.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("3")), {}));
    ui.ExpectMessage(mrCancel, "Желаете ли да продължите");
    const int mark = markRequests();
    list->acDeleteRecord->Execute();
    EXPECT_EQ(requestsSince(mark), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Company")), "3");
    // Confirmed: the company goes with its rows and the list says so.
    ui.ExpectMessage(mrOk, "Желаете ли да продължите");
    ui.ExpectMessage(mrOk, "Операцията завърши успешно");
    list->acDeleteRecord->Execute();
    EXPECT_EQ(column(list->cdsMaster, "Id"), "1|2");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Users WHERE Comp_Id = '3'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM C_CompanySetup WHERE Id = '3'")), "0");

    // A company with documents: the server refuses, the list says the operation failed and nothing goes.
    const QString company2 = stored(QStringLiteral("SELECT COUNT(*) FROM N_Users WHERE Comp_Id = '2'"));
    {
        // An entry as a posting writes it: by the server's own connection (no session writes entries).
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, PostingDate, GLAccount_Id) "
                                     "VALUES ('2', 'DOC-T', '20240301', '501')"));
    }
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("2")), {}));
    ui.ExpectMessage(mrOk, "Желаете ли да продължите");
    ui.ExpectMessage(mrOk, "Операцията не завърши успешно");
    list->acDeleteRecord->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Users WHERE Comp_Id = '2'")), company2);
    EXPECT_EQ(column(list->cdsMaster, "Id"), "1|2");
}

TEST_F(CompanyScreensTest, TheTableCopyCopiesIntoAnotherCompanyOnly)
{
    loginAdmin();
    auto *copy = opened<TfCopyTables>(124);
    ASSERT_NE(copy, nullptr);
    // Cancel closes it.
    copy->btnCancel->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfCopyTables>(), nullptr);
    copy = opened<TfCopyTables>(124);
    ASSERT_NE(copy, nullptr);
    // Into the current company: refused.
    ui.ExpectMessage(mrOk, "текущата компания");
    copy->btnOKClick(copy);
    EXPECT_EQ(FindOpenScreen<TfCopyTables>(), copy);
    // The buttons tick all, none, and invert.
    copy->btnSelectAllClick(copy);
    EXPECT_TRUE(copy->clbTables->Checked(0) && copy->clbTables->Checked(6));
    copy->btnDeselectAllClick(copy);
    EXPECT_FALSE(copy->clbTables->Checked(0) || copy->clbTables->Checked(6));
    copy->btnInvertClick(copy);
    EXPECT_TRUE(copy->clbTables->Checked(3));
    copy->btnDeselectAllClick(copy);
    for (int i = 0; i < copy->clbTables->Items()->Count(); ++i)
        if (copy->clbTables->Items()->Strings(i) == QStringLiteral("Ценови групи"))
            copy->clbTables->SetChecked(i, true);
    copy->cbCompany->SetItemIndex(1);
    ASSERT_EQ(copy->ChosenCompany(), "2");
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM N_PriceGroup WHERE Comp_Id = '2'"));
    ui.ExpectMessage(mrOk, "Операцията завърши успешно");
    copy->btnOKClick(copy);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfCopyTables>(), nullptr);
    EXPECT_GT(stored(QStringLiteral("SELECT COUNT(*) FROM N_PriceGroup WHERE Comp_Id = '2'")).toInt(), before.toInt());
}

TEST_F(CompanyScreensTest, TheSetupPrecisionsApplyToTheRunningClientAfterTheSave)
{
    loginAdmin();
    EXPECT_EQ(LocalData.PrecisionAmount, 2);
    auto *setup = opened<TfEdCompanySetup>(435, {so_Card});
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->seAmountPrecision->Value(), 2);
    EXPECT_EQ(setup->sePricePrecision->Value(), 4);
    EXPECT_EQ(setup->seAmountPrecision->MaxValue(), 10);
    EXPECT_EQ(setup->seAmountPrecision->MinValue(), 0);
    setup->seAmountPrecision->SetValue(3);
    EXPECT_EQ(setup->cdsMaster->FieldByName("PrecisionAmount")->AsInteger(), 3);
    EXPECT_EQ(setup->cdsMaster->State(), dsBrowse);   // posted at once, saved with the card
    setup->seAmountPrecision->SetValue(12);           // kept within 0..10
    EXPECT_EQ(setup->cdsMaster->FieldByName("PrecisionAmount")->AsInteger(), 10);
    setup->seAmountPrecision->SetValue(3);
    // Insert and copy do nothing on this card.
    setup->acInsertRecordExecute(setup);
    EXPECT_EQ(setup->cdsMaster->RecordCount(), 1);
    setup->acSave->Execute();
    ASSERT_TRUE(setup->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT PrecisionAmount FROM C_CompanySetup WHERE Id = '1'")), "3");
    EXPECT_EQ(LocalData.PrecisionAmount, 3);
}

TEST_F(CompanyScreensTest, TheRatesOfACurrencyOpenFromItAndTheServerReadsANewOne)
{
    loginAdmin();
    auto *currencies = opened<TfBrCurrency>(434);
    ASSERT_NE(currencies, nullptr);
    EXPECT_EQ(column(currencies->cdsMaster, "Id"), "BGN|EUR|USD");
    ASSERT_TRUE(currencies->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("USD")), {}));
    currencies->acRates->Execute();
    auto *rates = FindOpenScreen<TfEdCurrencyRates>();
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(column(rates->cdsMaster, "StartingDate").count(u'|'), 3);   // company 1's four dollar rates
    EXPECT_EQ(text(rates->cdsMaster, "Currency_Id"), "USD");
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("USD"), EncodeDate(2024, 11, 15), 1), 1.7538);

    rates->cdsMaster->Append();
    EXPECT_EQ(text(rates->cdsMaster, "Currency_Id"), "USD");   // the currency it was opened from
    EXPECT_EQ(text(rates->cdsMaster, "Id").size(), 32);        // a new id
    rates->cdsMaster->FieldByName("StartingDate")->SetAsDateTime(EncodeDate(2024, 11, 1));
    rates->cdsMaster->FieldByName("Rate")->SetAsFloat(1.8345);
    rates->cdsMaster->Post();
    rates->acSave->Execute();
    ASSERT_TRUE(rates->pblSuccessSave);
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("USD"), EncodeDate(2024, 11, 15), 1), 1.8345);
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("USD"), EncodeDate(2024, 10, 15), 1), 1.7538);
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("BGN"), EncodeDate(2024, 10, 15), 1), 1.0);
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("USD"), EncodeDate(2023, 10, 15), 1), 0.0);   // none then
    // A rate of 0 is no rate: the server refuses it and the row stays on screen.
    rates->cdsMaster->Append();
    rates->cdsMaster->FieldByName("StartingDate")->SetAsDateTime(EncodeDate(2024, 12, 1));
    rates->cdsMaster->FieldByName("Rate")->SetAsFloat(0);
    rates->cdsMaster->Post();
    ui.ExpectMessage(mrOk);
    rates->acSave->Execute();
    EXPECT_FALSE(rates->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_CurrencyRate WHERE StartingDate = '20241201'")), "0");
    rates->acCancel->Execute();
}

TEST_F(CompanyScreensTest, TheItemCardPricesAPurchaseInAForeignCurrencyAtTheCompanysRate)
{
    loginAdmin();
    RequestForm(
        401, {so_Normal},
        FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(QStringLiteral("A-3002"))));
    Application()->ProcessMessages();
    auto *c = FindOpenScreen<TfEdArticle>();
    ASSERT_NE(c, nullptr);
    TDataSet *m = c->cdsMaster;
    m->Edit();
    // Type 2, no VAT: the price is the cost in the local currency (the cost times today's rate) plus the profit.
    struct Case {
        const char *currency;
        double rate;
    } cases[] = {{"EUR", 1.95583}, {"USD", 1.7538}, {"BGN", 1.0}, {"", 1.0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.currency);
        c->pblInCalcField = true;
        m->FieldByName("PriceProfitCalculateType")->SetAsInteger(2);
        m->FieldByName("PriceIncludesVAT")->SetAsInteger(0);
        m->FieldByName("Profit_percent")->SetAsFloat(25);
        m->FieldByName("LastDirectCurrency_ID")->SetAsString(QString::fromLatin1(k.currency));
        c->pblInCalcField = false;
        m->FieldByName("LastDirectCost")->SetAsFloat(10);
        EXPECT_NEAR(m->FieldByName("UnitPrice")->AsFloat(), 10 * k.rate * 1.25, 1e-9);
    }
    c->acCancelExecute(c);
}

TEST_F(CompanyScreensTest, TheBusinessGroupsLogoIsLoadedClearedAndSaved)
{
    loginAdmin();
    auto *groups = opened<TfEdBGroups>(110);
    ASSERT_NE(groups, nullptr);
    const QString dir = TestScratchFolder(QStringLiteral("company-logo"));
    const QString in = dir + QStringLiteral("/logo.bmp"), out = dir + QStringLiteral("/saved.bmp");
    const QByteArray bytes = QByteArray("BM") + QByteArray(60, '\x01') + QByteArray("\x00\xff\x7f", 3);
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // "Изчисти" on a group without a logo posts an empty logo without error.
    groups->acClearLogo->Execute();
    EXPECT_TRUE(groups->LogoBytes().isEmpty());
    groups->pblLogoFileName = in;
    groups->acLoadLogo->Execute();
    EXPECT_EQ(groups->LogoBytes(), bytes);
    EXPECT_EQ(groups->imgLogo->PictureData(), bytes);
    EXPECT_EQ(groups->cdsMaster->State(), dsBrowse);
    groups->acSave->Execute();
    ASSERT_TRUE(groups->pblSuccessSave);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT length(CompanyPFLogo) FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'")),
        QString::number(bytes.size()));
    groups->pblLogoFileName = out;
    groups->acSaveLogo->Execute();
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
    groups->acClearLogo->Execute();
    EXPECT_TRUE(groups->imgLogo->PictureData().isEmpty());
}

TEST_F(CompanyScreensTest, TheSeriesAndTheBankAccountsOpenWithTheirCommands)
{
    loginAdmin();
    auto *series = opened<TfEdSeriesNo>(436);
    ASSERT_NE(series, nullptr);
    QStringList ids = column(series->cdsMaster, "Id").split(u'|');
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.join(u'|'),
              stored(QStringLiteral("SELECT group_concat(Id, '|') FROM (SELECT Id FROM N_Series WHERE "
                                    "Comp_Id = '1' ORDER BY Id)")));
    EXPECT_TRUE(ids.contains(QStringLiteral("ABS")));
    // The links' screens are not there: nothing opens.
    const int screens = CountScreens<TfBase>();
    ui.ExpectMessage(mrOk, "650");
    series->acSeriesLinks->Execute();
    ui.ExpectMessage(mrOk, "660");
    series->acSeriesBGroups->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfBase>(), screens);

    auto *accounts = opened<TfBaseBrowseCard>(437);
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(column(accounts->cdsMaster, "Id"), "КАСА-ВН|КАСА-ПЛД|КАСА-СОФ|ФИБ-BGN|ФИБ-EUR");
    ASSERT_TRUE(accounts->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ФИБ-EUR")), {}));
    accounts->acShowCard->Execute();
    auto *card = FindOpenScreen<TfEdBankAccount>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->cdsMaster, "Currency_Id"), "EUR");
    EXPECT_EQ(text(card->cdsMaster, "IBAN"), "BG52FINV91501417334962");
    const int before = CountScreens<TfBase>();
    ui.ExpectMessage(mrOk, "300");
    card->acEntries->Execute();
    ui.ExpectMessage(mrOk, "4110");
    card->acRevaluation->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfBase>(), before);
}

// The business groups of another company than the session's, as the company list's "Oбекти" asks for them: read by
// SYSADMIN, who manages the companies; never by another user, not even one with a rights group in that company
// (DEMO, sales in both; MARIA, the store of company 1 only). One login a test.
struct OtherCompanyCase {
    const char *user, *password, *group, *rows;
};

class OtherCompanysGroupsTest : public CompanyScreensTest, public ::testing::WithParamInterface<OtherCompanyCase> {};

TEST_P(OtherCompanysGroupsTest, AreReadOnlyWithARightInThatCompany)
{
    const OtherCompanyCase &c = GetParam();
    login(c.user, c.password, c.group);
    RequestForm(
        110, {so_Normal},
        FilterRows().Where(QStringLiteral("N_Businessgroup.Comp_Id"), QStringLiteral("="), QStringLiteral("2")));
    Application()->ProcessMessages();
    auto *groups = FindOpenScreen<TfEdBGroups>();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(column(groups->cdsMaster, "Id"), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Users, OtherCompanysGroupsTest,
                         ::testing::Values(OtherCompanyCase{"SYSADMIN", "admin", "1", "1|2|3"},
                                           OtherCompanyCase{"DEMO", "demo", "1", ""},
                                           OtherCompanyCase{"MARIA", "maria2024", "2", ""}),
                         [](const auto &info) { return std::string(info.param.user); });

TEST_F(CompanyScreensTest, TheSalesRoleReadsTheCurrenciesAndHasNoCompanyScreens)
{
    login();   // DEMO, sales
    auto *currencies = opened<TfBrCurrency>(434);
    ASSERT_NE(currencies, nullptr);
    EXPECT_FALSE(currencies->acInsertRecord->Enabled() && currencies->pblFormRights.InsertRight);
    ui.ExpectMessage(mrOk, "431");
    EXPECT_EQ(RequestForm(431, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrCompany>(), nullptr);
    ui.ExpectMessage(mrOk, "435");
    EXPECT_EQ(RequestForm(435, {so_Card}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdCompanySetup>(), nullptr);
}

}   // namespace CompanyScreensTestUnit
