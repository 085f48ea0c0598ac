// The warehouse checks in the running client under a real window manager (openbox on the virtual display of the
// label "xvfb"), against the real server program, opened from the main window's store menu and worked by mouse and
// keys: the check list by a click on its node, the open sale check's card by Ctrl+Enter, its finishing refused by
// the check's own rule (a line counted short of the document's quantity, nothing written), its allocation lines
// opened from the line menu after a scan of an item (counted and logged), and replaced from a tab-separated Windows-1251 file chosen in the file dialog, a UTF-8
// file with a refused line named and nothing changed, the serial numbers of a line typed into the serial-and-shelf
// dialog from the page "Серийни номера" (one removed there and typed again) and by a quantity typed up in the line's
// cell, the line's shelf entries on the page "Локация", and the screens closed by button and Esc; then the serial-number check of a posted
// receipt from its menu node; and the move of an item between shelves from the price list. Pictures go to
// <build>/screenshots.
#include "inventory/warehousecheck/uBrDocumentForCheck.h"
#include "inventory/warehousecheck/uEdDocumentForCheck.h"
#include "inventory/warehousecheck/uEdCheckSerialNo.h"
#include "inventory/warehousecheck/uEdDocumentForCheckRelocation.h"
#include "inventory/warehousecheck/uEdPostDocumentForCheck.h"
#include "inventory/warehousecheck/uSerialShelfDialogs.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "base/formbases/BaseBrowse.h"
#include "testkit/QtMenuRun.h"
#include "base/connection/DataModule.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtWarehouseCheckWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Types the text with the keyboard of the X server, as a scanner does (no delay between the keys).
bool typeByX(const QString &text)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
    return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
}

// The open dialog of the class, or null.
template <class T> T *openDialog()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

// The edit emptied by its keys and one digit typed.
void retype(TCustomForm *form, TControl *edit, Qt::Key key, const QString &text)
{
    EXPECT_TRUE(re::Click(edit));
    EXPECT_TRUE(re::PressKey(form, Qt::Key_End));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(re::PressKey(form, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")));
    EXPECT_TRUE(re::PressKey(form, key, Qt::NoModifier, text));
}

// Waits until the dialog's serial-number edit has the keyboard (the dialog in front with its focus set).
template <class T> void waitForTyping()
{
    EXPECT_TRUE(QtHelpers::waitUntil(
        [] {
            T *d = openDialog<T>();
            return d && re::FormInFront() == d && d->edtBarcode->Focused();
        },
        "the serial number's edit focused"));
}

// The shown list of the FormID (a chooser), or null.
TfBaseBrowse *shownList(int formId)
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *b = dynamic_cast<TfBaseBrowse *>(Screen()->Forms(i)))
            if (b->pblForm_Id == formId && re::IsWindowShown(b)) return b;
    return nullptr;
}

// Once the chooser of the FormID is shown: f with it (looks again every 20 ms, for up to 20 s).
void whenList(int formId, std::function<void(TfBaseBrowse *)> f, int tries = 1000)
{
    QTimer::singleShot(20, qApp, [formId, f, tries] {
        if (TfBaseBrowse *b = shownList(formId))
            f(b);
        else if (tries > 0)
            whenList(formId, f, tries - 1);
        else
            ADD_FAILURE() << "no list " << formId;
    });
}

// Clicks the tab of the page control's page and waits for the page to be the shown one; the tabs' places are read
// once their size holds.
bool clickTab(TControl *pages, const QString &caption)
{
    auto *control = dynamic_cast<TPageControl *>(pages);
    QWidget *w = control ? TQtUIService::WidgetOf(control) : nullptr;
    auto *bar = w ? w->findChild<QTabBar *>() : nullptr;
    if (!bar) return false;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption) {
            QtHelpers::waitUntil(
                [bar] {
                    const QSize before = bar->size();
                    re::ProcessPending();
                    return bar->isVisible() && bar->size() == before;
                },
                "the tabs laid out", 15000);
            if (!re::ClickWidget(bar, bar->tabRect(i).center())) return false;
            return QtHelpers::waitUntil([control, i] { return control->ActivePageIndex() == i; }, "the page shown",
                                        15000);
        }
    return false;
}

class QtWarehouseCheckWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("warehouse-check-windows-wm"));
        if (HasFatalFailure()) return;
        writeIni();
    }

    // The serial-number check of a posted purchase receipt, from the store menu: a scan before a document is chosen is
    // refused; the receipt chosen by its kind and number is laid out as lines; a scanned tracked item opens the
    // serial-number dialog, whose serial number is stored with the line's count; a serial number typed twice in the
    // dialog is refused and, cancelled, nothing is stored; a stored serial number is removed, and the delivery confirmed.
    // (One run with the check card's: the client keeps one barcode window per process.)
    void serialCheckOfAPostedReceipt()
    {
        execute(
            QStringLiteral("UPDATE N_Item SET ItemTracking = 1 WHERE Comp_Id = '1' AND Id IN ('A-1002', 'A-2002')"));
        auto *check = openFromTree<TfEdCheckSerialNo>(2, s("Проверка на серийни номера"));
        ASSERT_NE(check, nullptr);
        check->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_EQ(check->cdsMaster->RecordCount(), 0);

        // A scan with no document: refused, nothing written.
        QString text;
        answer(QMessageBox::Ok, &text);
        EXPECT_TRUE(re::Click(check->dbgMaster));
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-1002\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([&text] { return !text.isEmpty(); }, "the refusal shown"));
        EXPECT_EQ(text, s("Не е избран документ!"));
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_DocumentItemCheck WHERE Comp_Id = '1'")), "2");

        // The kind by the keyboard (a purchase receipt), the number typed and Enter: the one receipt it matches.
        EXPECT_TRUE(re::Click(check->edtDocumentNo));
        EXPECT_TRUE(re::PressKey(check, Qt::Key_Tab, Qt::ShiftModifier));
        EXPECT_TRUE(re::PressKey(check, Qt::Key_Down));
        EXPECT_TRUE(QtHelpers::waitUntil([check] { return check->cbDocumentType->ItemIndex() == 1; }, "the kind"));
        EXPECT_TRUE(re::Click(check->edtDocumentNo));
        EXPECT_TRUE(typeByX(QStringLiteral("00000001\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([check] { return check->DocumentId() == QStringLiteral("PR-1-0001"); },
                                         "the receipt chosen"));
        EXPECT_TRUE(QtHelpers::waitUntil([check] { return check->cdsMaster->RecordCount() == 2; }, "its lines"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("serial_check_lines_wm"));

        // A tracked item scanned: the dialog asks for one serial number; typed with Enter, stored, the line counts 1.
        bool typed = false;
        whenModal(s("Серийни номера и рафтове"), [&typed](QWidget *) {
            QtHelpers::save(QApplication::activeModalWidget()->grab().toImage(), QStringLiteral("serial_dialog_wm"));
            waitForTyping<TfReadSerialNo>();
            typed = typeByX(QStringLiteral("SN-T-1\r"));
        });
        EXPECT_TRUE(re::Click(check->dbgMaster));
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-2002\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([&typed] { return typed; }, "the serial number typed"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral(
                           "SELECT printf('%g', c.Quantity) || '/' || group_concat(s.SerialNo) FROM "
                           "D_DocumentItemCheck c JOIN N_ItemSerialsNo s ON s.Master_id = c.Id WHERE c.Id = "
                           "'DIC-1-0002'")) == QStringLiteral("1/SN-T-1");
            },
            "the serial number stored and counted"));

        // "Добави" on the other line: a serial number typed twice is refused by the dialog; cancelled, nothing stored.
        ASSERT_TRUE(check->cdsMaster->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1002")), {}));
        check->ButtonsStateChange();
        EXPECT_TRUE(check->btnAdd->Enabled());
        QString twice;
        bool cancelled = false;
        whenModal(s("Серийни номера и рафтове"), [&twice, &cancelled](QWidget *) {
            answer(QMessageBox::Ok, &twice);
            waitForTyping<TfReadSerialNo>();
            typeByX(QStringLiteral("SN-A\rSN-A\r"));
            QtHelpers::waitUntil([&twice] { return !twice.isEmpty(); }, "the second refused");
            auto *read = openDialog<TfReadSerialNo>();
            EXPECT_NE(read, nullptr);
            if (read) EXPECT_EQ(read->Rows().size(), 1);
            if (read) EXPECT_EQ(read->lbxShelfs->Column(3).Caption, s("Код на рафт"));
            if (read) EXPECT_TRUE(re::PressKey(read, Qt::Key_Escape));
            cancelled = true;
        });
        EXPECT_TRUE(re::Click(check->btnAdd));
        EXPECT_TRUE(QtHelpers::waitUntil([&cancelled] { return cancelled; }, "the dialog cancelled"));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return openDialog<TfReadSerialNo>() == nullptr; }, "closed"));
        EXPECT_EQ(twice, s("Серийният номер вече е въведен!"));
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_ItemSerialsNo WHERE Master_id = 'DIC-1-0001'")), "0");

        // A store kept by shelves without a default shelf: the dialog says so and closes, nothing stored.
        execute(
            QStringLiteral("UPDATE N_BusinessGroup SET UseShelfs = 1, DefaultShelf_Id = NULL WHERE Comp_Id = '1' AND "
                           "Id = '1'"));
        ASSERT_TRUE(check->cdsMaster->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1002")), {}));
        QString noShelf;
        answer(QMessageBox::Ok, &noShelf);
        EXPECT_TRUE(re::Click(check->btnAdd));
        EXPECT_TRUE(QtHelpers::waitUntil([&noShelf] { return !noShelf.isEmpty(); }, "the missing shelf said"));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return openDialog<TfReadSerialNo>() == nullptr; }, "the dialog gone"));
        EXPECT_EQ(noShelf, s("Не е зададен подразбран рафт за текущия обект"));
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_ItemSerialsNo WHERE Master_id = 'DIC-1-0001'")), "0");
        execute(QStringLiteral("UPDATE N_BusinessGroup SET UseShelfs = 0 WHERE Comp_Id = '1' AND Id = '1'"));

        // The stored serial number removed from its line.
        ASSERT_TRUE(check->cdsMaster->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-2002")), {}));
        check->LoadCDS(1);
        EXPECT_EQ(check->cdsSerials->RecordCount(), 1);
        EXPECT_TRUE(check->btnDelete->Enabled());
        EXPECT_TRUE(re::Click(check->btnDelete));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM N_ItemSerialsNo WHERE Master_id = 'DIC-1-0002'")) ==
                    QStringLiteral("0");
            },
            "the serial number removed"));

        // The delivery confirmed from "Функции": the counted quantities are delivered.
        bool picked = false;
        QString question;
        answer(QMessageBox::Yes, &question);
        whenMenu(s("Потвърждаване"), &picked);
        EXPECT_TRUE(re::Click(check->btnFunctions));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the confirmation chosen"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(
                           QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%g', Quantity) || '/' || "
                                          "printf('%g', Delivered_Quantity), ';') FROM (SELECT * FROM "
                                          "D_DocumentItemCheck WHERE Document_Id = 'PR-1-0001' ORDER BY Item_Id)")) ==
                    QStringLiteral("A-1002:0/12;A-2002:0/1");
            },
            "the goods delivered"));
        EXPECT_EQ(question, s("Потвърждавате ли предаването на стоките?"));
        EXPECT_TRUE(closeByEsc(check));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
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
        // The kind of document is read whole: its column is as wide as the longest of its texts.
        if (auto *view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>()) {
            int kind = -1;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == s("Вид документ"))
                    kind = c;
            ASSERT_GE(kind, 0);
            int widest = 0;
            for (const char *text : {"Документ за продажба", "Кредитно известие за покупка", "Трансфер (изпращащ)",
                                     "Документ за покупка", "Кредитно известие за продажба", "Трансфер (получаващ)"})
                widest = qMax(widest, QFontMetrics(view->font()).horizontalAdvance(s(text)));
            EXPECT_GE(view->columnWidth(kind), widest);
        } else {
            ADD_FAILURE() << "the list's grid has no table view";
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("warehouse_check_list_wm"));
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
        // The header is display only: every edit, the kind's combo, the finished box and the date's calendar are
        // disabled on screen, and no label marks a field the user could fill.
        for (const char *name : {"edDocumentNo", "edDocumentDate", "edDocumentType", "edSender_Code", "edSender_Name",
                                 "edReceiver_Code", "edReceiver_Name", "edisClosed"}) {
            auto *control = dynamic_cast<TControl *>(card->FindComponent(QString::fromLatin1(name)));
            ASSERT_NE(control, nullptr) << name;
            ASSERT_NE(TQtUIService::WidgetOf(control), nullptr) << name;
            EXPECT_FALSE(TQtUIService::WidgetOf(control)->isEnabled()) << name;
        }
        if (auto *edit = dynamic_cast<TComponent *>(card->FindComponent(QStringLiteral("edDocumentDate")))) {
            auto *calendar = dynamic_cast<TControl *>(edit->FindComponent(QStringLiteral("btn_DocumentDate")));
            ASSERT_NE(calendar, nullptr);
            EXPECT_FALSE(calendar->Enabled());
        }
        for (const QLabel *label : TQtUIService::WindowOf(card)->findChildren<QLabel *>())
            EXPECT_FALSE(label->text().endsWith(QStringLiteral(" *"))) << label->text().toStdString();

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

        // The serial numbers of a tracked line from the line menu (the check made an incoming one of two units
        // here): a serial number typed twice is refused by the dialog, the second one fills it, both are stored.
        execute(QStringLiteral("UPDATE D_DocumentForCheck SET DocumentType = 3 WHERE Id = 'DFC-1-0002'; UPDATE "
                               "D_DocumentForCheckLine SET Quantity = 2 WHERE Id = 'DFC-1-0002-2'"));
        // The client's timers on the real event loop from here on, as in the program (the fixture's clock stands
        // still): the card's serial numbers and shelves follow the line once the cursor rests.
        SetTimerHost(nullptr);
        card->acRefreshExecute(card->acRefresh);
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("G-00900")), {}));
        QString twice;
        bool filled = false;
        whenModal(s("Добавяне на серийни номера"), [&twice, &filled](QWidget *) {
            answer(QMessageBox::Ok, &twice);
            waitForTyping<TfAddRevisionSerials>();
            typeByX(QStringLiteral("NEW-1\rNEW-1\r"));
            QtHelpers::waitUntil([&twice] { return !twice.isEmpty(); }, "the second refused");
            typeByX(QStringLiteral("NEW-2\r"));
            filled = true;
        });
        // On the page "Серийни номера" of the line: none yet, "Добави" asks for the two the line counts.
        TControl *pages = re::FindControl(card, QStringLiteral("pDetailHolder"));
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(clickTab(pages, s("Серийни номера")));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->dbgSerials->Showing() && card->cdsSerials->Active() && card->btnAdd->Enabled(); },
            "the line's serial numbers loaded and \"Добави\" enabled", 15000));
        EXPECT_EQ(card->cdsSerials->RecordCount(), 0);
        EXPECT_FALSE(card->btnDelete->Enabled());
        EXPECT_TRUE(re::Click(card->btnAdd));
        EXPECT_TRUE(QtHelpers::waitUntil([&filled] { return filled; }, "the serial numbers typed", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT group_concat(SerialNo, ',') FROM (SELECT SerialNo FROM "
                                             "N_ItemSerialsNo WHERE Master_id = 'DFC-1-0002-2' ORDER BY SerialNo)")) ==
                    QStringLiteral("NEW-1,NEW-2");
            },
            "both serial numbers stored"));
        EXPECT_EQ(twice, s("Серийният номер вече е въведен!"));
        // Listed on the page; the line has all it counts: "Добави" off. "Премахни" takes the current one off the
        // server and the list, and "Добави" asks for it again.
        EXPECT_TRUE(
            QtHelpers::waitUntil([card] { return card->cdsSerials->Active() && card->cdsSerials->RecordCount() == 2; },
                                 "both serial numbers listed", 15000));
        EXPECT_FALSE(card->btnAdd->Enabled());
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("warehouse_check_serials_wm"));
        EXPECT_TRUE(card->cdsSerials->Locate(QStringLiteral("SerialNo"), Variant(QStringLiteral("NEW-2")), {}));
        EXPECT_TRUE(re::Click(card->btnDelete));
        EXPECT_TRUE(
            QtHelpers::waitUntil([card] { return card->cdsSerials->RecordCount() == 1 && card->btnAdd->Enabled(); },
                                 "the serial number removed from the list", 15000));
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(SerialNo, ',') FROM N_ItemSerialsNo WHERE Master_id = "
                                        "'DFC-1-0002-2'")),
                  QStringLiteral("NEW-1"));
        bool again = false;
        whenModal(s("Добавяне на серийни номера"), [&again](QWidget *) {
            waitForTyping<TfAddRevisionSerials>();
            again = typeByX(QStringLiteral("NEW-2\r"));
        });
        EXPECT_TRUE(re::Click(card->btnAdd));
        EXPECT_TRUE(QtHelpers::waitUntil([&again] { return again; }, "the serial number typed again", 15000));
        EXPECT_TRUE(
            QtHelpers::waitUntil([card] { return card->cdsSerials->RecordCount() == 2 && !card->btnAdd->Enabled(); },
                                 "both serial numbers listed again", 15000));

        // The page "Локация": the shelf entries of the current line, reloaded once the cursor rests on it.
        execute(QStringLiteral("INSERT INTO G_ShelfEntry (Comp_Id, BusinessGroup_Id, Shelf_Id, Item_Id, Quantity, "
                               "SerialNo, DocumentType, SourceDocument_Id, SourceDocumentLine_Id, C_User_Id, "
                               "C_DateTime) VALUES ('1', '2', 'SH-1-A01', 'A-1001', 2, NULL, 0, 'DFC-1-0002', "
                               "'DFC-1-0002-1', 'MARIA', '20240621 09:10:00')"));
        EXPECT_TRUE(clickTab(pages, s("Локация")));
        EXPECT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1001")), {}));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsShelf->Active() && card->cdsShelf->RecordCount() == 1 &&
                    card->cdsShelf->FieldByName(QStringLiteral("N_Shelf_Code"))->AsString() == s("П-А01");
            },
            "the line's shelf entry listed", 15000));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("warehouse_check_shelves_wm"));
        EXPECT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("G-00900")), {}));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsShelf->Active() && card->cdsShelf->IsEmpty(); },
                                         "no shelf entry of the other line", 15000));
        EXPECT_TRUE(clickTab(pages, s("Детайли")));

        // The counted quantity typed up by one in the line's cell: the dialog asks for the one serial number added.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("G-00900")), {}));
        bool third = false;
        whenModal(s("Добавяне на серийни номера"), [&third](QWidget *) {
            waitForTyping<TfAddRevisionSerials>();
            third = typeByX(QStringLiteral("NEW-3\r"));
        });
        EXPECT_TRUE(re::Click(card->dbgDetail));
        card->dbgDetail->SetSelectedIndex(card->dbgDetail->ColumnIndex(QStringLiteral("Quantity")));
        re::ProcessPending();
        EXPECT_TRUE(typeByX(QStringLiteral("3\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([&third] { return third; }, "the third serial number typed"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(
                           QStringLiteral("SELECT printf('%g', Quantity) || '/' || (SELECT count(*) FROM "
                                          "N_ItemSerialsNo s WHERE s.Master_id = l.Id) FROM D_DocumentForCheckLine l "
                                          "WHERE l.Id = 'DFC-1-0002-2'")) == QStringLiteral("3/3");
            },
            "the line counted 3 with 3 serial numbers"));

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
        serialCheckOfAPostedReceipt();
    });
    EXPECT_TRUE(ran);
}

// Moving an item between shelves from the price list's functions: the dialog opens for the current item; the
// source shelf chosen proposes all it holds; "Приложи" without a target is refused; the target chooser does not
// offer the source shelf; the move is done on the server and the dialog stays open for the next one.
TEST_F(QtWarehouseCheckWindowsTest, AnItemIsMovedBetweenShelvesFromThePriceList)
{
    const bool ran = runClient([&] {
        // The session's store keeps the shelves of the demo's shelved store.
        execute(QStringLiteral("UPDATE N_Shelf SET BusinessGroup_Id = '1' WHERE Comp_Id = '1'; UPDATE G_ShelfEntry SET "
                               "BusinessGroup_Id = '1' WHERE Comp_Id = '1'"));
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        ASSERT_NE(tw, nullptr);
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(s("Ценова листа"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfBase *list = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&list] {
                for (TCustomForm *f : fMain->OpenScreens())
                    if (auto *b = dynamic_cast<TfBase *>(f); b && b->pblForm_Id == 10100 && re::IsWindowShown(f))
                        list = b;
                return list != nullptr;
            },
            "the price list"));
        EXPECT_TRUE(re::Click(re::FindControl(list, QStringLiteral("cbxSearch"))));
        EXPECT_TRUE(typeByX(QStringLiteral("G-00900\r")));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() == 1; }, "the item"));

        QString refusal, done, tooMuch, held;
        int offered = -1;
        bool sourceOffered = true, finished = false;
        whenModal(QStringLiteral("G-00900"), [&, this](QWidget *) {
            auto *move = openDialog<TfItemRelocation>();
            if (!move) {
                ADD_FAILURE() << "no relocation dialog";
                return;
            }
            QtHelpers::save(TQtUIService::Grab(move), QStringLiteral("item_relocation_wm"));
            // The source: the first shelf holding the item (by code), chosen with the list's button.
            whenList(11800, [](TfBaseBrowse *b) {
                b->cdsMaster->First();
                re::Click(b->btnOK);
            });
            EXPECT_TRUE(re::Click(move->btnFromShelf));
            QtHelpers::waitUntil([move] { return !move->lcFromShelfId().isEmpty(); }, "the source chosen");
            EXPECT_EQ(move->lcFromShelfId(), QStringLiteral("SH-1-A01"));
            EXPECT_EQ(move->edQuantity->Text(), QStringLiteral("2"));
            // No target yet: refused.
            answer(QMessageBox::Ok, &refusal);
            EXPECT_TRUE(re::Click(move->btnOk));
            QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal");
            // The target: every shelf but the source.
            whenList(11810, [&offered, &sourceOffered](TfBaseBrowse *b) {
                offered = b->cdsMaster->RecordCount();
                sourceOffered = b->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SH-1-A01")), {});
                b->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SH-1-A02")), {});
                re::Click(b->btnOK);
            });
            EXPECT_TRUE(re::Click(move->btnToShelf));
            QtHelpers::waitUntil([move] { return !move->lcToShelfId().isEmpty(); }, "the target chosen");
            // More than the source holds: the server refuses it with the reason, nothing moves.
            retype(move, move->edQuantity, Qt::Key_5, QStringLiteral("5"));
            answer(QMessageBox::Ok, &tooMuch);
            EXPECT_TRUE(re::Click(move->btnOk));
            QtHelpers::waitUntil([&tooMuch] { return !tooMuch.isEmpty(); }, "the refusal of the quantity");
            held =
                stored(QStringLiteral("SELECT printf('%g', Quantity) FROM R_Shelf WHERE Comp_Id = '1' AND Shelf_Id = "
                                      "'SH-1-A01' AND Item_Id = 'G-00900'"));
            retype(move, move->edQuantity, Qt::Key_2, QStringLiteral("2"));
            answer(QMessageBox::Ok, &done);
            EXPECT_TRUE(re::Click(move->btnOk));
            QtHelpers::waitUntil([&done] { return !done.isEmpty(); }, "the move done");
            EXPECT_TRUE(move->edFromShelf->Text().isEmpty());
            EXPECT_TRUE(re::PressKey(move, Qt::Key_Escape));
            finished = true;
        });
        bool picked = false;
        whenMenu(s("Релокация"), &picked);
        EXPECT_TRUE(re::Click(re::FindControl(list, QStringLiteral("btnFunctions"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&finished] { return finished; }, "the dialog worked", 60000));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return openDialog<TfItemRelocation>() == nullptr; }, "closed"));
        EXPECT_EQ(refusal, s("Изберете рафт и въведете количество!"));
        EXPECT_EQ(done, s("Преместването е извършено."));
        EXPECT_EQ(tooMuch, s("Грешка при преместване: Рафтът няма такова количество от артикула."));
        EXPECT_EQ(held, QStringLiteral("2"));
        EXPECT_EQ(offered, 2);
        EXPECT_FALSE(sourceOffered);
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Shelf_Id || ':' || printf('%g', Quantity), ';') FROM "
                                        "(SELECT * FROM R_Shelf WHERE Comp_Id = '1' AND Item_Id = 'G-00900' ORDER BY "
                                        "Shelf_Id)")),
                  QStringLiteral("SH-1-A01:0;SH-1-A02:3"));
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtWarehouseCheckWindowsTestUnit

namespace QtWarehouseCheckWindowsTestUnit {

// A finished check: its list from the store menu, its card by Ctrl+Enter with the counted lines, read only, its
// allocation lines from the line menu, each window closed by Esc or its button.
TEST_F(QtWarehouseCheckWindowsTest, AFinishedCheckIsReadWithItsAllocationLines)
{
    const bool ran = runClient([&] {
        auto *list = openFromTree<TfBaseBrowse>(2, s("Проверени документи"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPostDocumentForCheck *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdPostDocumentForCheck>()) != nullptr && re::IsWindowShown(card);
            },
            "the finished check's card"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), s("БП00000001"));
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        EXPECT_FALSE(card->CheckDataModification(true, false, false));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("finished_check_wm"));
        bool picked = false;
        whenMenu(s("Разпределение"), &picked);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnLine"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the allocation chosen"));
        TfBaseBrowse *allocation = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil([&allocation] { return (allocation = shownList(11920)) != nullptr; },
                                         "the allocation lines"));
        if (allocation) {
            EXPECT_EQ(allocation->cdsMaster->RecordCount(), 1);
            // (Another list stays open: the allocation's own window is waited for.)
            EXPECT_TRUE(QtHelpers::waitUntil([allocation] { return re::FormInFront() == allocation; }, "in front"));
            EXPECT_TRUE(re::PressKey(allocation, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return shownList(11920) == nullptr; }, "closed by Esc"));
        }
        EXPECT_TRUE(closeByButton(card));
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtWarehouseCheckWindowsTestUnit
