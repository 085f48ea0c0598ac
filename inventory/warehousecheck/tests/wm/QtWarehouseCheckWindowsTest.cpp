// The warehouse checks in the running client under a real window manager (openbox on the virtual display of the
// label "xvfb"), against the real server program, opened from the main window's store menu and worked by mouse and
// keys: the check list by a click on its node, the open sale check's card by Ctrl+Enter, its finishing refused by
// the check's own rule (a line counted short of the document's quantity, nothing written), its allocation lines
// opened from the line menu after a scan of an item (counted and logged), and replaced from a tab-separated Windows-1251 file chosen in the file dialog, a UTF-8
// file with a refused line named and nothing changed, and the screens closed by button and Esc. Pictures go to <build>/screenshots.
#include "inventory/warehousecheck/uBrDocumentForCheck.h"
#include "inventory/warehousecheck/uEdDocumentForCheck.h"
#include "inventory/warehousecheck/uEdDocumentForCheckRelocation.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "base/connection/DataModule.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

namespace QtWarehouseCheckWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class QtWarehouseCheckWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("warehouse-check-windows-wm"));
        if (HasFatalFailure()) return;
        writeIni();
    }
};
}   // namespace

TEST_F(QtWarehouseCheckWindowsTest, AShortCountIsNotFinishedAndTheAllocationIsReplacedFromAFile)
{
    // The file: a header, a quoted line, a line of five columns; Windows-1251.
    const QString path = QDir(QString::fromLocal8Bit(qgetenv("CORVAN_TEST_TMP"))).filePath(QStringLiteral("alloc.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(StringToWin1251(s("Артикул\tК-во\tВид\tДокумент\tКонтрагент\tОбект\tКоментар\r\n"
                                  "\"A-1001\"\t3\t0\t\"SD-1-0001\"\t\"Фирма \"\"Бор\"\"\"\t2\tза склада\r\n"
                                  "A-1001\t2\t0\tSD-1-0001\tМагазин\r\n")));
    }
    const bool ran = runClient([&] {
        auto *list = openFromTree<TfBrDocumentForCheck>(2, s("Документи за проверка"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // Nothing marked: nothing to combine. Every check marked: the first marked is a check of another store than
        // the session's, refused with that test's message, nothing written.
        EXPECT_FALSE(list->acCombineSelected->Enabled());
        // (The rows are marked directly: the grid's marking keys are the grid's own cases.)
        list->dbgMaster->SelectAll();
        EXPECT_EQ(list->dbgMaster->SelectedCount(), list->cdsMaster->RecordCount());
        QString text;
        bool picked = false;
        answer(QMessageBox::Ok, &text);
        whenMenu(s("Комбинирай маркираните"), &picked);
        EXPECT_TRUE(re::Click(list->btnCard));
        EXPECT_TRUE(QtHelpers::waitUntil([&text] { return !text.isEmpty(); }, "the refusal shown"));
        EXPECT_TRUE(text.contains(s("не може да бъде комбинирана от текущия обект"))) << text.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_DocumentForCheck WHERE CombinedNo IS NOT NULL OR "
                                        "Combined_Ids IS NOT NULL")),
                  "0");
        list->dbgMaster->UnselectAll();
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DFC-1-0002")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdDocumentForCheck *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdDocumentForCheck>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("warehouse_check_card_wm"));
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);

        // Finishing an outgoing check with a line counted short: refused with the check's message, nothing written.
        text.clear();
        picked = false;
        answer(QMessageBox::Ok, &text);
        whenMenu(s("Приключи документа"), &picked);
        EXPECT_TRUE(re::Click(card->btnCheck));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        EXPECT_TRUE(QtHelpers::waitUntil([&text] { return !text.isEmpty(); }, "the refusal shown"));
        EXPECT_TRUE(text.contains(s("различно от количеството"))) << text.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Id = 'DFC-1-0002'")), "0");

        // A scanner's keys (the barcode start symbol, the item's code, Enter) from the X server with no delay: the
        // item's line counts one more, saved, and the scan is in the check's log.
        EXPECT_TRUE(re::Click(card->dbgDetail));
        {
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"),
                          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                           QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-1001\r")});
            EXPECT_TRUE(xdotool.waitForFinished(30000) && xdotool.exitCode() == 0);
        }
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT printf('%g', Quantity) || '/' || (SELECT count(*) FROM "
                                             "D_DocumentForCheckLog g WHERE g.DocumentForCheckLine_Id = l.Id) FROM "
                                             "D_DocumentForCheckLine l WHERE l.Id = 'DFC-1-0002-1'")) == "3/2";
            },
            "the scan counted and logged"));

        // The allocation lines from the line menu; replaced from the file.
        picked = false;
        whenMenu(s("Разпределение"), &picked);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnLine"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the allocation chosen"));
        TfEdDocumentForCheckRelocation *alloc = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&alloc] {
                return (alloc = FindOpenScreen<TfEdDocumentForCheckRelocation>()) != nullptr &&
                    re::IsWindowShown(alloc);
            },
            "the allocation shown"));
        ASSERT_NE(alloc, nullptr);
        EXPECT_EQ(alloc->CheckId(), QStringLiteral("DFC-1-0002"));
        whenModal(s("Импортиране на данни"), [](QWidget *w) {
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->text() == QStringLiteral("Ok")) re::ClickWidget(b);
        });
        bool chosen = false;
        QtHelpers::whenShown<QFileDialog>([&chosen, path](QFileDialog *dialog) {
            dialog->setDirectory(QFileInfo(path).absolutePath());
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                dialog->reject();
                return;
            }
            edit->setText(QFileInfo(path).fileName());
            chosen = true;
            static_cast<QDialog *>(dialog)->accept();
        });
        EXPECT_TRUE(re::Click(alloc->btnImport));
        EXPECT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the file chosen"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral(
                           "SELECT group_concat(Line_No || ':' || Item_Id || '/' || printf('%g', DocumentQuantity) || "
                           "'/' || ifnull(ContragentName, '-') || '/' || ifnull(BusinessGroup_Id, '-'), ';') FROM "
                           "(SELECT * FROM D_DocumentForCheckSubDetail WHERE Master_Id = 'DFC-1-0002' ORDER BY "
                           "Line_No)")) == s("1:A-1001/3/Фирма \"Бор\"/2;2:A-1001/2/Магазин/-");
            },
            "the allocation lines replaced"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("warehouse_check_allocation_wm"));

        // A file with a refused line (a quantity that is no number, on its second line): named, nothing changes.
        const QString lines = stored(QStringLiteral("SELECT group_concat(Id || Item_Id || DocumentQuantity, ';') FROM "
                                                    "D_DocumentForCheckSubDetail WHERE Master_Id = 'DFC-1-0002'"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("\xEF\xBB\xBF") + s("Артикул\tК-во\nA-2001\t1\t0\nA-2001\tмного\t0\n").toUtf8());
        }
        whenModal(s("Импортиране на данни"), [](QWidget *w) {
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->text() == QStringLiteral("Ok")) re::ClickWidget(b);
        });
        chosen = false;
        QtHelpers::whenShown<QFileDialog>([&chosen, path](QFileDialog *dialog) {
            dialog->setDirectory(QFileInfo(path).absolutePath());
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                dialog->reject();
                return;
            }
            edit->setText(QFileInfo(path).fileName());
            chosen = true;
            static_cast<QDialog *>(dialog)->accept();
        });
        text.clear();
        answer(QMessageBox::Ok, &text);
        EXPECT_TRUE(re::Click(alloc->btnImport));
        EXPECT_TRUE(QtHelpers::waitUntil([&text] { return !text.isEmpty(); }, "the refused line named"));
        EXPECT_TRUE(text.contains(s("ред № 2"))) << text.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id || Item_Id || DocumentQuantity, ';') FROM "
                                        "D_DocumentForCheckSubDetail WHERE Master_Id = 'DFC-1-0002'")),
                  lines);
        EXPECT_EQ(alloc->cdsMaster->RecordCount(), 2);
        EXPECT_TRUE(closeByEsc(alloc));
        EXPECT_TRUE(closeByButton(card));
        list = FindOpenScreen<TfBrDocumentForCheck>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(closeByEsc(list));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtWarehouseCheckWindowsTestUnit
