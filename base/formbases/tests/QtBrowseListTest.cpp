// The list bases as a user works them, drawn offscreen and driven through real window events against the real
// application server: the contragent list (a card list) opens the card of a row by a double click and by Enter,
// marks rows with Ctrl and Shift clicks and hands three marked rows over by Enter in the order of the marks, and
// closes by Esc and by its close button; the sale document list opens its lines panel by a click on its caption.
// No window is left behind. Pictures go to <build>/screenshots.
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtBrowseListTestUnit {

namespace re = realevents;

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace {
// An opener that is no screen: it keeps the record lines handed to it.
class TRecordsOwner : public TComponent, public IProcessRecordIntf {
public:
    using TComponent::TComponent;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &) override
    {
        received = inSelectedRecords;
        return true;
    }
    TSelectionList received;
};

class QtBrowseListTest : public QtTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);   // the contragent card places the date picker
        QtTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("browse-lists"));
        ASSERT_TRUE(tmp->isValid());
        const QString root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        LocalData = TLocalData();
        server = std::make_unique<TTestAppServer>();
        ASSERT_TRUE(server->IsValid());
        server->Start();
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server->Port()).toUtf8());
        f.close();
        packageClasses = FormClassCount();
        const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (const char *name : {"libLexicor.so", "libVendara.so"}) {
            const QString package = folder + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QFileInfo::exists(package)) << "build the package " << name << " first";
            LoadPackage(package);
        }
        loaded = true;
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
        forms = Screen()->FormCount();
    }
    void TearDown() override
    {
        FreeScreens();
        settle();
        dm.reset();
        SetLoginCommandLine(QStringList());
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
        if (server) server->Stop();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded packages' classes leave the registry
            UnloadDynamicPackige();
        }
        QtTest::TearDown();
    }
    template <class T> static T *shown(const char *what)
    {
        T *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr) << what;
        // Shown and in front: the keys a user types next go to it.
        if (f) EXPECT_TRUE(waitUntil([f] { return re::IsWindowShown(f) && re::FormInFront() == f; }, what));
        return f;
    }
    // The view row of the record with the code.
    static int rowOf(TfBaseBrowse *list, const char *code)
    {
        const int column = list->dbgMaster->ColumnIndex(QStringLiteral("Code"));
        for (int r = 0; r < list->dbgMaster->RowCount(); ++r)
            if (list->dbgMaster->CellText(r, column) == QString::fromUtf8(code)) return r;
        return -1;
    }
    static bool clickAt(TfBaseBrowse *list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const bool done = qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row), Qt::LeftButton, modifiers);
        re::ProcessPending();
        return done;
    }
    static bool clickRow(TfBaseBrowse *list, const char *code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const int row = rowOf(list, code);
        EXPECT_GE(row, 0) << code;
        return row >= 0 && clickAt(list, row, modifiers);
    }
    // Closes the card in front by Esc and checks that only the list is left.
    void closeCardByEsc(TfBaseEdit *card)
    {
        ASSERT_NE(card, nullptr);
        re::PressKey(card, Qt::Key_Escape);
        re::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfBaseEdit>(), nullptr) << "the card is still open";
    }

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestAppServer> server;
    std::unique_ptr<TDM> dm;
    bool loaded = false;
    int packageClasses = 0;
    int forms = 0;
};
}

TEST_F(QtBrowseListTest, TheCardOpensByDoubleClickAndByEnterAndTheListClosesByEscAndByItsCloseButton)
{
    RequestForm(410, {so_Normal});
    auto *list = shown<TfBaseBrowseCard>("the contragent list");
    ASSERT_NE(list, nullptr);
    list->SetBounds(20, 20, 760, 420);
    settle();
    save(TQtUIService::Grab(list), QStringLiteral("browse_contragent_list"));

    // A double click on a row opens its card.
    const int row = rowOf(list, "K-0005");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(list->dbgMaster, row)));
    re::ProcessPending();
    auto *card = shown<TfBaseEdit>("the card by a double click");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName("Code")->AsString(), "K-0005");
    closeCardByEsc(card);

    // Enter on a row opens its card too.
    ASSERT_TRUE(clickRow(list, "K-0003"));
    EXPECT_EQ(list->cdsMaster->FieldByName("Code")->AsString(), "K-0003");
    re::PressKey(list, Qt::Key_Return);
    re::ProcessPending();
    card = shown<TfBaseEdit>("the card by Enter");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName("Code")->AsString(), "K-0003");
    ASSERT_TRUE(re::PressCloseButton(card));
    re::ProcessPending();
    EXPECT_EQ(FindOpenScreen<TfBaseEdit>(), nullptr);

    // Esc closes the list; opened again, its close button does.
    re::PressKey(list, Qt::Key_Escape);
    re::ProcessPending();
    EXPECT_EQ(FindOpenScreen<TfBaseBrowseCard>(), nullptr);
    RequestForm(410, {so_Normal});
    list = shown<TfBaseBrowseCard>("the list again");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(re::PressCloseButton(list));
    re::ProcessPending();
    EXPECT_EQ(FindOpenScreen<TfBaseBrowseCard>(), nullptr);
    EXPECT_EQ(Screen()->FormCount(), forms) << "a window was left behind";
}

TEST_F(QtBrowseListTest, CtrlAndShiftClicksMarkRowsAndEnterHandsThemOverInTheOrderOfTheMarks)
{
    TRecordsOwner owner(nullptr);
    TSelectionList selection;
    selection.append(TRecordLine{TFieldSet{0, QStringLiteral("Code")}});
    RequestForm(410, {so_SelectMulty}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, &owner);
    auto *list = shown<TfBaseBrowseCard>("the contragent list as a chooser");
    ASSERT_NE(list, nullptr);
    list->SetBounds(20, 20, 760, 420);
    settle();
    // Shift marks the rows from the row clicked last to the row clicked; a plain arrow key unmarks them.
    ASSERT_GE(list->dbgMaster->RowCount(), 4);
    ASSERT_TRUE(clickAt(list, 0));
    ASSERT_TRUE(clickAt(list, 2, Qt::ShiftModifier));
    EXPECT_EQ(list->dbgMaster->SelectedCount(), 3);
    re::PressKey(list, Qt::Key_Down);
    re::ProcessPending();
    EXPECT_EQ(list->dbgMaster->SelectedCount(), 0);
    // Ctrl marks one row after the other.
    for (const char *code : {"K-0005", "K-0001", "K-0003"}) ASSERT_TRUE(clickRow(list, code, Qt::ControlModifier));
    ASSERT_EQ(list->dbgMaster->SelectedCount(), 3);
    save(TQtUIService::Grab(list), QStringLiteral("browse_contragent_list_marked"));
    re::PressKey(list, Qt::Key_Return);
    re::ProcessPending();
    ASSERT_EQ(owner.received.size(), 3);
    QStringList codes;
    for (const TRecordLine &line : owner.received) codes << VarToStr(line.value(0).FieldValue);
    EXPECT_EQ(codes, QStringList({"K-0005", "K-0001", "K-0003"}));
    EXPECT_EQ(FindOpenScreen<TfBaseBrowseCard>(), nullptr) << "the choice closes the list";
    EXPECT_EQ(Screen()->FormCount(), forms) << "a window was left behind";
}

TEST_F(QtBrowseListTest, TheLinesPanelOfTheDocumentListOpensByACaptionClick)
{
    RequestForm(10110, {so_Normal});
    auto *list = shown<TfBaseBrowseCardDocument>("the sale document list");
    ASSERT_NE(list, nullptr);
    list->SetBounds(20, 20, 800, 480);
    settle();
    EXPECT_TRUE(list->pDetails->Collapsed());
    EXPECT_FALSE(list->cdsDetails->Active());
    list->pDetails->CaptionClick();   // the caption bar's click, as the panel's widget reports it
    re::ProcessPending();
    EXPECT_FALSE(list->pDetails->Collapsed());
    ASSERT_TRUE(list->cdsDetails->Active());
    EXPECT_EQ(list->cdsDetails->RecordCount(), 2);
    settle();
    save(TQtUIService::Grab(list), QStringLiteral("browse_sale_document_list"));
    // Esc closes the list.
    re::PressKey(list, Qt::Key_Escape);
    re::ProcessPending();
    EXPECT_EQ(FindOpenScreen<TfBaseBrowseCardDocument>(), nullptr);
    EXPECT_EQ(Screen()->FormCount(), forms) << "a window was left behind";
}
}
