// An import as a user watches and works it, through real window events, against the real application server: the
// progress window counts while the records are saved; its cancel button is pressed and the question answered No
// (the import goes on), a bad record's question answered "yes to all", the final error box closed by Enter; the
// window then stays with its list until Esc closes it, and no window is left behind. Pictures of the running and
// the failed import go to <build>/screenshots.
#include "base/exchange/uImportEntry.h"
#include "base/exchange/uImportProgress.h"
#include "base/exchange/uImportUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringEncoder>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace QtImportWindowsServerTestUnit {

namespace re = realevents;

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace {
class ImportWindowsServerTest : public QtTest {
protected:
    void SetUp() override
    {
        // The contragent card places the date-time picker of the controls library, which the test loads with it.
        ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);
        QtTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("import-watched"));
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
        InitFormClassList();
        classesBefore = FormClassCount();
        // The import fills the contragent card of the nomenclatures package, loaded as the client loads it.
        const QString package =
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/libLexicor.so");
        ASSERT_TRUE(QFileInfo::exists(package)) << "build the package Lexicor first";
        LoadPackage(package);
        loaded = true;
        dm = std::make_unique<TDM>();
        // A call that waits long on a loaded machine would put the busy window over the windows these real events
        // drive; the busy window is not what this test looks at.
        TNetWaitSettings wait;
        wait.BusyDelay = 30;
        dynamic_cast<TDMSQLConnection &>(dm->dsConnection()).SetWaitSettings(wait);
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    void TearDown() override
    {
        if (fImportProgress) FreeComponentNow(fImportProgress);
        FreeScreens();
        settle();
        dm.reset();
        DropFormClassesFrom(classesBefore);   // the unloaded package's classes leave the registry
        if (loaded) UnloadDynamicPackige();
        SetLoginCommandLine(QStringList());
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
        if (server) server->Stop();
        QtTest::TearDown();
    }
    int classesBefore = 0;
    bool loaded = false;
    // The shown message box whose text holds the part, and its button of that kind.
    static QMessageBox *box(const QString &part)
    {
        auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return b && b->text().contains(part) ? b : nullptr;
    }
    static QPushButton *button(QMessageBox *b, TMsgDlgBtn kind)
    {
        return b ? b->findChild<QPushButton *>(QStringLiteral("mb%1").arg(int(kind))) : nullptr;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestAppServer> server;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(ImportWindowsServerTest, TheUserCancelsAnswersNoGoesOnAndClosesTheWindowAfterTheFailedImport)
{
    // 120 contragents; the 100th has a credit limit that is no number.
    QString text = QStringLiteral("Код;Име;Адрес;Булстат;Кредитен лимит\r\n");
    for (int i = 1; i <= 120; ++i)
        text += QStringLiteral("W-%1;Контрагент %1;ул. Тестова %1;%2;%3\r\n")
                    .arg(i)
                    .arg(200000000 + i)
                    .arg(i == 100 ? QStringLiteral("много") : QString::number(i * 10));
    const QString file = tmp->path() + QStringLiteral("/watched.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QStringEncoder cp1251("windows-1251");
    f.write(cp1251(text));
    f.close();
    Variant rows;
    dm->GetServerMethods()->RequestValue(
        0, QStringLiteral("S_DataPort"), QStringLiteral("DataPort"),
        VarArrayOf({VarArrayOf(
            {Variant(QStringLiteral("Form_Id")), Variant(QStringLiteral("=")), Variant(411), Variant(QString())})}),
        rows, true);
    ASSERT_TRUE(rows.IsArray());
    TImportFilter filter(411);
    filter.LoadImportParams(VarToStr(rows[rows.LowBound()][0]));

    bool cancelled = false, answeredNo = false, answeredAll = false, closedBox = false;
    QString barWhenCancelled;
    // 1. Some records in, the cancel button; 2. the question: No; 3. the bad record's question: yes to all; 4. the
    // final error box: Enter.
    when(
        [] {
            return fImportProgress && re::IsWindowShown(fImportProgress) && fImportProgress->prRecords->Position() >= 3;
        },
        [&] {
            save(TQtUIService::Grab(fImportProgress), QStringLiteral("import_progress_running"));
            barWhenCancelled = fImportProgress->BarText();
            cancelled = re::Click(fImportProgress->btnCancel);
            when([] { return box(QStringLiteral("прекратите")) != nullptr; },
                 [&] {
                     answeredNo = re::ClickWidget(button(box(QStringLiteral("прекратите")), mbNo));
                     when([] { return box(QStringLiteral("Ред No: 101")) != nullptr; },
                          [&] {
                              answeredAll = re::ClickWidget(button(box(QStringLiteral("Ред No: 101")), mbYesToAll));
                              const QString failedText = dm->GetMessageText(QStringLiteral("inf_OperationError"));
                              when([failedText] { return box(failedText) != nullptr; },
                                   [&, failedText] {
                                       closedBox = qtinput::PressKey(QApplication::activeModalWidget()->windowHandle(),
                                                                     Qt::Key_Return);
                                   },
                                   "the final error box");
                          },
                          "the bad record's question");
                 },
                 "the cancel question");
        },
        "the progress window counting", endModalLoops, 20000);
    QString err;
    EXPECT_FALSE(RequestImport(411, &filter, file, QStringLiteral("N_Contragent.Id"), QString(), err,
                               TShowOption{so_ImportData}, false, nullptr));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(answeredNo);
    EXPECT_TRUE(answeredAll);
    EXPECT_TRUE(closedBox);
    EXPECT_FALSE(barWhenCancelled.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Contragent WHERE Code LIKE 'W-%'")), "119");

    // The failed import's window stays with its list, its button now closing it; Esc closes it and it goes.
    ASSERT_NE(fImportProgress, nullptr);
    TWeak<TfImportProgress> window(fImportProgress);
    EXPECT_TRUE(QtTest::waitUntil([&] { return re::IsWindowShown(window); }, "the window on the screen"));
    EXPECT_TRUE(window->mImportErr->Text().contains(QStringLiteral("Ред No: 101")));
    EXPECT_EQ(window->BarText(), "120 / 120");
    EXPECT_EQ(window->btnCancel->Caption(), "&Затвори");
    settle(60);
    save(TQtUIService::Grab(window), QStringLiteral("import_progress_failed"));
    ASSERT_TRUE(re::PressKey(window, Qt::Key_Escape));
    re::ProcessPending();
    EXPECT_FALSE(window);
    EXPECT_EQ(fImportProgress, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (int i = 0; i < Screen()->FormCount(); ++i)
        EXPECT_NE(Screen()->Forms(i)->ClassName(), "TfEdContragent") << "the import's own screen closed";
}

}   // namespace QtImportWindowsServerTestUnit
