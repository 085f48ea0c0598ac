// The export of the real contragent list (the nomenclatures package's) against the real application server: a
// filter set with the field filter dialog (F7) is the filter the server's record of the export carries, and a
// fixed-width text file gives every column its width, the flag column without a size of its own too.
#include "base/formbases/BaseBrowse.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/uFieldFilter.h"
#include "base/print/uExportOptions.h"

#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsXml.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace ScreenExportTestUnit {

namespace {
class ScreenExportTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // The contragent card places the date-time picker of the controls library, which the test loads with it.
        ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);
        SetUpScreens(QStringLiteral("screen-export"));
        if (HasFatalFailure()) return;
        packageClasses = FormClassCount();
        const QString package =
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/libLexicor.so");
        ASSERT_TRUE(QFileInfo::exists(package)) << "build the package Lexicor first";
        LoadPackage(package);
        loaded = true;
        login();
        if (HasFatalFailure()) return;
        folder = MakeTestFolder(QStringLiteral("screen-export-files"));
        RequestForm(410, {so_Normal});
        list = FindOpenScreen<TfBaseBrowse>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->ClassName(), "TfBrContragentList");
    }
    void TearDown() override
    {
        FreeScreens<TCustomForm>();
        ScreenServerTest::TearDown();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded package's classes leave the registry
            UnloadDynamicPackige();
        }
    }
    template <class T> T *ownedBy(TComponent *owner)
    {
        for (int i = owner->ComponentCount() - 1; i >= 0; --i)
            if (auto *c = dynamic_cast<T *>(owner->Components(i)); c && !c->Destroying()) return c;
        return nullptr;
    }
    QString label(const char *field) { return list->cdsMaster->FieldByName(field)->DisplayLabel(); }
    // The export dialog as the user works it: the file kind, the columns in the order clicked, the file.
    void expectDialog(int kind, const QStringList &labels, const QString &file)
    {
        ui.ExpectModal(
            [kind, labels](TCustomForm *form) {
                auto *d = dynamic_cast<TfExportOptions *>(form);
                ASSERT_NE(d, nullptr);
                d->rgbType->SetItemIndex(kind);
                for (const QString &l : labels) {
                    TListItem *item = d->lvSource->FindCaption(l);
                    ASSERT_NE(item, nullptr) << l.toStdString();
                    d->lvSource->ClickItem(item->Index());
                    d->btnMoveToSource->Click();
                }
                d->btnOk->Click();
            },
            QStringLiteral("TfExportOptions"));
        ui.ExpectSaveFile(file);
    }
    // The filter text of the server's last export record.
    QString lastExportFilter()
    {
        Variant rows;
        EXPECT_GE(dm->GetServerMethods()->RequestValue(0, QStringLiteral("S_ExportLog"), QStringLiteral("FilterText"),
                                                       Variant::Null(), rows, true),
                  1);
        return VarIsArray(rows) ? VarToStr(rows[VarArrayHighBound(rows)][0]) : QString();
    }

    TfBaseBrowse *list = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
    bool loaded = false;
    int packageClasses = 0;
};
}   // namespace

TEST_F(ScreenExportTest, AFilterSetWithTheFieldFilterDialogIsTheFilterOfTheServersRecord)
{
    const int all = list->cdsMaster->RecordCount();
    list->SetActiveControl(list->dbgMaster);
    list->dbgMaster->SetSelectedIndex(list->dbgMaster->ColumnIndex("City_Name"));
    list->acFieldFilter->Execute();
    auto *dialog = ownedBy<TfFilterFields>(list);
    ASSERT_NE(dialog, nullptr);
    dialog->cbxFilter->SetText(QStringLiteral("Варна"));
    dialog->btnOk->Click();
    Application()->ProcessMessages();
    ASSERT_LT(list->cdsMaster->RecordCount(), all) << "the dialog's filter narrowed the list";
    ASSERT_GT(list->cdsMaster->RecordCount(), 0);

    expectDialog(1, {label("Code")}, folder->path() + QStringLiteral("/varna.xlsx"));
    ui.ExpectMessage(mrOk);
    list->acExport->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    const QString filter = lastExportFilter();
    EXPECT_TRUE(filter.startsWith(label("City_Name") + QLatin1Char(' '))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("Варна"))) << filter.toStdString();
}

TEST_F(ScreenExportTest, AFixedWidthTextFileGivesEveryColumnItsWidth)
{
    TStringList settings;
    for (const char *line : {"Separator=Fixed", "Caption=True", "Dos=0"}) settings.Add(QString::fromLatin1(line));
    SaveNodeToXml(dm->xmlSettings(), QStringLiteral("ExportOptions"), settings, true);
    const QStringList labels{label("Code"), label("Blocked"), label("BULSTAT")};
    const QString file = folder->path() + QStringLiteral("/fixed.txt");
    expectDialog(2, labels, file);
    ui.ExpectMessage(mrOk);
    list->acExport->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = Win1251ToString(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), list->cdsMaster->RecordCount() + 1);
    // The heading gives each column's start; every row's values stand at those starts.
    const int blocked = int(lines[0].indexOf(labels[1]));
    const int bulstat = int(lines[0].indexOf(labels[2]));
    ASSERT_GT(blocked, 0);
    ASSERT_GT(bulstat, blocked + labels[1].size() - 1);
    int row = 1;
    for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next(), ++row) {
        const QString &line = lines[row];
        const QString code = list->cdsMaster->FieldByName("Code")->AsString();
        const QString id = list->cdsMaster->FieldByName("BULSTAT")->AsString();
        EXPECT_EQ(line.left(blocked).trimmed(), code) << line.toStdString();
        EXPECT_EQ(line.mid(bulstat).trimmed(), id) << line.toStdString();
        // The flag stands inside its own column, whatever its type's size.
        EXPECT_FALSE(line.mid(blocked, bulstat - blocked).trimmed().isEmpty()) << line.toStdString();
    }
}

}   // namespace ScreenExportTestUnit
