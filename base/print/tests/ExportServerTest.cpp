// The export of a screen's data against the real application server: the demo contragent list exported through
// the export dialog to a workbook (read back by an independent reader) and to a text file, the server's record of
// each export with its filter described in words, the right that guards it and a folder that cannot be written.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/print/uExportOptions.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace ExportServerTestUnit {

// A screen with no behaviour of its own, so what the tests see of the export comes from TfBase and
// the dialog.
class TfExportProbe : public TfBase {
public:
    using TfBase::TfBase;
};
// The layout is tied to the class through its typeid. Being a namespace-scope object, it is
// constructed before the tests of this file run. The grid is the one control declared here, and it
// reads from dsMaster.
static const TScreenDeclaration ExportProbeDecl(typeid(TfExportProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
// The first sheet's rows as an independent reader sees them (texts; empty cells as "").
QJsonArray readSheet(const QString &path)
{
    // The path travels as an argument, not inside the script, so its quotes or Cyrillic letters
    // need no escaping. Empty cells become "" and all other values become text, which lets the
    // rows be compared with AsString values.
    const char *reader = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
print(json.dumps([[("" if c.value is None else str(c.value)) for c in row] for row in wb.worksheets[0].iter_rows()],
                 ensure_ascii=False))
)";
    QProcess p;
    // The system's interpreter, which has the packaged reader.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(reader), path});
    // The limit is a full minute, as starting the interpreter and loading the package can be slow.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not valid JSON gives an empty array here, which the caller's check of the row
    // count then reports.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

class ExportServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("base-export"));
        // A fatal check inside a called helper ends that helper alone, so SetUp has to look for
        // the failure itself and stop before using what was not set up.
        if (HasFatalFailure()) return;
        // The order matters: the class is registered, then the session logs in, then the catalogue
        // entry 410 names the class, and after that the form can be requested by its number.
        registerProbes<TfExportProbe>();
        login();
        if (HasFatalFailure()) return;
        catalogueContragents(410, QStringLiteral("TfExportProbe"));
        RequestForm(410, {so_Normal});
        screen = FindOpenScreen<TfExportProbe>();
        ASSERT_NE(screen, nullptr);
        // Several records are needed so that the last one differs from the first and a filter can
        // leave more than one.
        ASSERT_GT(screen->cdsMaster->RecordCount(), 3);
        out = root + QStringLiteral("out/");
        QDir().mkpath(out);
    }
    // The export dialog as the user works it: the file kind, the columns in the order clicked, the file.
    void expectDialog(int kind, const QStringList &labels, const QString &file)
    {
        // Nothing happens yet when this returns: the handler runs later, when the export opens its
        // dialog. That is why kind and labels are captured by value. The click on btnOk at its end
        // asks for the file, which the ExpectSaveFile queued after it answers.
        ui.ExpectModal(
            [kind, labels](TCustomForm *form) {
                auto *d = dynamic_cast<TfExportOptions *>(form);
                ASSERT_NE(d, nullptr);
                d->rgbType->SetItemIndex(kind);
                for (const QString &label : labels) {
                    TListItem *item = d->lvSource->FindCaption(label);
                    ASSERT_NE(item, nullptr) << label.toStdString();
                    d->lvSource->ClickItem(item->Index());
                    d->btnMoveToSource->Click();
                }
                d->btnOk->Click();
            },
            QStringLiteral("TfExportOptions"));
        ui.ExpectSaveFile(file);
    }
    // The master's values of the fields with these labels, record by record.
    QList<QStringList> masterRows(const QStringList &labels)
    {
        // The break takes the first field with a label, so a label that occurs twice still gives
        // one column, and the size check reports a label that was not found. The walk leaves the
        // dataset at its end, so a test that cares about the current record has to check it before
        // calling this.
        QList<QStringList> rows;
        TClientDataSet *m = screen->cdsMaster;
        QList<TField *> fields;
        for (const QString &label : labels)
            for (TField *f : m->Fields())
                if (f->DisplayLabel() == label) {
                    fields << f;
                    break;
                }
        EXPECT_EQ(fields.size(), labels.size());
        m->First();
        while (!m->Eof()) {
            QStringList row;
            for (TField *f : fields) row << f->AsString();
            rows << row;
            m->Next();
        }
        return rows;
    }
    // Labels are read from the live dataset, so the tests do not depend on the wording of the
    // captions.
    QString label(const char *fieldName) { return screen->cdsMaster->FieldByName(fieldName)->DisplayLabel(); }
    // The server's export records of the session's company, oldest first.
    QList<QStringList> exportLog()
    {
        Variant rows;
        // The result of RequestValue counts as success from 0 up, and an empty log is therefore no
        // failure.
        EXPECT_GE(dm->GetServerMethods()->RequestValue(
                      0, QStringLiteral("S_ExportLog"),
                      QStringLiteral("Comp_Id,User_Id,Form_Id,FormCaption,MasterFields,DetailFields,RecordCount,"
                                     "FilterText"),
                      Variant::Null(), rows, true),
                  0);
        QList<QStringList> out;
        // Without records the server's answer is not an array, and the log is returned as empty.
        if (!VarIsArray(rows)) return out;
        for (int r = VarArrayLowBound(rows); r <= VarArrayHighBound(rows); ++r) {
            QStringList line;
            // The eight columns keep the order of the field list requested above, so index 2 is
            // Form_Id, 4 is MasterFields, 6 is RecordCount and 7 is FilterText.
            for (int c = 0; c < 8; ++c) line << VarToStr(rows[r][c]);
            out << line;
        }
        return out;
    }
    TfExportProbe *screen = nullptr;
    QString out;
};
}   // namespace

TEST_F(ExportServerTest, TheContragentListGoesToAWorkbookAndTheServerRecordsTheExportWithItsFilter)
{
    // A filter the server describes in words from the screen's field descriptions.
    screen->SetPblFilter(VarArrayOf({VarArrayOf({Variant(QStringLiteral("c.Name")), Variant(QStringLiteral("LIKE")),
                                                 Variant(QStringLiteral("%ООД%")), Variant(QString())})}),
                         Variant::Null(), false);
    // Counted after the filter is set, because the server must record the number of exported
    // records and not the size of the whole list.
    const int count = screen->cdsMaster->RecordCount();
    ASSERT_GT(count, 1);
    const QStringList labels{label("Name"), label("Code"), label("BULSTAT")};
    const QString file = out + QStringLiteral("контрагенти.xlsx");
    // The log may already hold records from earlier exports, so the test compares against this
    // count and not against zero.
    const int before = int(exportLog().size());
    expectDialog(1, labels, file);
    ui.ExpectMessage(mrOk);
    // The export has to walk through the master. Starting on the last record shows that it returns
    // to where the user was, since a cursor left at the first record would be noticed.
    screen->cdsMaster->Last();
    const QString current = screen->cdsMaster->FieldByName("Code")->AsString();
    screen->acExport->Execute();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtInformation);
    // This comes before masterRows is called, which moves the cursor itself.
    EXPECT_EQ(screen->cdsMaster->FieldByName("Code")->AsString(), current) << "the master is back on its record";

    const QJsonArray sheet = readSheet(file);
    const QList<QStringList> expected = masterRows(labels);
    // One row more than the records, for the header line, so record r stands in sheet row r + 1.
    ASSERT_EQ(sheet.size(), expected.size() + 1);
    QStringList header;
    for (const QJsonValue &v : sheet[0].toArray()) header << v.toString();
    EXPECT_EQ(header, labels);
    for (int r = 0; r < expected.size(); ++r) {
        QStringList cells;
        for (const QJsonValue &v : sheet[r + 1].toArray()) cells << v.toString();
        EXPECT_EQ(cells, expected[r]) << "row " << r;
    }

    const QList<QStringList> log = exportLog();
    ASSERT_EQ(log.size(), before + 1);
    const QStringList &rec = log.last();
    EXPECT_EQ(rec[0], LocalData.CompanyID);
    EXPECT_EQ(rec[1], LocalData.UserId);
    EXPECT_EQ(rec[2], "410");
    // The record holds the captions in the chosen order, not the field names.
    EXPECT_EQ(rec[4], labels.join(','));
    EXPECT_EQ(rec[5], QString());
    EXPECT_EQ(rec[6], QString::number(count));
    // The condition on c.Name is described with the caption of the field, and the value "%ООД%"
    // appears without its wildcards and in quotes.
    EXPECT_TRUE(rec[7].startsWith(label("Name") + " ")) << rec[7].toStdString();
    EXPECT_TRUE(rec[7].contains("\"ООД\"")) << rec[7].toStdString();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ExportServerTest, TheUsersTextSettingsGiveATabSeparatedFileWithItsHeaderLine)
{
    TStringList settings;
    for (const char *line : {"Separator=tab", "Caption=True", "Dos=0"}) settings.Add(QString::fromLatin1(line));
    // The settings go into the session's document before the export starts, as the export reads
    // them from there.
    SaveNodeToXml(dm->xmlSettings(), QStringLiteral("ExportOptions"), settings, true);
    const QStringList labels{label("Code"), label("Name")};
    const QString file = out + QStringLiteral("list.txt");
    expectDialog(2, labels, file);
    ui.ExpectMessage(mrOk);
    screen->acExport->Execute();

    // Built by hand as the file should be: captions first because of Caption=True, tabs between
    // the values, and CR LF after every line, the last included.
    QString expected = labels.join('\t') + "\r\n";
    for (const QStringList &row : masterRows(labels)) expected += row.join('\t') + "\r\n";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Dos=0 selects the Windows-1251 encoding, so the comparison is made on converted bytes.
    EXPECT_EQ(f.readAll(), StringToWin1251(expected));
}

TEST_F(ExportServerTest, AFolderThatCannotBeWrittenGivesTheMessageAndLeavesNoFile)
{
    // A folder that exists but takes no files, whoever runs the test.
    const QString file = QStringLiteral("/proc/контрагенти.xlsx");
    // The folder exists, so the dialog accepts the path and the failure comes from the writing
    // itself.
    ASSERT_TRUE(QFileInfo(QStringLiteral("/proc")).isDir());
    expectDialog(1, {label("Code")}, file);
    ui.ExpectMessage(mrOk);
    screen->acExport->Execute();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtError);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The pattern has a second star so that a leftover whose name continues after .xlsx would be
    // found too.
    EXPECT_EQ(QDir(QStringLiteral("/proc")).entryList({QStringLiteral("*.xlsx*")}, QDir::Files), QStringList());
}

TEST_F(ExportServerTest, WithoutTheExportRightTheCommandRaisesNamingTheScreenAndOpensNoDialog)
{
    // The right is taken away on the open screen alone; nothing changes on the server.
    screen->pblFormRights.ExportRight = false;
    try {
        // The handler is called directly, and the exception is expected to arrive in this try
        // block.
        screen->acExportExecute(nullptr);
        // Reached when no exception was raised. FAIL ends the test, so the check on modal dialogs
        // below is made only after a refusal.
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("410")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("администратор")) << e.Message().toStdString();
    }
    // The right is checked before the dialog is opened, so the user is not asked for fields in
    // vain.
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
}

TEST_F(ExportServerTest, TheExportRecordAndTheCaptionsAreTheSessionsOwnCompanysOnly)
{
    TrdmCorvanClient *s = dm->GetServerMethods();
    // The values stand in the order of the log's columns. Each of the two sets differs from a
    // legitimate one in a single identity value: this one in the company, the next in the user. A
    // refusal can thus be traced to that value.
    const Variant other = VarArrayOf({Variant("2"), Variant(LocalData.UserId), Variant(410), Variant("x"), Variant("a"),
                                      Variant(""), Variant(1), Variant("")});
    const Variant otherUser = VarArrayOf({Variant(LocalData.CompanyID), Variant("SYSADMIN"), Variant(410), Variant("x"),
                                          Variant("a"), Variant(""), Variant(1), Variant("")});
    const int before = int(exportLog().size());
    // Anything other than 0 means that the procedure refused the call.
    EXPECT_NE(s->ExecuteStoredProcedure(QStringLiteral("usp_ExportLogInfo"), other), 0);
    EXPECT_NE(s->ExecuteStoredProcedure(QStringLiteral("usp_ExportLogInfo"), otherUser), 0);
    EXPECT_EQ(exportLog().size(), before);
    // Free SQL does not write the server's record either.
    EXPECT_NE(s->ExecuteSQLScript(QStringLiteral("INSERT INTO S_ExportLog (Comp_Id, User_Id, Form_Id, RecordCount, "
                                                 "ExportDate) VALUES ('1', 'DEMO', 410, 0, '20240101')")),
              0);
    EXPECT_EQ(exportLog().size(), before);
    Variant rows;
    // Asking for the captions of company 2 gives fewer than one row, though the form and the field
    // are the same as in the accepted request below.
    EXPECT_LT(s->RequestValue(0, QStringLiteral("fn_GetFilterCation('2',410,'Name','BUL')"),
                              QStringLiteral("FieldName,FilterCaption,FieldType"), Variant::Null(), rows, true),
              1);
    // Three names are asked for and two rows come back: NoSuchField is left out without failing
    // the request. The prefixed name is answered as it was asked, "c.Code", with the caption of
    // Code.
    ASSERT_GE(s->RequestValue(0, QStringLiteral("fn_GetFilterCation('1',410,'Name,NoSuchField,c.Code','BUL')"),
                              QStringLiteral("FieldName,FilterCaption,FieldType"), Variant::Null(), rows, true),
              1);
    ASSERT_TRUE(VarIsArray(rows));
    // Both bounds are used for the count, so it holds whatever index the array starts from.
    ASSERT_EQ(VarArrayHighBound(rows) - VarArrayLowBound(rows) + 1, 2);
    EXPECT_EQ(VarToStr(rows[0][0]), "Name");
    EXPECT_EQ(VarToStr(rows[0][1]), label("Name"));
    EXPECT_EQ(VarToStr(rows[1][0]), "c.Code");
    EXPECT_EQ(VarToStr(rows[1][1]), label("Code"));
}

}   // namespace ExportServerTestUnit
