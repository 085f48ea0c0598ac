// The export dialog headless: the field lists it offers, the chosen order, the column lists and profile lines it
// hands back, the checks of its export button, and the user's export settings.
#include "base/print/uExportOptions.h"

#include "base/forms/Base.h"
#include "base/forms/BaseTypes.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

namespace ExportOptionsTestUnit {

namespace {
// A dataset whose fields carry the labels given; those marked with "*" are hidden (no Visible bit in the tag).
TClientDataSet *dataset(TComponent *owner, const QStringList &labels)
{
    // The field names are made up as F0, F1 and so on, so two fields may carry the same label and
    // the tests can address them by label alone. The definitions must all be added before
    // CreateDataSet, because the loop that sets the labels works on the fields found in Fields()
    // afterwards.
    auto *cds = new TClientDataSet(owner);
    for (int k = 0; k < labels.size(); ++k)
        cds->AddFieldDef(QStringLiteral("F%1").arg(k), TFieldType::ftWideString, 20);
    cds->CreateDataSet();
    for (int k = 0; k < labels.size(); ++k) {
        TField *f = cds->Fields()[k];
        QString label = labels[k];
        // The star is a mark for this helper and is cut off before the label is set: "*Comp_Id"
        // becomes a field labelled Comp_Id whose tag holds ftbFilterable without ftbVisible.
        const bool hidden = label.startsWith(QLatin1Char('*'));
        if (hidden) label.remove(0, 1);
        f->SetDisplayLabel(label);
        f->SetTag(hidden ? ftbFilterable : (ftbVisible | ftbFilterable));
    }
    return cds;
}

// Drives the dialog without showing it: a test fills the source list, moves entries by clicking
// the real buttons, then calls SetFieldStrings and reads the resulting strings. The strings are
// read after that call because moving an entry changes the lists, and SetFieldStrings turns the
// choice into text.
class ExportOptionsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder = MakeTestFolder(QStringLiteral("export-options"));
        // The redirection of the documents folder is in place before the dialog is created, and
        // TearDown takes it back so that later tests do not inherit it.
        SetMyDocumentsDirOverride(folder->path());
        owner = New<TForm>(nullptr);
        dlg = New<TfExportOptions>(owner);
    }
    void TearDown() override
    {
        // The dialog and the datasets were created with this form as their owner, so freeing the
        // form is all the cleanup they get.
        FreeComponentNow(owner);
        SetMyDocumentsDirOverride(QString());
        UiTest::TearDown();
    }
    // Screens of one dataset, or of a master and its details.
    void master(const QStringList &labels) { dlg->FillListBox(dataset(owner, labels), nullptr); }
    // Takes at least one dataset, since the first one is passed as the master as well as being
    // entry 0 of the list. The list is a member, not a local, because the dialog is given its
    // address.
    void screen(const QList<QStringList> &datasets)
    {
        lists.clear();
        for (const QStringList &labels : datasets) {
            TCDSOptions o;
            o.CDS = dataset(owner, labels);
            lists.append(o);
        }
        dlg->FillListBox(lists[0].CDS, &lists);
    }
    // Header rows are ordinary entries of the list view, so they appear in the result and in the
    // expected lists.
    static QStringList captions(TListView *list)
    {
        QStringList out;
        for (int k = 0; k < list->Count(); ++k) out << list->Items(k)->Caption;
        return out;
    }
    // Selects the entry of the list with that caption (as a click does).
    static void pick(TListView *list, const QString &caption)
    {
        // A caption that is missing fails here before the item is dereferenced. When a caption
        // occurs twice, the index comes from the one entry that FindCaption returns.
        TListItem *item = list->FindCaption(caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        list->ClickItem(item->Index());
    }
    // Moves one field into the export. Mind the button names: btnMoveToSource takes the entry
    // picked in lvSource and puts it into lvTarget, while btnMoveToTarget, used by unchoose, works
    // the other way.
    void choose(const QString &caption)
    {
        pick(dlg->lvSource, caption);
        dlg->btnMoveToSource->Click();
    }
    void unchoose(const QString &caption)
    {
        pick(dlg->lvTarget, caption);
        dlg->btnMoveToTarget->Click();
    }
    // Gives the place of a field in the export order of dataset i, where 0 is the master: a number
    // from 1 for a chosen field, 0 for one that is offered but not chosen, and -1 when no entry
    // has the caption.
    int position(int i, const QString &caption) const
    {
        for (const TFieldInfo &e : dlg->FieldsList()[i])
            if (e.FieldCaption == caption) return e.Selected ? e.FieldIndex : 0;
        return -1;
    }
    // The temporary folder goes with the fixture object, after TearDown has dropped the
    // redirection to it.
    std::unique_ptr<QTemporaryDir> folder;
    TForm *owner = nullptr;
    TfExportOptions *dlg = nullptr;
    QList<TCDSOptions> lists;
};
}   // namespace

TEST_F(ExportOptionsTest, AMasterOnlyScreenOffersItsVisibleFieldsAndItsProfileEndsWithOneSemicolon)
{
    master({"Код", "*Comp_Id", "Име", "Град"});
    EXPECT_EQ(captions(dlg->lvSource), (QStringList{"<------ Header fields ----->", "Код", "Име", "Град"}));
    EXPECT_TRUE(captions(dlg->lvTarget).isEmpty());
    EXPECT_EQ(dlg->rgbType->ItemIndex(), 1) << "XLSX is chosen at first";
    // The fields are clicked against their order in the dataset, so the expected "Град,Код" shows
    // that the click order decides.
    choose("Град");
    choose("Код");
    EXPECT_EQ(captions(dlg->lvTarget), (QStringList{"<------ Header fields ----->", "Град", "Код"}));
    EXPECT_EQ(captions(dlg->lvSource), (QStringList{"<------ Header fields ----->", "Име"}));
    dlg->SetFieldStrings();
    EXPECT_EQ(dlg->strMasterFld, "Град,Код");
    EXPECT_TRUE(dlg->strDetailsFld.isEmpty());
    EXPECT_EQ(dlg->ProfileLine(), "Град,Код;");
}

TEST_F(ExportOptionsTest, AMasterDetailScreenOffersEveryVisibleFieldOfEveryDatasetTheLastOnesIncluded)
{
    // Every dataset after the master gets a numbered header of its own, [1] for the second and [2]
    // for the third.
    screen({{"Номер", "Дата"}, {"Ред", "Артикул", "Количество"}, {"Склад"}});
    EXPECT_EQ(captions(dlg->lvSource),
              (QStringList{"<------ Header fields ----->", "Номер", "Дата", "<------ Detail fields  [1]->", "Ред",
                           "Артикул", "Количество", "<------ Detail fields  [2]->", "Склад"}));
    const QStringList offered = captions(dlg->lvSource);
    dlg->btnMoveToSourceAll->Click();
    EXPECT_EQ(captions(dlg->lvTarget), offered) << "every field chosen, each under its header";
    // The source list keeps its header rows even when no field is left under them. The target list
    // behaves differently: it loses its headers when everything is moved back.
    EXPECT_EQ(
        captions(dlg->lvSource),
        (QStringList{"<------ Header fields ----->", "<------ Detail fields  [1]->", "<------ Detail fields  [2]->"}));
    dlg->SetFieldStrings();
    EXPECT_EQ(dlg->strMasterFld, "Номер,Дата");
    EXPECT_EQ(dlg->strDetailsFld, (QStringList{"Ред,Артикул,Количество", "Склад"}));
    EXPECT_EQ(dlg->ProfileLine(), "Номер,Дата;Ред,Артикул,Количество;Склад;");
    dlg->btnMoveToTargetAll->Click();
    EXPECT_EQ(captions(dlg->lvTarget), QStringList());
    dlg->SetFieldStrings();
    // Three datasets give three sections, and each section ends with its semicolon even when it is
    // empty.
    EXPECT_EQ(dlg->ProfileLine(), ";;;");
}

TEST_F(ExportOptionsTest, PositionsAreCountedNotRenumberedAndEnterAndDoubleClickMoveFields)
{
    master({"A", "B", "C"});
    // B takes 1 and A takes 2. Taking B out leaves one chosen field, and A keeps its 2. C then
    // gets the number of chosen fields including itself, which is 2 again, so A and C share a
    // position.
    choose("B");
    choose("A");
    unchoose("B");
    choose("C");
    EXPECT_EQ(position(0, "A"), 2);
    EXPECT_EQ(position(0, "C"), 2);
    EXPECT_EQ(position(0, "B"), 0);
    // Enter in a list and a double click move the selected entry as the arrow buttons do.
    pick(dlg->lvTarget, "A");
    dlg->lvTarget->PressKey(VK_RETURN, 0);
    EXPECT_EQ(position(0, "A"), 0);
    pick(dlg->lvSource, "B");
    dlg->lvSource->DblClick();
    // With A gone, C is the one field still chosen, so B becomes the second. The mid(1) below
    // skips the header row before counting them.
    EXPECT_EQ(position(0, "B"), 2);
    EXPECT_EQ(captions(dlg->lvTarget).mid(1).size(), 2);
    // The header row only goes back with the dataset's last field.
    dlg->btnMoveToTargetAll->Click();
    EXPECT_TRUE(captions(dlg->lvTarget).isEmpty());
    EXPECT_FALSE(dlg->FieldsList()[0][0].Selected);
}

TEST_F(ExportOptionsTest, OnlyDetailFieldsGiveAnEmptyMasterList)
{
    // The master offers a field that nobody chooses, which separates an empty choice from a master
    // without fields.
    screen({{"Номер"}, {"Артикул", "Количество"}});
    choose("Количество");
    dlg->SetFieldStrings();
    EXPECT_EQ(dlg->strMasterFld, QString());
    EXPECT_EQ(dlg->strDetailsFld, QStringList{"Количество"});
}

TEST_F(ExportOptionsTest, AProfileChoosesItsFieldsAtTheEndOfTheOrderAndUnknownLabelsChangeNothing)
{
    // The cases build on one another: the dialog is not reset between them, so each expected value
    // includes what the earlier lines chose. Reordering or removing a case changes the results of
    // those after it.
    screen({{"Номер", "Дата", "Сума"}, {"Артикул", "Количество"}});
    choose("Сума");
    struct TCase {
        const char *name;
        QString line;
        QString master, detail;
    };
    // Starting from "Сума", the third line chooses "Номер" and then "Сума" again, which moves it
    // behind: "Номер,Сума". The fourth names "Номер" alone and gives "Сума,Номер", leaving the
    // detail choice as it was. In the last line "Артикул" stands in the third section, for which
    // there is no dataset, so it is ignored although the detail has a field of that name.
    for (const TCase &c :
         {TCase{"unknown labels", "Нищо,Друго;Празно;", "Сума", ""}, TCase{"empty line", "", "Сума", ""},
          TCase{"master and detail", "Номер,Сума;Количество;", "Номер,Сума", "Количество"},
          TCase{"a chosen field again moves last", "Номер;", "Сума,Номер", "Количество"},
          TCase{"more sections than datasets", ";;Артикул;", "Сума,Номер", "Количество"}}) {
        SCOPED_TRACE(c.name);
        dlg->ApplyProfileLine(c.line);
        dlg->SetFieldStrings();
        EXPECT_EQ(dlg->strMasterFld, c.master);
        // value(0) yields an empty string when there is no detail list at all, so the first cases
        // need no separate check.
        EXPECT_EQ(dlg->strDetailsFld.value(0), c.detail);
    }
}

TEST_F(ExportOptionsTest, AProfileSavedInTheSystemCodePageIsLoadedBack)
{
    master({"Код", "Име", "Град"});
    choose("Име");
    choose("Код");
    const QString file = folder->path() + QStringLiteral("/контрагенти.exp");
    // The answer to the file dialog has to be queued before the click, because the dialog is asked
    // for during it.
    ui.ExpectSaveFile(file);
    dlg->btnSave->Click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Raw bytes are compared so that the encoding itself is checked: six letters of one byte, a
    // comma, a semicolon and CR LF make ten bytes.
    EXPECT_EQ(f.readAll(), QByteArray("\xc8\xec\xe5,\xca\xee\xe4;\r\n")) << "Име,Код; in Windows-1251";
    f.close();
    ASSERT_EQ(ui.ShownOf(TShownKind::SaveFile).size(), 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::SaveFile)[0].File.Filter, "Експортен Файл|*.exp");
    EXPECT_EQ(ui.ShownOf(TShownKind::SaveFile)[0].File.InitialDir, TfExportOptions::ProfileFolder());

    // Clearing the choice first means that the fields found afterwards can have come from the
    // loaded file alone.
    dlg->btnMoveToTargetAll->Click();
    ui.ExpectOpenFile(file);
    dlg->btnLoad->Click();
    dlg->SetFieldStrings();
    EXPECT_EQ(dlg->strMasterFld, "Име,Код");

    // A profile that cannot be read counts as empty: the choice stays.
    ui.ExpectOpenFile(folder->path() + QStringLiteral("/missing.exp"));
    dlg->btnLoad->Click();
    dlg->SetFieldStrings();
    EXPECT_EQ(dlg->strMasterFld, "Име,Код");
}

TEST_F(ExportOptionsTest, TheExportButtonChecksTheFieldsAndTheFolderAndDropsTheFirstTimeStamp)
{
    // Two different fields share the label TimeStamp, so the test can tell dropping the first from
    // dropping both.
    master({"Код", "TimeStamp", "Име", "TimeStamp"});
    // Nothing chosen: the message, and the dialog ends cancelled.
    ui.ExpectMessage(mrOk, QStringLiteral("полета за експорт"));
    dlg->btnOk->Click();
    EXPECT_EQ(dlg->ModalResult(), mrCancel);

    // The first press left mrCancel behind. Without this reset the later check for mrNone could
    // not show that the dialog stayed open.
    dlg->SetModalResult(mrNone);
    dlg->btnMoveToSourceAll->Click();
    // A folder that does not exist, then a cancelled file dialog: the message each time, the dialog stays open.
    ui.ExpectSaveFile(folder->path() + QStringLiteral("/no/such/folder/list.xlsx"));
    ui.ExpectMessage(mrOk, QStringLiteral("път"));
    dlg->btnOk->Click();
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    ASSERT_GE(ui.ShownOf(TShownKind::MessageBox).size(), 2);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.Buttons, MsgButtons({mbOK}));
    // The time stamp is taken out before the path is accepted, so even a press that fails changes
    // the choice: "Код", "Име" and the second "TimeStamp" remain.
    EXPECT_EQ(captions(dlg->lvTarget).count("TimeStamp"), 1) << "each press drops the first time stamp";

    // Chosen again: both time stamps are back in the list before the next press.
    dlg->btnMoveToTargetAll->Click();
    dlg->btnMoveToSourceAll->Click();

    // Item 2 is the text file kind, as the filter checked below confirms.
    dlg->rgbType->SetItemIndex(2);
    const QString file = folder->path() + QStringLiteral("/list.txt");
    ui.ExpectSaveFile(file);
    dlg->btnOk->Click();
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_EQ(dlg->strFilePath, file);
    EXPECT_EQ(ui.ShownOf(TShownKind::SaveFile).last().File.Filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_TRUE(ui.ShownOf(TShownKind::SaveFile).last().File.OverwritePrompt);
    EXPECT_EQ(dlg->strMasterFld, "Код,Име,TimeStamp") << "only the first time stamp is dropped";
}

TEST_F(ExportOptionsTest, TheExportSettingsFollowTheUsersNodeWithTheirDefaults)
{
    // One row holds the lines written to the user's node and the settings that Read must make of
    // them.
    struct TCase {
        const char *name;
        QStringList node;
        TDelimiter delimiter;
        QString symbol;
        bool caption;
        int decimals;
        bool combo;
        int encoding;
    };
    // An unknown separator name selects dtChar with the text of Symbol. Names are compared
    // exactly, so "TAB" is such an unknown name and gives "#". Values that cannot be used fall
    // back to the defaults: "Drob=x" gives 2 decimals and "Dos=7" gives encoding 0.
    for (const TCase &c : {
             TCase{"no node", {}, dtFixedLen, "", false, 2, false, 0},
             TCase{"tab with header", {"Separator=tab", "Caption=True", "Drob=3"}, dtTab, "", true, 3, false, 0},
             TCase{"comma, texts, UTF-8",
                   {"Separator=Comma", "ExportComboType=1", "Dos=2"},
                   dtComma,
                   "",
                   false,
                   2,
                   true,
                   2},
             TCase{"semicolon, DOS", {"Separator=Point&Comma", "Dos=1"}, dtSemiColon, "", false, 2, false, 1},
             TCase{"own symbol", {"Separator=|", "Symbol=|"}, dtChar, "|", false, 2, false, 0},
             TCase{"case matters", {"Separator=TAB", "Symbol=#"}, dtChar, "#", false, 2, false, 0},
             TCase{"fixed, bad numbers", {"Separator=Fixed", "Drob=x", "Dos=7"}, dtFixedLen, "", false, 2, false, 0},
         }) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        // Each case starts from a fresh document, so no settings carry over from the one before.
        ASSERT_TRUE(LoadXmlDocument(doc, QStringLiteral("<Settings/>")));
        // For the first case the node is not written at all, which differs from writing an empty
        // one.
        if (!c.node.isEmpty()) {
            TStringList list;
            for (const QString &line : c.node) list.Add(line);
            SaveNodeToXml(&doc, QStringLiteral("ExportOptions"), list, true);
        }
        const TExportSettings s = TExportSettings::Read(&doc);
        EXPECT_EQ(s.Delimiter, c.delimiter);
        EXPECT_EQ(s.Symbol, c.symbol);
        EXPECT_EQ(s.Caption, c.caption);
        EXPECT_EQ(s.Decimals, c.decimals);
        EXPECT_EQ(s.ComboTexts, c.combo);
        EXPECT_EQ(s.Encoding, c.encoding);
    }
    // Read accepts a null document and answers with the same defaults.
    const TExportSettings none = TExportSettings::Read(nullptr);
    EXPECT_EQ(none.Delimiter, dtFixedLen);
    EXPECT_EQ(none.Decimals, 2);
}

}   // namespace ExportOptionsTestUnit
