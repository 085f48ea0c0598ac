// The dressing and showing of a base screen: labels whose caption runs over their control are cut with "..." and
// keep the whole caption as their hint, a chooser that is not modal becomes a window of the main window's MDI area,
// and a changed document number of a series has every control of its dataset show the record again.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Selectors.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/ScreenServices.h"
#include "testkit/Screens.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ScreenLabelsAndChoosersTestUnit {

class TfLabelsProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration LabelsProbeDecl(typeid(TfLabelsProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
Variant row(const char *name, const char *caption)
{
    return FieldDescription(name, caption);
}

TScreenTable documents()
{
    TScreenTable t;
    t.Data.Fields = {
        TPacketField{"Id", TFieldType::ftWideString, 40}, TPacketField{"DocumentNo", TFieldType::ftWideString, 20},
        TPacketField{"Note", TFieldType::ftWideString, 100}, TPacketField{"Series_Id", TFieldType::ftWideString, 40}};
    t.Data.Rows.append({Variant(QStringLiteral("D-1")), Variant(QStringLiteral("0000000042")),
                        Variant(QStringLiteral("първи")), Variant::Null()});
    t.Data.AllFetched = true;
    t.Descriptions =
        VarArrayOf({row("Id", "Ид"), row("DocumentNo", "Номер"), row("Note", "Бележка"), row("Series_Id", "Серия")});
    return t;
}

class ScreenLabelsAndChoosersTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfLabelsProbe>(QStringLiteral("SYSADMIN"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5400, documents()}});
        AddFormData("5400", TFormData("Документи", "TfLabelsProbe", "", 54, "", "D_Doc", 0, "", "", "", false));
    }
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        if (main) FreeComponentNow(main);
        ScreenModuleTest::TearDown();
    }
    TfLabelsProbe *open(const TShowOption &options = {so_Normal})
    {
        RequestForm(5400, options);
        return FindScreen<TfLabelsProbe>();
    }
    // The shell's main window stand-in, an MDI frame or a plain window.
    void mainWindow(TFormStyle style)
    {
        main = new TNullMainWindow(nullptr);
        static_cast<TCustomForm *>(main)->SetFormStyle(style);
        Application()->SetMainForm(main);
    }
    TNullMainWindow *main = nullptr;
};
}   // namespace

TEST_F(ScreenLabelsAndChoosersTest, ALabelOverItsControlIsCutWithDotsAndKeepsItsCaptionAsHint)
{
    TfLabelsProbe *f = open();
    ASSERT_NE(f, nullptr);
    ui.TextWidthPerChar = 6;   // round widths: six pixels a character
    struct TCase {
        const char *Caption;
        bool Required;
        int LabelLeft, EditLeft, EditTop;   // the label stands at top 20, 15 high
        bool AutoSize;
        int Width;   // the label's own width when it does not size itself
        const char *Shown;
        const char *Hint;   // the label's hint; empty when it is not cut
    };
    const TCase cases[] = {
        {"Име", false, 8, 170, 17, true, 0, "Име", ""},
        // 23 characters (138 pixels) in front of a control 92 pixels on: twelve characters and the dots fit.
        {"Наименование на фирмата", false, 8, 100, 17, true, 0, "Наименование...", "Наименование на фирмата"},
        // Exactly as wide as the room: it fits.
        {"Сметка за плащане на данъци", false, 8, 170, 17, true, 0, "Сметка за плащане на данъци", ""},
        // The control is on the next line: nothing overlaps.
        {"Наименование на фирмата", false, 8, 100, 40, true, 0, "Наименование на фирмата", ""},
        // A required field's mark counts; at least three characters stay.
        {"Град", true, 8, 38, 17, true, 0, "Гра...", "Град *"},
        {"Адрес", false, 200, 170, 17, true, 0, "Адр...", "Адрес"},
        // A label of a fixed width is measured by that width, not by its text.
        {"Наименование на фирмата", false, 8, 170, 17, false, 100, "Наименование на фирмата", ""},
        {"Наименование на фирмата", false, 8, 170, 17, false, 200, "Наи...", "Наименование на фирмата"},
    };
    TField *note = f->cdsMaster->FieldByName("Note");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Caption);
        note->SetDisplayLabel(QString::fromUtf8(c.Caption));
        note->SetRequired(c.Required);
        auto *edit = new TDBEdit(f);
        edit->SetParent(f);
        edit->SetDataSource(f->dsMaster);
        edit->SetDataField(QStringLiteral("Note"));
        edit->SetBounds(c.EditLeft, c.EditTop, 200, 21);
        auto *label = new TLabel(f);
        label->SetParent(f);
        label->SetAutoSize(c.AutoSize);
        label->SetBounds(c.LabelLeft, 20, c.AutoSize ? 10 : c.Width, 15);
        label->SetFocusControl(edit);
        ASSERT_EQ(f->SetSelectorFieldsProp(label), 0);
        EXPECT_EQ(label->Caption(), QString::fromUtf8(c.Shown));
        EXPECT_EQ(label->Hint(), QString::fromUtf8(c.Hint));
        EXPECT_EQ(edit->Hint(), QString::fromUtf8(c.Required ? "Град *" : c.Caption));
        if (c.AutoSize)
            EXPECT_EQ(label->Width(), 6 * int(label->Caption().size()));
        else
            EXPECT_EQ(label->Width(), c.Width);
        // Dressed again, the label starts from the field's caption and is cut the same way.
        ASSERT_EQ(f->SetSelectorFieldsProp(label), 0);
        EXPECT_EQ(label->Caption(), QString::fromUtf8(c.Shown));
        delete label;
        delete edit;
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ScreenLabelsAndChoosersTest, ALabelTakesTheCaptionOfTheFieldOfEveryKindOfDataAwareControl)
{
    TfLabelsProbe *f = open();
    ASSERT_NE(f, nullptr);
    // The picker shows its field as a date: it gets the empty one.
    for (const char *name : {"Note", "Series_Id"}) {
        TField *field = f->cdsMaster->FieldByName(name);
        field->SetDisplayLabel(QStringLiteral("Бележка"));
        field->SetRequired(true);
    }
    struct TCase {
        const char *Kind;
        std::function<TWinControl *()> Make;
    };
    auto bind = [f](auto *c, const char *field = "Note") {
        c->SetParent(f);
        c->SetDataSource(f->dsMaster);
        c->SetDataField(QString::fromLatin1(field));
        c->SetBounds(170, 17, 200, 21);
        return c;
    };
    const TCase cases[] = {
        {"edit", [&] { return bind(new TDBEdit(f)); }},
        {"memo", [&] { return bind(new TDBMemo(f)); }},
        {"combo box", [&] { return bind(new TDBComboBox(f)); }},
        {"check box", [&] { return bind(new TDBCheckBox(f)); }},
        {"date-time picker", [&] { return bind(new TDBDateTimePicker(f), "Series_Id"); }},
        {"plain edit (no field)",
         [&] {
             auto *e = new TEdit(f);
             e->SetParent(f);
             return e;
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Kind);
        TWinControl *control = c.Make();
        auto *label = new TLabel(f);
        label->SetParent(f);
        label->SetCaption(QStringLiteral("Дизайн"));
        label->SetBounds(8, 20, 60, 15);
        label->SetFocusControl(control);
        ASSERT_EQ(f->SetSelectorFieldsProp(label), 0);
        const bool bound = dynamic_cast<TEdit *>(control) == nullptr;
        EXPECT_EQ(label->Caption(), bound ? QStringLiteral("Бележка *") : QStringLiteral("Дизайн"));
        EXPECT_EQ(label->Font()->Color() == clRed, bound);
        EXPECT_EQ(control->Hint(), bound ? QStringLiteral("Бележка *") : QString());
        delete label;
        delete control;
    }
}

TEST_F(ScreenLabelsAndChoosersTest, ThePlainTextMeasureGrowsWithTheTextTheSizeAndBoldness)
{
    TFont font;
    TScriptedUIService &service = ui;   // the plain estimate: no width per character is set
    EXPECT_EQ(service.TextWidth(QString(), font), 0);
    const int three = service.TextWidth(QStringLiteral("Име"), font);
    EXPECT_GE(three, 15);   // about six pixels a character at the default size 8
    EXPECT_LE(three, 21);
    EXPECT_NEAR(service.TextWidth(QStringLiteral("ИмеИмеИме"), font), three * 3, 2);
    EXPECT_GT(service.TextWidth(QStringLiteral("Наименование"), font), three * 3);
    TFont bold;
    bold.SetStyle(fsBold);
    EXPECT_GT(service.TextWidth(QStringLiteral("Наименование"), bold),
              service.TextWidth(QStringLiteral("Наименование"), font));
    TFont large;
    large.SetSize(12);
    EXPECT_GT(service.TextWidth(QStringLiteral("Име"), large), three);
}

TEST_F(ScreenLabelsAndChoosersTest, AChooserThatIsNotModalIsAWindowOfTheMainWindowsMDIArea)
{
    struct TCase {
        const char *What;
        TFormStyle Main;
        TShowOption Options;
        TFormStyle Style;
        int ChildrenAfter;   // windows in the main window's MDI area once the screen is shown
    };
    const TCase cases[] = {
        {"single choice", fsMDIForm, {so_SelectSingle}, fsMDIChild, 1},
        {"several", fsMDIForm, {so_SelectMulty}, fsMDIChild, 1},
        {"new record", fsMDIForm, {so_SelectNew}, fsMDIChild, 1},
        {"preview", fsMDIForm, {so_SelectPreview}, fsMDIChild, 1},
        {"edit", fsMDIForm, {so_SelectEdit}, fsMDIChild, 1},
        {"plain screen", fsMDIForm, {so_Normal}, fsMDIChild, 1},
        {"main window without an MDI area", fsNormal, {so_SelectSingle}, fsNormal, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        mainWindow(c.Main);
        TfLabelsProbe *f = open(c.Options);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FormStyle(), c.Style);
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(main->MDIChildCount(), c.ChildrenAfter);
        EXPECT_EQ(ui.ShownOf(TShownKind::Modal).size(), 0);
        FreeScreens();
        Application()->SetMainForm(nullptr);
        FreeComponentNow(main);
        main = nullptr;
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// A screen opened only to post a document is a window of the main window's MDI area with no size, far outside
// it, and is never shown.
TEST_F(ScreenLabelsAndChoosersTest, AScreenThatOnlyPostsADocumentIsAnUnseenChildOfNoSize)
{
    mainWindow(fsMDIForm);
    TfLabelsProbe *f = open({so_PostDocument});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FormStyle(), fsMDIChild);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->Width(), 0);
    EXPECT_EQ(f->Height(), 0);
    EXPECT_EQ(f->Left(), std::numeric_limits<int>::max());
    EXPECT_EQ(ui.ShownOf(TShownKind::Modal).size(), 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ScreenLabelsAndChoosersTest, AModalChooserStaysOutOfTheMDIAreaAndAnswersWithItsModalResult)
{
    mainWindow(fsMDIForm);
    TFormStyle styleWhileShown = fsMDIChild;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            styleWhileShown = form->FormStyle();
            form->SetModalResult(mrOk);
        },
        QStringLiteral("TfLabelsProbe"));
    EXPECT_EQ(RequestForm(5400, {so_SelectSingle, so_ShowModal}), mrOk);
    EXPECT_EQ(styleWhileShown, fsNormal);
    EXPECT_EQ(main->MDIChildCount(), 0);
}

TEST_F(ScreenLabelsAndChoosersTest, AChangedSeriesNumberHasEveryControlOfItsDatasetShowTheRecordAgain)
{
    TfLabelsProbe *f = open();
    ASSERT_NE(f, nullptr);
    TField *number = f->cdsMaster->FieldByName("DocumentNo");
    f->SetSerieFieldOnChange(number, nullptr);
    auto *edit = new TDBEdit(f);
    edit->SetParent(f);
    edit->SetDataSource(f->dsMaster);
    edit->SetDataField(QStringLiteral("DocumentNo"));
    auto *noteEdit = new TDBEdit(f);
    noteEdit->SetParent(f);
    noteEdit->SetDataSource(f->dsMaster);
    noteEdit->SetDataField(QStringLiteral("Note"));
    int wholeRecord = 0;
    f->dsMaster->OnDataChange = [&](TObject *, TField *field) { wholeRecord += field == nullptr; };
    f->cdsMaster->Edit();
    struct TCase {
        const char *Typed;
        const char *Kept;
        bool Refused;
        bool InFieldChange;   // a selector or a default is writing: the handler stays out of it
        int Refreshes;
    };
    for (const TCase &c :
         {TCase{"0000000051", "0000000051", false, false, 1}, TCase{"ФА-", "0000000042", true, false, 1},
          TCase{"0000000052", "0000000052", false, true, 0}}) {
        SCOPED_TRACE(c.Typed);
        noteEdit->SetText(QStringLiteral("не записана"));   // typed into another control of the record, pending
        wholeRecord = 0;
        if (c.Refused) ui.ExpectMessage(mrOk, "цифр");
        f->pblInFieldChange = c.InFieldChange;
        number->SetAsString(QString::fromUtf8(c.Typed));
        f->pblInFieldChange = false;
        EXPECT_EQ(number->AsString(), QString::fromUtf8(c.Kept));
        EXPECT_EQ(wholeRecord, c.Refreshes);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(c.Kept));
        // The record shown again: the other control shows the record's value, not the text typed before.
        EXPECT_EQ(noteEdit->Text(), QString::fromUtf8(c.Refreshes ? "първи" : "не записана"));
    }
    f->dsMaster->OnDataChange = nullptr;
}

namespace {
// Payments: an option-list kind (Bank, Cash, Card) and a rich-text note, both edited in the grid's cells.
TScreenTable payments()
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"Id", TFieldType::ftWideString, 40}, TPacketField{"PayKind", TFieldType::ftInteger},
                     TPacketField{"Memo", TFieldType::ftWideString, 200}};
    t.Data.Rows.append({Variant(QStringLiteral("P-1")), Variant(1), Variant(QStringLiteral("{\\rtf1 бележка}"))});
    t.Data.AllFetched = true;
    TVariantArray kind = FieldDescription("PayKind", "Вид", "1").Elements();
    kind[15] = Variant(QStringLiteral("Bank,Cash,Card"));
    t.Descriptions = VarArrayOf({row("Id", "Ид"), VarArrayOf(kind), FieldDescription("Memo", "Бележка", "10")});
    return t;
}
}   // namespace

TEST_F(ScreenLabelsAndChoosersTest, GridCellsOfOptionListsFindByFirstLetterAndRichTextCellsOpenTheirEditor)
{
    module.reset();
    module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5410, payments()}});
    AddFormData("5410", TFormData("Плащания", "TfLabelsProbe", "", 55, "", "D_Pay", 0, "", "", "", false));
    RequestForm(5410, {so_Normal});
    TfLabelsProbe *f = FindScreen<TfLabelsProbe>();
    ASSERT_NE(f, nullptr);
    auto *grid = static_cast<TwwDBGrid *>(f->FindComponent("grdMaster"));
    auto *combo = dynamic_cast<TwwDBComboBox *>(grid->ColumnEditor("PayKind"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->OnKeyPress);
    struct TCase {
        char16_t key;
        int from, to;
    } cases[] = {{u'c', 1, 2}, {u'C', 2, 1}, {u'b', 2, 0}, {u'x', 1, 1}};
    for (const TCase &c : cases) {
        combo->SetItemIndex(c.from);
        QChar key(c.key);
        combo->OnKeyPress(combo, key);
        EXPECT_EQ(combo->ItemIndex(), c.to) << char(c.key) << " from " << c.from;
    }
    // The rich-text cell's editor is the rich-text editor's selector: 4610, its text "RTF" into the field
    // (base/office/tests/QtRtfFieldSelectorTest.cpp opens it against the server).
    auto *rtf = dynamic_cast<TRTFEdit *>(grid->ColumnEditor("Memo"));
    ASSERT_NE(rtf, nullptr);
    ASSERT_NE(SelectorOfRTFEdit(rtf), nullptr);
    const TSelectorItem item = SelectorOfRTFEdit(rtf)->items.value(0);
    EXPECT_EQ(item.FormID, 4610);
    EXPECT_EQ(item.SrcFields, "RTF");
    EXPECT_EQ(item.TrgFields, "Memo");
}
}
