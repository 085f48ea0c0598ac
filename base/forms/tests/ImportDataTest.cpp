// The screens' import loop against the real application server, over a document screen with lines (the edit probe's
// records and lines, EditProbe/server): records of a text file become saved documents with their lines; an update
// follows the cell rules ("NULL" clears, an empty cell keeps, a merge cell adds, a key cell equal to the field is not
// rewritten) and places lines by the import action; a detail number with a decimal comma is read; the lines of a file
// go into one dataset without saving; a file of an unknown kind is refused with its name, the import's own screen
// freed and the user's screen kept.
#include "base/forms/BaseEdit.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/exchange/uImportProgress.h"
#include "base/exchange/uImportUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace ImportDataTestUnit {

// A document with lines over the probe's tables: a new line belongs to the current record.
class TfImportDataProbe : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    CORVAN_DECLARED(TIncClientDataSet, cdsLines);
    void cdsMasterAfterScroll(TDataSet *) { acGetDetailsExecute(this); }
    void cdsLinesAfterInsert(TDataSet *)
    {
        cdsLines->FieldByName(QStringLiteral("Master_Id"))->SetAsString(cdsMaster->FieldByName("Id")->AsString());
        cdsLines->FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    }
};
static const TScreenDeclaration ImportDataProbeDecl(typeid(TfImportDataProbe), R"~(
object pnlClient: TPanel Align=alClient
object cdsLines: TIncClientDataSet
object dsLines: TDataSource DataSet=cdsLines
object grdLines: TwwDBGrid in pnlClient DataSource=dsLines Align=alBottom Height=120
on cdsMaster.AfterScroll cdsMasterAfterScroll
on cdsLines.AfterInsert cdsLinesAfterInsert
)~",
                                                    {SCREEN_HANDLER(TfImportDataProbe, cdsMasterAfterScroll),
                                                     SCREEN_HANDLER(TfImportDataProbe, cdsLinesAfterInsert)});

namespace {
const QString kLines = QStringLiteral("[CDSDETAIL]4=1|1|Note##5=1|0|Quantity[##CDSDETAIL]");

class ImportDataTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/EditProbe/server"));
        registerProbes<TfImportDataProbe>();
        SetUpScreens(QStringLiteral("import-data"));
        folder = MakeTestFolder(QStringLiteral("import-data-files"));
    }
    void TearDown() override
    {
        if (fImportProgress) FreeComponentNow(fImportProgress);
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    void start()
    {
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        AddFormData(QStringLiteral("49920"),
                    TFormData(QStringLiteral("Проба на редакция"), QStringLiteral("TfImportDataProbe"), "", 49920, "",
                              QStringLiteral("T_EditProbe"), 0, "", QStringLiteral("Id"), "", false));
    }
    QString file(const QString &name, const QString &text)
    {
        const QString path = folder->path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        return path;
    }
    TImportFilter *definition(const QString &text)
    {
        filter = std::make_unique<TImportFilter>(49920);
        filter->LoadImportParams(text);
        return filter.get();
    }
    // A new instance of the screen runs the import, as the import service makes it.
    TfImportDataProbe *newScreen()
    {
        auto *s = New<TfImportDataProbe>(Application());
        s->SetFormRights(49920, false);
        return s;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString linesOf(const QString &code)
    {
        return stored(QStringLiteral("SELECT group_concat(Note || '=' || printf('%.2f', Quantity), ',') FROM (SELECT "
                                     "l.Note, l.Quantity FROM T_EditProbeLine l JOIN T_EditProbe p ON p.Id = "
                                     "l.Master_Id WHERE p.Code = '%1' ORDER BY l.Note)")
                          .arg(code));
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<TImportFilter> filter;
};
}   // namespace

// Two documents of a text file (a change of the code starts the next), each saved with its lines; the screen the
// import opened closes after the import.
TEST_F(ImportDataTest, TheRecordsOfATextFileBecomeSavedDocumentsWithTheirLines)
{
    start();
    const QString path = file(QStringLiteral("docs.txt"),
                              QStringLiteral("N-1;Нов първи;10,5;ред а;1,5\nN-1;Нов първи;10,5;ред б;2\n"
                                             "N-2;Нов втори;7;ред в;3\n"));
    TImportFilter *f = definition(QStringLiteral("[OPTIONS]TXTFILE_SEP=SEMICOLON##NEW_DOCSEP=1##DECIMAL_SEPARATOR=,"
                                                 "##DETAIL_INDEX=0[##OPTIONS][CDSMASTER]1=1|1|Code##2=1|0|Name##"
                                                 "3=1|0|Amount[##CDSMASTER]") +
                                  kLines);
    TWeak<TfImportDataProbe> screen(newScreen());
    ui.ExpectMessage(mrOk, DM->GetMessageText(QStringLiteral("inf_OperationSuccess")));
    QString err;
    EXPECT_TRUE(screen->ImportData(49920, f, path, QStringLiteral("T_EditProbe.Id"), QString(), err,
                                   TShowOption{so_ImportData}, false));
    Application()->ProcessMessages();
    EXPECT_FALSE(screen) << "the import's screen closed";
    EXPECT_EQ(fImportProgress, nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name || '|' || printf('%.2f', Amount) FROM T_EditProbe WHERE Code = "
                                    "'N-1'")),
              "Нов първи|10.50");
    EXPECT_EQ(linesOf(QStringLiteral("N-1")), "ред а=1.50,ред б=2.00");
    EXPECT_EQ(linesOf(QStringLiteral("N-2")), "ред в=3.00");
}

// An update of P-1 (key Code, update only): "NULL" clears the note, an empty cell keeps the amount, a merge cell adds
// to the name; its lines are found by their note: the found line is edited, the other skipped. Then lines alone into
// the open screen's current record (insert new only): the found line is skipped, the other appended and saved once;
// the screen stays open and the answer is False.
TEST_F(ImportDataTest, AnUpdateFollowsTheCellRulesAndPlacesLinesByTheAction)
{
    start();
    const QString update = file(QStringLiteral("update.txt"),
                                QStringLiteral("P-1; (внесен);;NULL;Ред 1;9\nP-1; (внесен);;NULL;Ред 3;4\n"));
    TImportFilter *f = definition(QStringLiteral("[OPTIONS]TXTFILE_SEP=SEMICOLON##NEW_DOCSEP=1##IMPORT_ACTION=1"
                                                 "[##OPTIONS][CDSMASTER]1=1|1|Code##2=4|0|Name##3=1|0|Amount##"
                                                 "4=1|0|Note[##CDSMASTER][CDSDETAIL]5=1|1|Note##6=1|0|Quantity"
                                                 "[##CDSDETAIL]"));
    TWeak<TfImportDataProbe> screen(newScreen());
    QString err;
    EXPECT_TRUE(screen->ImportData(49920, f, update, QStringLiteral("T_EditProbe.Id"), QString(), err,
                                   TShowOption{so_ImportData}, true))
        << err.toStdString();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT Name || '|' || printf('%.2f', Amount) || '|' || IFNULL(Note, '<null>') "
                                    "FROM T_EditProbe WHERE Code = 'P-1'")),
              "Първи запис (внесен)|1250.50|<null>");
    EXPECT_EQ(linesOf(QStringLiteral("P-1")), "Ред 1=9.00,Ред 2=5.00");

    RequestForm(49920, {so_Normal});
    TWeak<TfImportDataProbe> open(FindOpenScreen<TfImportDataProbe>());
    ASSERT_TRUE(open);
    ASSERT_EQ(open->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "1");
    const QString lines = file(QStringLiteral("lines.txt"), QStringLiteral("x;y;z;Ред 1;11\nx;y;z;Ред 3;4\n"));
    f = definition(QStringLiteral("[OPTIONS]TXTFILE_SEP=SEMICOLON##IMPORT_ACTION=3[##OPTIONS]") +
                   QStringLiteral("[CDSDETAIL]4=1|1|Note##5=1|0|Quantity[##CDSDETAIL]"));
    EXPECT_FALSE(open->ImportData(49920, f, lines, QStringLiteral("T_EditProbe.Id"), QStringLiteral("1"), err,
                                  TShowOption{so_ImportData, so_DoNotShow}, true));
    Application()->ProcessMessages();
    EXPECT_EQ(err, DM->GetMessageText(QStringLiteral("inf_OperationSuccess")));
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->Closed());
    EXPECT_EQ(linesOf(QStringLiteral("P-1")), "Ред 1=9.00,Ред 2=5.00,Ред 3=4.00");
}

// The lines of a file go into the given dataset, unconverted and unsaved.
TEST_F(ImportDataTest, ImportIntoADatasetFillsItWithoutSaving)
{
    start();
    RequestForm(49920, {so_Normal});
    auto *screen = FindOpenScreen<TfImportDataProbe>();
    ASSERT_NE(screen, nullptr);
    const int before = screen->cdsLines->RecordCount();
    const QString path = file(QStringLiteral("lines.txt"), QStringLiteral("x;y;z;внос х;7\nx;y;z;внос у;8\n"));
    TImportFilter *f = definition(QStringLiteral("[OPTIONS]TXTFILE_SEP=SEMICOLON[##OPTIONS]") + kLines);
    TIncClientDataSet *ds = screen->cdsLines;
    QString err;
    EXPECT_TRUE(screen->ImportDataInToCds(f, path, ds, err, true)) << err.toStdString();
    EXPECT_EQ(err, "Операцията приключи успешно.");
    EXPECT_EQ(screen->cdsLines->RecordCount(), before + 2);
    EXPECT_GT(screen->cdsLines->ChangeCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_EditProbeLine WHERE Note LIKE 'внос%'")), "0");
    EXPECT_EQ(fImportProgress, nullptr);
}

// A file of an unknown kind: the message names it; the import's own screen goes, the user's screen stays.
TEST_F(ImportDataTest, AFileOfAnUnknownKindIsRefusedByName)
{
    start();
    const QString path = file(QStringLiteral("data.csv"), QStringLiteral("a;b\n"));
    TImportFilter *f = definition(QStringLiteral("[OPTIONS]TXTFILE_SEP=SEMICOLON[##OPTIONS]") + kLines);
    TWeak<TfImportDataProbe> own(newScreen());
    QString err;
    EXPECT_THROW(own->ImportData(49920, f, path, QString(), QString(), err, TShowOption{so_ImportData}, false),
                 Exception);
    EXPECT_TRUE(err.contains(QStringLiteral("data.csv"))) << err.toStdString();
    Application()->ProcessMessages();
    EXPECT_FALSE(own);

    RequestForm(49920, {so_Normal});
    TWeak<TfImportDataProbe> users(FindOpenScreen<TfImportDataProbe>());
    ASSERT_TRUE(users);
    TIncClientDataSet *ds = users->cdsLines;
    EXPECT_THROW(users->ImportDataInToCds(f, path, ds, err, false), Exception);
    EXPECT_THROW(
        users->ImportData(49920, f, path, QString(), QString(), err, TShowOption{so_ImportData, so_DoNotShow}, false),
        Exception);
    Application()->ProcessMessages();
    EXPECT_TRUE(users);
    EXPECT_TRUE(logged.filter(QStringLiteral("data.csv")).size() >= 1);
    EXPECT_EQ(fImportProgress, nullptr);
}

}   // namespace ImportDataTestUnit
