// The print commands of the screens against the real application server: which print forms and web reports a
// screen lists (a card's odd FormID, document sub-types, label forms), the web-report addresses with the current
// record's values, the amount in words, the printing of a posted document. A probe screen (9441, its server rows in
// tests/server, loaded after the packages' own) has a document sub-type, totals and a currency.
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/web/uBcWebBrowser.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/print/ImageListBox.h"
#include "base/print/uPrintUtils.h"
#include "base/print/uSelectPF.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentPrintTestUnit {

namespace {
struct TPrintRun {
    QString PF_Id;
    int Form_Id;
    int Copies;
    QString Doc_Id;
    QString Code;   // the master's current record when it ran
};

class TfPrintProbe : public TfBase {
public:
    using TfBase::TfBase;
    // The report runs are recorded instead of printed; the posted-document rows are the test's.
    void SetRaveProject(const QString &PF_Id, int Form_Id, const QString &, int Copies, const QString &Doc_Id) override
    {
        runs.append({PF_Id, Form_Id, Copies, Doc_Id, cdsMaster->FieldByName("Code")->AsString()});
    }
    void GetPrintDocument(Variant &Doc) override { Doc = printDocument; }
    QList<TPrintRun> runs;
    Variant printDocument = Variant::Null();
};

const TScreenDeclaration ProbeDeclaration(typeid(TfPrintProbe), R"~(
object pnlClient: TPanel Align=alClient
object dbgMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true MultiSelect=true
)~");

// The address the web-page screen (the package's, 99) was last opened at: its address box.
QString openedAddress()
{
    auto *browser = FindScreen<TfWebBrowser>();
    return browser ? browser->edtAddress->Text() : QString();
}

class ContragentPrintTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs +
                             QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/contragents/tests/firstdemo"),
                                         QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/contragents/tests/server")});
        RegisterFormClass<TfPrintProbe>();
        generatedDemoRows = true;   // the demo as a user has it
        SetUpScreens(QStringLiteral("contragent-print"));
    }
    void TearDown() override
    {
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    TfPrintProbe *openProbe()
    {
        RequestForm(9441, {so_Normal});
        auto *probe = FindOpenScreen<TfPrintProbe>();
        EXPECT_NE(probe, nullptr);
        return probe;
    }
    static bool locate(TfBase *f, const QString &code)
    {
        return f->cdsMaster->Locate(QStringLiteral("Code"), Variant(code), {});
    }
    // The descriptions of the print forms a filter finds.
    QSet<QString> formsOf(const Variant &filter)
    {
        Variant rows;
        QSet<QString> out;
        if (dm->GetServerMethods()->RequestValue(0, QStringLiteral("S_AppPrintForms"), QStringLiteral("PFDescr"),
                                                 filter, rows, true) < 1)
            return out;
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i)
            out << VarToStr(VarIsArray(rows[i]) ? rows[i][VarArrayLowBound(rows[i])] : rows[i]);
        return out;
    }
    QStringList savedDirs;
};
}   // namespace

TEST_F(ContragentPrintTest, ACardsOddFormIdUsesTheFormsOfItsList)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    const struct {
        int form, printForms;
    } cases[] = {{10441, 10440}, {10440, 10440}, {411, 410}, {410, 410}, {1, 0}, {0, 0}, {-3, -3}};
    for (const auto &c : cases) {
        probe->pblForm_Id = c.form;
        EXPECT_EQ(probe->PrintFormId(), c.printForms) << c.form;
    }
}

TEST_F(ContragentPrintTest, TheSubTypeOfTheMasterChoosesTheFormsListed)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    const struct {
        const char *code;
        bool labels;
        QSet<QString> forms;
    } cases[] = {
        {"K-0001", false, {"Без подтип", "Подтип 5"}},   // sub-type 5: its forms and those of none
        {"K-0002", false, {"Без подтип", "Подтип 7"}},
        {"K-0003", false, {"Без подтип", "Подтип 5", "Подтип 7"}},   // no sub-type: every report form
        {"K-0003", true, {"Етикет"}},                                // label forms only
        {"K-0001", true, {"Етикет"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(locate(probe, c.code)) << c.code;
        EXPECT_EQ(formsOf(probe->PrintFormFilter(probe->PrintFormId(), c.labels)), c.forms) << c.code << c.labels;
    }
    // Another company's forms and the text form never come.
    EXPECT_FALSE(formsOf(probe->PrintFormFilter(9440, false)).contains("Друга фирма"));
}

TEST_F(ContragentPrintTest, WebReportAddressesTakeTheCurrentRecordsValues)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(locate(probe, "K-0005"));
    const QString id = probe->cdsMaster->FieldByName("Id")->AsString();
    const struct {
        const char *address, *expected;   // expected null: the address cannot be made
    } cases[] = {
        {"http://r/card?id=<#Field('Id')#>", "http://r/card?id=%1"},
        {"http://r/a?x=<#Field('Id')#>&y=<#Field('Id')#>", "http://r/a?x=%1&y=%1"},   // each occurrence
        {"http://r/b?c=<#Field(\"Code\")#>&n=<#Field('Name')#>", "http://r/b?c=K-0005&n=Балкан Логистик ООД"},
        {"http://r/plain", "http://r/plain"},
        {"http://r/c?c=<#Field(Code)#>", nullptr},   // the name loses its first and last letters: no such field
        {"http://r/d?c=<#Field('NoSuchField')#>", nullptr},
        {"http://r/e?c=<#Field('Code')", nullptr},   // never closed
        {"http://r/f?c=<#Field()#>", nullptr},
    };
    for (const auto &c : cases) {
        if (!c.expected) {
            EXPECT_THROW(probe->FillWebReportAddress(QString::fromUtf8(c.address)), Exception) << c.address;
            continue;
        }
        EXPECT_EQ(probe->FillWebReportAddress(QString::fromUtf8(c.address)),
                  QString::fromUtf8(c.expected).replace("%1", id))
            << c.address;
    }
}

TEST_F(ContragentPrintTest, AValueHoldingAPlaceholderIsNotReadAgain)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    probe->cdsMaster->Edit();
    probe->cdsMaster->FieldByName("Name")->SetAsString("<#Field('Code')#>");
    EXPECT_EQ(probe->FillWebReportAddress("n=<#Field('Name')#>&c=<#Field('Code')#>"),
              "n=<#Field('Code')#>&c=" + probe->cdsMaster->FieldByName("Code")->AsString());
    probe->cdsMaster->Cancel();
}

TEST_F(ContragentPrintTest, TheWebPageScreenGetsTheAddressEncodedOrAsItIs)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    probe->OpenWebReport("http://r/x?n=Балкан Логистик&q='a'", true);
    EXPECT_EQ(
        openedAddress(),
        "http://r/x?n=%D0%91%D0%B0%D0%BB%D0%BA%D0%B0%D0%BD%20%D0%9B%D0%BE%D0%B3%D0%B8%D1%81%D1%82%D0%B8%D0%BA&q='a'");
    probe->OpenWebReport("http://r/x?n=Балкан Логистик", false);
    EXPECT_EQ(openedAddress(), "http://r/x?n=Балкан Логистик");
}

TEST_F(ContragentPrintTest, TheAmountInWordsIsTheMastersTotal)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(locate(probe, "K-0003"));   // credit limit 15 000: TotalVAT 15 000, TotalVAT_LCY 30 000
    EXPECT_EQ(probe->SpellNumber(true), NumberToText(15000, "BGN"));
    EXPECT_EQ(probe->SpellNumber(false), NumberToText(30000, "BGN"));
    EXPECT_NE(probe->SpellNumber(true), probe->SpellNumber(false));
    // A master without the totals has no amount in words.
    RequestForm(410, {so_Normal});
    auto *list = FindOpenScreen<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->SpellNumber(true).isEmpty());
    EXPECT_TRUE(list->SpellNumber(false).isEmpty());
}

TEST_F(ContragentPrintTest, APostedDocumentPrintsItsFormsUpToAnUnknownKind)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    const Variant posted = VarArrayOf({Variant("D0"), Variant("D1"), Variant("D2")});
    auto row = [](const char *pf, int kind, int type = 0, int copies = 1) {
        return VarArrayOf({Variant(pf), Variant(9440), Variant(copies), Variant(type), Variant(kind)});
    };
    const struct {
        Variant rows;
        QStringList printed;   // print form:document:copies
    } cases[] = {
        {VarArrayOf({row("A", 2), row("B", 7), row("C", 4)}), {"A:D0:1"}},   // kind 7 ends the printing
        {VarArrayOf({row("A", 4, 0, 2), row("B", 5), row("C", 3), row("D", 11)}),
         {"A:D1:2", "B:D2:1", "C:D0:1", "D:D0:1"}},
        {VarArrayOf({row("A", 2, 1), row("B", 2)}), {"B:D0:1"}},   // a text form is skipped
        {Variant::Null(), {}},
    };
    for (const auto &c : cases) {
        probe->runs.clear();
        probe->printDocument = c.rows;
        probe->PrintPostedDocument(posted, "9440");
        QStringList printed;
        for (const TPrintRun &r : probe->runs)
            printed << QStringLiteral("%1:%2:%3").arg(r.PF_Id, r.Doc_Id).arg(r.Copies);
        EXPECT_EQ(printed, c.printed);
    }
    // An empty document id prints nothing for that row.
    probe->runs.clear();
    probe->printDocument = VarArrayOf({row("A", 5), row("B", 2)});
    probe->PrintPostedDocument(VarArrayOf({Variant("D0"), Variant("D1")}), "9440");
    ASSERT_EQ(probe->runs.size(), 1);
    EXPECT_EQ(probe->runs[0].PF_Id, "B");
}

TEST_F(ContragentPrintTest, TheStoredDemoFormsAreTheFilesOfThePackage)
{
    login();
    const QDir dir(QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/server/printforms"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);
    std::unique_ptr<TIncClientDataSet> forms(dm->CreateCDS(155, Variant::Null(), Variant::Null(), true, -1));
    ASSERT_TRUE(forms && forms->Active());
    QSet<QString> matched;
    for (forms->First(); !forms->Eof(); forms->Next()) {
        if (forms->FieldByName("Form_Id")->AsInteger() != 410) continue;
        const QJsonDocument stored = QJsonDocument::fromJson(forms->FieldByName("PrintForm")->AsBytes());
        ASSERT_TRUE(stored.isObject()) << forms->FieldByName("PFDescr")->AsString().toStdString();
        for (const QString &f : files) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            if (QJsonDocument::fromJson(file.readAll()) == stored) matched << f;
        }
    }
    EXPECT_EQ(matched, QSet<QString>(files.begin(), files.end()));
}

TEST_F(ContragentPrintTest, ThePrintQueryOfTheListReadsTheCompanyByCity)
{
    login();
    std::unique_ptr<TIncClientDataSet> list(dm->CreateCDS(412, Variant::Null(), Variant::Null(), true, -1));
    ASSERT_TRUE(list && list->Active());
    EXPECT_EQ(list->RecordCount(), 66);   // the six demo contragents and the sixty of the tests
    QString previous;
    for (list->First(); !list->Eof(); list->Next()) {
        const QString city = list->FieldByName("City_Name")->AsString();
        EXPECT_LE(QString::localeAwareCompare(previous, city), 0) << city.toStdString();
        previous = city;
    }
}

// --- the choice of a print form ---

namespace {
// Chooses the item of that text in the print-form dialog (ticking the preview box when asked), with that many
// copies, and confirms; what the dialog listed is kept in `listed` (text and second value of each item).
std::function<void(TCustomForm *)> choose(const QString &text, QStringList *listed = nullptr, bool preview = false,
                                          int copies = 1)
{
    return [=](TCustomForm *form) {
        auto *d = dynamic_cast<TfSelectPF *>(form);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->Count(); ++i) {
            if (listed) *listed << d->lbPrintForms->Items()->Strings(i) + QLatin1Char('|') + d->Item(i)->Code;
            if (d->lbPrintForms->Items()->Strings(i) == text) d->lbPrintForms->SetItemIndex(i);
        }
        if (preview) d->chbPreview->SetChecked(true);
        d->seNumberOfCopies->SetValue(copies);
        d->SetModalResult(mrOk);
    };
}
}   // namespace

TEST_F(ContragentPrintTest, TheChoiceListsTheFormsAndWebReportsOfTheListFormIdAndRemembersThePrintedForm)
{
    login();
    TfPrintProbe *probe = openProbe();   // 9441: the forms and web reports of 9440
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(locate(probe, "K-0003"));   // no sub-type
    TStringList kept;
    kept.Add("Width=777");
    SaveNodeToXml(dm->xmlSettings(), "Form_Id9441", kept, false);
    QStringList listed;
    ui.ExpectModal(choose("Подтип 7", &listed, false, 2), "TfSelectPF");
    probe->acPrintSelectExecute(probe);
    // Sorted by text; print forms "0", web reports "1"; no label, text or other company's form.
    EXPECT_EQ(listed, QStringList({"Без подтип|0", "Подтип 5|0", "Подтип 7|0", "Уеб карта|1"}));
    ASSERT_EQ(probe->runs.size(), 1);
    EXPECT_EQ(probe->runs[0].PF_Id, "94403");
    EXPECT_EQ(probe->runs[0].Form_Id, 9440);
    EXPECT_EQ(probe->runs[0].Copies, 2);
    // Remembered under the screen's own FormID, the node's other entries kept; preselected the next time.
    EXPECT_EQ(RememberedPrintForm("Form_Id9441"), "94403");
    TStringList node;
    GetNodeFromXml(dm->xmlSettings(), "Form_Id9441", node, false);
    EXPECT_EQ(node.Values("Width"), "777");
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = dynamic_cast<TfSelectPF *>(form);
            ASSERT_NE(d, nullptr);
            ASSERT_NE(d->SelectedItem(), nullptr);
            EXPECT_EQ(d->SelectedItem()->id, "94403");
            EXPECT_TRUE(d->chbPreview->Checked());   // the preview command ticks it
            d->SetModalResult(mrCancel);
        },
        "TfSelectPF");
    probe->acPreviewExecute(probe);   // cancelled: nothing printed
    EXPECT_EQ(probe->runs.size(), 1);
}

TEST_F(ContragentPrintTest, MarkedRowsOfTheMainGridArePrintedOneByOneToThePrinterOnly)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    auto *grid = dynamic_cast<TwwDBGrid *>(probe->FindComponent("dbgMaster"));
    ASSERT_NE(grid, nullptr);
    for (const char *code : {"K-0005", "K-0002", "K-0004"}) {
        ASSERT_TRUE(locate(probe, code));
        grid->SelectRecord();
    }
    const struct {
        bool gridActive, preview;
        QStringList printed;
    } cases[] = {
        {true, false, {"K-0002", "K-0004", "K-0005"}},   // three runs, in the records' order
        {true, true, {"K-0004"}},                        // the preview: once, the current record
        {false, false, {"K-0004"}},                      // from another control: once
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(locate(probe, "K-0004"));
        probe->SetActiveControl(c.gridActive ? grid : nullptr);
        probe->runs.clear();
        ui.ExpectModal(choose("Без подтип", nullptr, c.preview), "TfSelectPF");
        probe->acPrintSelectExecute(probe);
        QStringList printed;
        for (const TPrintRun &r : probe->runs) printed << r.Code;
        EXPECT_EQ(printed, c.printed) << c.gridActive << c.preview;
    }
}

TEST_F(ContragentPrintTest, WithoutFormsAndWebReportsOrWithoutThePrintRightNoDialogOpens)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    probe->pblForm_Id = 9460;   // neither forms nor web reports
    ui.ExpectMessage(mrOk, "Няма регистрирана принт форма");
    probe->acPrintSelectExecute(probe);
    ui.ExpectMessage(mrOk, "Няма регистрирана принт форма");
    probe->acPrintLabelSelectExecute(probe);
    ui.ExpectMessage(mrOk, "Няма регистрирана принт форма");
    probe->acSelectWebReportsExecute(probe);

    // Web reports only: the dialog lists them alone.
    probe->pblForm_Id = 9450;
    QStringList listed;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            choose("", &listed)(form);
            form->SetModalResult(mrCancel);
        },
        "TfSelectPF");
    probe->acPrintSelectExecute(probe);
    EXPECT_EQ(listed, QStringList({"Задължения|1", "Оборот|1"}));
    EXPECT_TRUE(probe->runs.isEmpty());

    // No print right: the message (with the FormID of the screen's rights) goes to the log, nothing opens.
    probe->pblFormRights.PrintRight = false;
    logged.clear();
    probe->acPrintSelectExecute(probe);
    probe->acPreviewExecute(probe);
    probe->acPrintLabelSelectExecute(probe);
    probe->PrintLabel(false);
    probe->acSelectWebReportsExecute(probe);
    EXPECT_EQ(logged.filter("Текущият потребител няма права за печат за форма с код : 9441").size(), 5)
        << logged.join('\n').toStdString();
    EXPECT_THROW(probe->acPrintExecute(probe), Exception);   // the default print leaves it to the application
    EXPECT_TRUE(probe->runs.isEmpty());
}

TEST_F(ContragentPrintTest, AChosenWebReportOpensTheWebPageScreenAtItsAddress)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(locate(probe, "K-0005"));
    const QString id = probe->cdsMaster->FieldByName("Id")->AsString();
    ui.ExpectModal(choose("Уеб карта"), "TfSelectPF");
    probe->acPrintSelectExecute(probe);
    EXPECT_EQ(openedAddress(), "http://localhost:8080/reports/card?id=" + id);
    EXPECT_TRUE(probe->runs.isEmpty());
    EXPECT_TRUE(RememberedPrintForm("Form_Id9441").isEmpty());   // a web report is not remembered

    // The web-report list of the screen: the name is put in as it is.
    probe->pblForm_Id = 9451;   // a card: the reports of 9450
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = dynamic_cast<TfSelectWR *>(form);
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->Count(), 2);
            EXPECT_EQ(d->lbPrintForms->Items()->Strings(0), "Задължения");
            d->lbPrintForms->SetItemIndex(0);
            d->SetModalResult(mrOk);
        },
        "TfSelectWR");
    probe->acSelectWebReportsExecute(probe);
    EXPECT_EQ(openedAddress(), "http://localhost:8080/reports/due?name=Балкан Логистик ООД");
}

TEST_F(ContragentPrintTest, TheGeneralChoiceForAPostedDocument)
{
    login();
    TfPrintProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    Variant chosen = Variant::Null();
    // One form: taken without asking, one copy.
    EXPECT_TRUE(probe->SelectPrintFormGeneral("9470", "", chosen));
    ASSERT_TRUE(VarIsArray(chosen));
    const Variant one = chosen[VarArrayLowBound(chosen)];
    EXPECT_EQ(VarToStr(one[VarArrayLowBound(one)]), "94701");
    EXPECT_EQ(VarToStr(one[VarArrayLowBound(one) + 2]), "1");
    EXPECT_EQ(VarToStr(one[VarArrayLowBound(one) + 5]), "Единствена");
    // Web reports only: nothing chosen, nothing said; neither: the message.
    chosen = Variant::Null();
    EXPECT_FALSE(probe->SelectPrintFormGeneral("9450", "", chosen));
    EXPECT_TRUE(chosen.IsNull());
    ui.ExpectMessage(mrOk, "Няма регистрирана принт форма");
    EXPECT_FALSE(probe->SelectPrintFormGeneral("9460", "", chosen));
    // Sub-type 5: its form and the one without, with the web report; the chosen row carries the copies.
    QStringList listed;
    ui.ExpectModal(choose("Подтип 5", &listed, false, 3), "TfSelectPF");
    EXPECT_TRUE(probe->SelectPrintFormGeneral("9440", "5", chosen));
    EXPECT_EQ(listed, QStringList({"Без подтип|0", "Подтип 5|1", "Уеб карта|WebPF"}));
    ASSERT_TRUE(VarIsArray(chosen));
    const Variant row = chosen[VarArrayLowBound(chosen)];
    EXPECT_EQ(VarToStr(row[VarArrayLowBound(row)]), "94402");
    EXPECT_EQ(row[VarArrayLowBound(row) + 2].ToInt(), 3);
    EXPECT_EQ(RememberedPrintForm("Form_Id9440"), "94402");
    // The web report chosen: opened, True, the rows unchanged.
    chosen = Variant::Null();
    ui.ExpectModal(choose("Уеб карта"), "TfSelectPF");
    EXPECT_TRUE(probe->SelectPrintFormGeneral("9440", "5", chosen));
    EXPECT_TRUE(chosen.IsNull());
    EXPECT_TRUE(openedAddress().startsWith("http://localhost:8080/reports/card?id="));
    // Cancelled: False.
    ui.ExpectModal([](TCustomForm *form) { form->SetModalResult(mrCancel); }, "TfSelectPF");
    EXPECT_FALSE(probe->SelectPrintFormGeneral("9440", "5", chosen));
}

}   // namespace ContragentPrintTestUnit
