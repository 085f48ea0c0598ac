// Operation templates of the edit screens against the real application server, over the template probe screens
// (TemplateProbes.h): the edit base stores the flagged fields of all its records, a card with lines its current
// master and all lines (or only the lines), each value in the column of its kind and Boolean and money values not
// at all; loading fills an inserting master instead of appending another, starts a new line at each change of the
// line number, skips fields the screen lacks and kinds it does not keep, and leaves the field handlers as they were;
// the template list offers the screen's own templates, hands the chosen one back and deletes one with its values;
// saving asks to save pending changes first and stores nothing unnamed or cancelled.
#include "TemplateProbes.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uBrTemplateList.h"
#include "base/forms/uSaveOperationTemplate.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

void TfTemplateProbe::cdsMasterAfterScroll(TDataSet *)
{
    acGetDetailsExecute(this);
}

void TfTemplateProbeCard::SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines)
{
    if (!OnlyLines) SaveOperationTemplateDataSet(cdsMaster, 0, true, TemplateId);
    SaveOperationTemplateDataSet(cdsLines, 1, false, TemplateId);
}

void TfTemplateProbeCard::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    LoadOperationTemplateDataSet(cdsMaster, 0, TemplateId);
    LoadOperationTemplateDataSet(cdsLines, 1, TemplateId);
}

CORVAN_SCREEN(TfTemplateProbe, R"~(
object pnlClient: TPanel Align=alClient
object cdsLines: TIncClientDataSet
object dsLines: TDataSource DataSet=cdsLines
object grdLines: TwwDBGrid in pnlClient DataSource=dsLines Align=alBottom Height=120
object edFind: TEdit in pnlClient Left=420 Top=8 Width=160 Height=23
on cdsMaster.AfterScroll cdsMasterAfterScroll
dataset cdsMaster
field DocumentNo "Номер" edit
field Name "Име" edit
field Qty "Брой" edit
field Price "Цена" edit
field Note "Бележка" edit
)~",
              {SCREEN_HANDLER(TfTemplateProbe, cdsMasterAfterScroll)});

CORVAN_SCREEN(TfTemplateProbeCard, R"~(
set self Caption="Проба на шаблони с редове"
)~");

CORVAN_SCREEN(TfTemplateProbeList, R"~(
object grdMaster: TwwDBGrid DataSource=dsMaster Align=alClient ReadOnly=true
)~");

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtOperationTemplatesTestUnit {

namespace {
class OperationTemplatesTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/TemplateProbe/server"));
        classesBefore =
            RegisterTemplateProbes<TfTemplateProbe, TfTemplateProbeCard, TfTemplateProbeList, TfBrTemplateList>();
        SetUpScreens(QStringLiteral("operation-templates"));
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        DropFormClassesFrom(classesBefore);
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    // The screen of the FormID, opened by the demo sales user, its first record current.
    template <class T> T *open(int formId)
    {
        login("DEMO", "demo");
        if (HasFatalFailure()) return nullptr;
        RequestForm(formId, {so_Normal});
        T *screen = FindOpenScreen<T>();
        EXPECT_NE(screen, nullptr);
        if (screen) EXPECT_EQ(screen->cdsMaster->RecordCount(), 3);
        return screen;
    }
    static bool locate(TfBase *s, const char *number)
    {
        return s->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QString::fromLatin1(number)), {});
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, field);
        return out;
    }
    // What the database holds, read by a session of its own.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString templateId(const QString &name)
    {
        return stored(QStringLiteral("SELECT Id FROM S_OperationTemplateHeader WHERE Description = '%1'").arg(name));
    }
    // The stored values of a template, "dataset:line:field=str/int/dec/date" in dataset, line and field order.
    QStringList values(const QString &id)
    {
        return stored(QStringLiteral(
                          "SELECT group_concat(v, '|') FROM (SELECT DsIndex || ':' || Line_No || ':' || "
                          "FldName || '=' || ifnull(strFldValue, '') || '/' || ifnull(intFldValue, '') || "
                          "'/' || CASE WHEN decFldValue IS NULL THEN '' ELSE printf('%g', decFldValue) END || '/' || "
                          "ifnull(substr(dtFldValue, 1, 8), '') "
                          "AS v FROM S_OperationTemplateLine WHERE Master_Id = '%1' "
                          "ORDER BY DsIndex, Line_No, FldName)")
                          .arg(id))
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    int count(const QString &select) { return stored(select).toInt(); }
    // The template dialog answered with a name and the only-lines choice, then OK.
    void expectNameDialog(const QString &name, bool onlyLines, bool onlyLinesOffered = true)
    {
        ui.ExpectModal(
            [=](TCustomForm *f) {
                auto *d = dynamic_cast<TfSaveOperationTemplate *>(f);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->Caption(), "Запазване на шаблон");
                EXPECT_EQ(d->cbxCopyOnlyLines->Visible(), onlyLinesOffered);
                d->edTemplateName->SetText(name);
                d->cbxCopyOnlyLines->SetChecked(onlyLines);
                d->btnOK->Click();
            },
            QStringLiteral("TfSaveOperationTemplate"));
    }

    std::unique_ptr<TTestClient> peek;
    int classesBefore = 0;
};

class TChangeCounter : public TObject {
public:
    int Runs = 0;
    void Changed(TField *) { ++Runs; }
};
}   // namespace

TEST_F(OperationTemplatesTest, TheEditBaseStoresTheFlaggedFieldsOfAllRecordsEachInTheColumnOfItsKind)
{
    auto *probe = open<TfTemplateProbe>(49930);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(locate(probe, "D-0002"));
    expectNameDialog(QStringLiteral("Всички документи"), false);
    ui.ExpectMessage(mrOk, QStringLiteral("Записването приключи успешно"));
    probe->acSaveOperationTemplate->Execute();

    const QString id = templateId(QStringLiteral("Всички документи"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT Form_Id || '/' || Comp_Id FROM S_OperationTemplateHeader WHERE Id = '%1'").arg(id)),
        "49930/1");
    // Every record of the master in its order (D-0001, D-0002, D-0003), the flagged fields only: the key, the
    // company and the note are not copy fields, the yes/no flag and the money are kinds templates do not keep.
    EXPECT_EQ(values(id),
              QStringList({"0:0:DocDate=///20240115", "0:0:DocumentNo=D-0001///", "0:0:Name=Първи документ///",
                           "0:0:Price=//12.5/", "0:0:Qty=/3//", "0:1:DocDate=///20240220", "0:1:DocumentNo=D-0002///",
                           "0:1:Name=Втори документ///", "0:1:Price=//0.75/", "0:1:Qty=/7//", "0:2:DocDate=///",
                           "0:2:DocumentNo=D-0003///", "0:2:Name=Трети документ///", "0:2:Price=///", "0:2:Qty=///"}));
    // The screen stays on its record, unchanged.
    EXPECT_EQ(text(probe->cdsMaster, "DocumentNo"), "D-0002");
    EXPECT_EQ(probe->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(probe->CreatedCDS.size(), 0);
}

TEST_F(OperationTemplatesTest, ACardStoresItsCurrentMasterAndAllLinesOrOnlyTheLines)
{
    auto *card = open<TfTemplateProbeCard>(49933);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(locate(card, "D-0001"));
    ASSERT_EQ(card->cdsLines->RecordCount(), 2);

    struct Case {
        const char *name;
        bool onlyLines;
        int masterValues;
    } cases[] = {{"Документ с редове", false, 5}, {"Само редовете", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectNameDialog(QString::fromUtf8(c.name), c.onlyLines);
        ui.ExpectMessage(mrOk, QStringLiteral("Записването приключи успешно"));
        card->acSaveOperationTemplate->Execute();
        const QString id = templateId(QString::fromUtf8(c.name));
        ASSERT_FALSE(id.isEmpty());
        const QStringList v = values(id);
        EXPECT_EQ(v.filter(QRegularExpression(QStringLiteral("^0:0:"))).size(), c.masterValues);
        EXPECT_EQ(v.filter(QRegularExpression(QStringLiteral("^0:[1-9]"))).size(), 0);   // only the current master
        EXPECT_EQ(v.filter(QRegularExpression(QStringLiteral("^1:"))),
                  QStringList({"1:0:Item=A-100///", "1:0:Note=3///", "1:0:Price=//5.5/", "1:0:Quantity=//2/",
                               "1:1:Item=B-200///", "1:1:Note=много///", "1:1:Price=//14/", "1:1:Quantity=//1/"}));
    }

    // The lines-only template loaded into a new document: the master keeps what it had, the two lines come.
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    card->cdsMaster->FieldByName("DocumentNo")->SetAsString(QStringLiteral("D-0100"));
    card->DoLoadOperationTemplate(templateId(QStringLiteral("Само редовете")));
    EXPECT_EQ(text(card->cdsMaster, "DocumentNo"), "D-0100");
    EXPECT_TRUE(card->cdsMaster->FieldByName("Name")->IsNull());
    EXPECT_EQ(column(card->cdsLines, "Item"), QStringList({"A-100", "B-200"}));
    EXPECT_EQ(column(card->cdsLines, "Quantity"), QStringList({"2", "1"}));
}

TEST_F(OperationTemplatesTest, LoadingFillsTheInsertingMasterGroupsLinesByNumberAndKeepsTheFieldHandlers)
{
    auto *card = open<TfTemplateProbeCard>(49933);
    ASSERT_NE(card, nullptr);
    TChangeCounter counter;
    TField *name = card->cdsMaster->FieldByName("Name");
    const TFieldNotifyEvent handler(&counter, &TChangeCounter::Changed);
    name->OnChange = handler;
    const int records = card->cdsMaster->RecordCount();
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);

    card->DoLoadOperationTemplate(QStringLiteral("OT-P1"));
    // The new record took the values (no second record), the yes/no, money and unknown fields left out.
    EXPECT_EQ(card->cdsMaster->RecordCount(), records + 1);
    EXPECT_EQ(text(card->cdsMaster, "Name"), "От шаблон");
    EXPECT_EQ(card->cdsMaster->FieldByName("Qty")->AsInteger(), 5);
    EXPECT_DOUBLE_EQ(card->cdsMaster->FieldByName("Price")->AsFloat(), 2.5);
    EXPECT_EQ(card->cdsMaster->FieldByName("DocDate")->AsDateTime(), EncodeDate(2024, 3, 1));
    EXPECT_TRUE(card->cdsMaster->FieldByName("Paid")->IsNull());
    EXPECT_TRUE(card->cdsMaster->FieldByName("Amount")->IsNull());
    // Rows of one line number make one line, whichever order they come in.
    EXPECT_EQ(column(card->cdsLines, "Item"), QStringList({"X-1", "X-2"}));
    EXPECT_EQ(column(card->cdsLines, "Quantity"), QStringList({"1", "2"}));
    EXPECT_EQ(column(card->cdsLines, "Price"), QStringList({"3", ""}));
    // The change handlers were quiet meanwhile and are back.
    EXPECT_EQ(counter.Runs, 0);
    EXPECT_TRUE(name->OnChange == handler);
    EXPECT_FALSE(card->pblInFieldChange);
    EXPECT_EQ(card->CreatedCDS.size(), 0);
    // Nothing went to the server.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_TemplateProbe")), 3);
}

TEST_F(OperationTemplatesTest, TheListOffersTheScreensTemplatesHandsTheChosenOneBackAndDeletesOne)
{
    auto *probe = open<TfTemplateProbe>(49930);
    ASSERT_NE(probe, nullptr);
    probe->acInsertRecord->Execute();
    probe->acLoadOperationTemplate->Execute();
    auto *list = FindOpenScreen<TfBrTemplateList>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(probe->pblInFieldChange);
    // Only this screen's templates, by name.
    EXPECT_EQ(column(list->cdsMaster, "Description"), QStringList({"Само редове на пробата", "Шаблон на пробата"}));

    // A template deleted from the chooser goes with its values.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("OT-P2")), {}));
    EXPECT_TRUE(list->acDeleteRecord->Enabled());
    ui.ExpectMessage(mrYes, QStringLiteral("изтриете"));
    list->acDeleteRecord->Execute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader WHERE Id = 'OT-P2'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateLine WHERE Master_Id = 'OT-P2'")), 0);
    EXPECT_EQ(column(list->cdsMaster, "Description"), QStringList({"Шаблон на пробата"}));

    // Enter on the other hands it back: the new record is filled and the list is gone.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("OT-P1")), {}));
    list->PressKey(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrTemplateList>(), nullptr);
    EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(text(probe->cdsMaster, "Name"), "От шаблон");
    EXPECT_EQ(probe->cdsMaster->RecordCount(), 4);
    EXPECT_FALSE(probe->pblInFieldChange);
}

TEST_F(OperationTemplatesTest, SavingAsksToSavePendingChangesFirstAndStoresNothingCancelledOrUnnamed)
{
    auto *probe = open<TfTemplateProbe>(49930);
    ASSERT_NE(probe, nullptr);
    const int before = count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader"));
    probe->cdsMaster->Edit();
    probe->cdsMaster->FieldByName("Name")->SetAsString(QStringLiteral("Променен"));

    // Not saving first ends it: the change stays on screen.
    ui.ExpectMessage(mrCancel, QStringLiteral("съхранен"));
    probe->acSaveOperationTemplate->Execute();
    EXPECT_EQ(probe->cdsMaster->State(), dsEdit);
    EXPECT_EQ(text(probe->cdsMaster, "Name"), "Променен");

    // Saving first: the change reaches the server, then the dialog; Cancel there stores nothing.
    ui.ExpectMessage(mrOk, QStringLiteral("съхранен"));
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = dynamic_cast<TfSaveOperationTemplate *>(f);
            ASSERT_NE(d, nullptr);
            d->edTemplateName->SetText(QStringLiteral("Отказан"));
            d->btnCancel->Click();
        },
        QStringLiteral("TfSaveOperationTemplate"));
    probe->acSaveOperationTemplate->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM T_TemplateProbe WHERE Id = 'TP-1'")), "Променен");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader")), before);

    // A blank name is refused with a message.
    expectNameDialog(QStringLiteral("   "), false);
    ui.ExpectMessage(mrOk, QStringLiteral("име на шаблона"));
    probe->acSaveOperationTemplate->Execute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader")), before);
    EXPECT_EQ(probe->CreatedCDS.size(), 0);
}

TEST_F(OperationTemplatesTest, ValuesTheServerRefusesAreSaidAndNotReportedAsStored)
{
    auto *probe = open<TfTemplateProbe>(49930);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(locate(probe, "D-0003"));
    probe->cdsMaster->Edit();
    probe->cdsMaster->FieldByName("Name")->SetAsString(QStringLiteral("ОТКАЗ"));
    probe->cdsMaster->Post();
    ui.ExpectMessage(mrOk, QStringLiteral("съхранен"));
    expectNameDialog(QStringLiteral("Отказани стойности"), false);
    ui.ExpectMessage(mrOk, QStringLiteral("Шаблонът не е записан"));
    probe->acSaveOperationTemplate->Execute();
    // No "stored successfully" follows (the scripted service fails on a message it does not expect).
    // None of the values is kept (the header, applied first, stays as it was sent).
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateLine l JOIN S_OperationTemplateHeader h "
                                   "ON h.Id = l.Master_Id WHERE h.Description = 'Отказани стойности'")),
              0);
    EXPECT_EQ(probe->CreatedCDS.size(), 0);
    EXPECT_FALSE(probe->cdsMaster->ControlsDisabled());
}

// ---------------------------------------------------------------------------------------------------------------
// The windows of the templates with real clicks and keys (Qt renderer, offscreen)

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The toolkit's message box in front (a modal window of its own over the forms), and its answer by Enter, which
// presses its default button; the text it showed.
bool messageBoxShown()
{
    QWidget *w = QApplication::activeModalWidget();
    return w && w->inherits("QMessageBox");
}
QString answerMessageBox()
{
    QWidget *w = QApplication::activeModalWidget();
    const QString text = w->property("text").toString();
    qtinput::PressKey(w->windowHandle(), Qt::Key_Return);
    return text;
}

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

class QtOperationTemplatesTest : public OperationTemplatesTest {
protected:
    void SetUp() override
    {
        OperationTemplatesTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        OperationTemplatesTest::TearDown();
    }
    TfTemplateProbe *shownProbe()
    {
        login("DEMO", "demo");
        if (HasFatalFailure()) return nullptr;
        RequestForm(49930, {so_Normal});
        auto *probe = FindOpenScreen<TfTemplateProbe>();
        EXPECT_NE(probe, nullptr);
        if (!probe) return nullptr;
        probe->SetBounds(40, 40, 720, 420);
        EXPECT_TRUE(Kit::waitUntil([probe] { return realevents::IsWindowShown(probe); }, "the probe shown"));
        return probe;
    }
    static TfSaveOperationTemplate *nameDialog()
    {
        return dynamic_cast<TfSaveOperationTemplate *>(realevents::ActiveWindowForm());
    }
    // Presses the keys of a text in the form's window.
    static void typeKeys(TCustomForm *form, const QString &text)
    {
        for (QChar c : text) {
            EXPECT_TRUE(realevents::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            realevents::ProcessPending();
        }
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtOperationTemplatesTest, TheNameIsTypedTheBoxTickedAndEnterStoresTheTemplate)
{
    auto *probe = shownProbe();
    ASSERT_NE(probe, nullptr);
    QString confirmation;
    Kit::when([] { return nameDialog() != nullptr; },
              [&] {
                  TfSaveOperationTemplate *d = nameDialog();
                  EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->edTemplateName)));
                  typeKeys(d, QStringLiteral("Шаблон 1"));
                  EXPECT_EQ(d->edTemplateName->Text(), "Шаблон 1");
                  EXPECT_TRUE(realevents::Click(d->cbxCopyOnlyLines));
                  EXPECT_TRUE(Kit::waitUntil([d] { return d->cbxCopyOnlyLines->Checked(); }, "the box ticked"));
                  Kit::settle(60);
                  Kit::save(TQtUIService::Grab(d), QStringLiteral("save_operation_template"));
                  // The confirmation that follows is answered by its button.
                  Kit::when(
                      messageBoxShown, [&confirmation] { confirmation = answerMessageBox(); }, "the confirmation");
                  EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Return));
              },
              "the template dialog");
    probe->acSaveOperationTemplate->Execute();
    EXPECT_EQ(confirmation, "Записването приключи успешно");
    const QString id = templateId(QStringLiteral("Шаблон 1"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(values(id).size(), 15);   // the edit base: three records of five values, the box changes nothing
    ASSERT_TRUE(Kit::waitUntil([] { return nameDialog() == nullptr && CountScreens<TfBase>() == 1; }, "one screen"));
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

TEST_F(QtOperationTemplatesTest, EscapeAndTheCloseButtonLeaveTheNameDialogWithNothingStored)
{
    auto *probe = shownProbe();
    ASSERT_NE(probe, nullptr);
    const int before = count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader"));
    struct Case {
        const char *how;
        std::function<bool(TfSaveOperationTemplate *)> close;
    } cases[] = {
        {"Escape", [](TfSaveOperationTemplate *d) { return realevents::PressKey(d, Qt::Key_Escape); }},
        {"the close button", [](TfSaveOperationTemplate *d) { return realevents::PressCloseButton(d); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        bool closed = false;
        Kit::when([] { return nameDialog() != nullptr; },
                  [&] {
                      TfSaveOperationTemplate *d = nameDialog();
                      EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->edTemplateName)));
                      typeKeys(d, QStringLiteral("Отказан"));
                      closed = c.close(d);
                  },
                  "the template dialog");
        probe->acSaveOperationTemplate->Execute();
        EXPECT_TRUE(closed);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader")), before);
        ASSERT_TRUE(Kit::waitUntil([] { return nameDialog() == nullptr; }, "the dialog gone"));
    }
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

TEST_F(QtOperationTemplatesTest, TheTemplateListClosesByEscapeAndItsCloseButtonAndChoosesByADoubleClick)
{
    auto *probe = shownProbe();
    ASSERT_NE(probe, nullptr);
    probe->acInsertRecord->Execute();
    auto openList = [probe]() -> TfBrTemplateList * {
        probe->acLoadOperationTemplate->Execute();
        TfBrTemplateList *list = FindOpenScreen<TfBrTemplateList>();
        EXPECT_NE(list, nullptr);
        if (list)
            EXPECT_TRUE(Kit::waitUntil([list] { return realevents::ActiveWindowForm() == list; }, "the list active"));
        return list;
    };
    TfBrTemplateList *list = openList();
    ASSERT_NE(list, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(list), QStringLiteral("operation_template_list"));
    EXPECT_TRUE(realevents::PressKey(list, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "the list closed"));

    list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(realevents::PressCloseButton(list));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "the list closed"));
    EXPECT_TRUE(probe->cdsMaster->FieldByName("Name")->IsNull());

    list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("OT-P1")), {}));
    ASSERT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(list->grdMaster)));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "the list closed"));
    EXPECT_EQ(probe->cdsMaster->FieldByName("Name")->AsString(), "От шаблон");

    probe->acCancel->Execute();
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

}
