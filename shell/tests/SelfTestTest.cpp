// The screen self-test: a failing screen is one line of the log panel and the run goes on; every registered
// screen class is reachable from the menu or allowed not to be; the client program runs the test headless.
#include "ShellFixture.h"
#include "shell/ClientStartup.h"
#include "shell/SelfTest.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SelfTestTestUnit {

namespace {
class TfFailingScreen : public TForm {
public:
    explicit TfFailingScreen(TComponent *AOwner) : TForm(AOwner)
    {
        throw Exception(QStringLiteral("Заявката на екрана е повредена"));
    }
};

// A screen whose "Функции" menu holds one command per fault the command run finds, and one that is right: a dialog
// made without its controls, a posting that ends without a word, a box that can only be answered "Не", a raw
// database error reaching the user; and a dialog with its controls that Esc closes.
class TfCommandProbe : public TForm {
public:
    explicit TfCommandProbe(TComponent *AOwner) : TForm(AOwner)
    {
        SetName(QStringLiteral("fCommandProbe"));
        SetCaption(QStringLiteral("Проба на командите"));
        SetBounds(0, 0, 400, 300);
        menu = new TPopupMenu(this);
        menu->SetName(QStringLiteral("pmFunctions"));
        add(QStringLiteral("miEmptyDialog"), QStringLiteral("Празен диалог"), [this](TObject *) {
            TForm dialog(this);
            dialog.SetCaption(QStringLiteral("Диалог без контроли"));
            dialog.SetBounds(0, 0, 300, 200);
            dialog.ShowModal();
        });
        add(QStringLiteral("miPostSilently"), QStringLiteral("Осчетоводяване"), [](TObject *) {});
        add(QStringLiteral("miLoneNo"), QStringLiteral("Проверка"),
            [](TObject *) { MessageDlg(QStringLiteral("Няма избран запис."), mtError, MsgButtons({mbNo}), 0); });
        add(QStringLiteral("miRawError"), QStringLiteral("Справка"),
            [](TObject *) { throw Exception(QStringLiteral("no such column: N_Item.Foo")); });
        add(QStringLiteral("miGoodDialog"), QStringLiteral("Добър диалог"), [this](TObject *) {
            TForm dialog(this);
            dialog.SetCaption(QStringLiteral("Количество"));
            dialog.SetBounds(0, 0, 300, 200);
            auto *edit = new TEdit(&dialog);
            edit->SetParent(&dialog);
            edit->SetBounds(8, 8, 120, 24);
            auto *cancel = new TButton(&dialog);
            cancel->SetParent(&dialog);
            cancel->SetBounds(8, 40, 90, 26);
            cancel->SetCaption(QStringLiteral("Отказ"));
            cancel->SetCancel(true);
            cancel->SetModalResult(mrCancel);
            goodDialogResult = dialog.ShowModal();
        });
        add(QStringLiteral("miRefusalLogged"), QStringLiteral("Копиране"), [](TObject *) {
            // A refusal that only reaches the client's log.
            TELException(QStringLiteral("Нямате право за добавяне на нов запис!"), QStringLiteral("probe"));
        });
        add(QStringLiteral("miAnnulAsked"), QStringLiteral("Анулиране"), [](TObject *) {
            MessageDlg(QStringLiteral("Желаете ли да анулирате документа?"), mtConfirmation, mbYesNo, 0);
        });
    }
    void add(const QString &name, const QString &caption, std::function<void(TObject *)> run)
    {
        auto *item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->OnClick = TNotifyEvent(std::move(run));
        menu->Items()->Add(item);
    }
    TPopupMenu *menu = nullptr;
    TModalResult goodDialogResult = mrNone;
};

QStringList memoLines(TfMain *main)
{
    QStringList lines;
    for (int i = 0; i < main->mClientLog->Lines()->Count(); ++i) lines << main->mClientLog->Lines()->Strings(i);
    return lines;
}
}

TEST_F(ShellTest, AFailingScreenIsOneLineOfTheLogAndTheRunGoesOn)
{
    login("SYSADMIN", "admin");
    makeMain();
    const int classes = FormClassCount();
    RegisterFormClass<TfFailingScreen>();
    AddFormData(QStringLiteral("9990"),
                TFormData(QStringLiteral("Повреден екран"), QStringLiteral("TfFailingScreen"), QString(), 0, QString(),
                          QString(), 0, QString(), QString(), QString(), false));
    TTreeView *tree = main->TreeById(4);
    TTreeNode *folder = tree->Items()->AddChildObject(nullptr, QStringLiteral("Проба"), nullptr);
    tree->Items()->AddChildObject(folder, QStringLiteral("Повреден екран"), new TNodeFormID(9990));
    // A screen already open is closed first.
    RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    Application()->ProcessMessages();
    ASSERT_EQ(main->OpenScreens().size(), 1);
    // Headless the screen has no size of its own: it gets one, as the renderer gives it, before it is closed.
    main->OpenScreens().at(0)->SetBounds(0, 0, 800, 600);
    ui.ExpectMessage(mrOk, QStringLiteral("повреден"));

    main->miTestForms->SetChecked(true);
    main->miTestFormsClick(main);
    EXPECT_TRUE(main->pLogPanel->Visible());
    main->DoTest();
    DropFormClassesFrom(classes);

    const QStringList lines = memoLines(main);
    ASSERT_FALSE(lines.isEmpty());
    // The failing screen is one line, named by its panel, caption and FormID; nothing else was logged.
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Номенклатури -> Повреден екран (9990): ")))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Заявката на екрана е повредена")));
    // The screens after the failing one were opened (list and card) and everything was closed again.
    EXPECT_TRUE(main->TestOpenedIds.contains(410));
    EXPECT_TRUE(main->TestOpenedIds.contains(411));
    EXPECT_TRUE(main->OpenScreens().isEmpty());
    EXPECT_EQ(main->btnStartTest->Caption(), "Start");
    // A finished run leaves the flag on: the next press only clears it.
    EXPECT_TRUE(main->Testing);
    main->DoTest();
    EXPECT_FALSE(main->Testing);
    main->WriteToLog(QStringLiteral("after the run"));
    EXPECT_EQ(memoLines(main), lines);
}

// The command run works every command of the screen's menu as a click does: each planted fault is one line naming
// the screen, the command and the fault; the right dialog is closed by Esc and says nothing; each command runs
// once in a run.
TEST_F(ShellTest, TheCommandRunFindsEachPlantedFaultOfAScreensCommands)
{
    login("SYSADMIN", "admin");
    makeMain();
    TSelfTestUIService selfTest;
    TUIService *previous = SetUIService(&selfTest);
    auto *probe = New<TfCommandProbe>(main);
    probe->Show();
    main->Testing = true;
    main->TestCommands(9991, probe);
    main->TestCommands(9991, probe);   // again: nothing runs twice
    SetUIService(previous);
    const QStringList lines = memoLines(main);
    const QString head = QStringLiteral("command: FormID 9991 TfCommandProbe ");
    const struct {
        const char *command;
        const char *says;
    } faults[] = {
        {"miEmptyDialog \"Празен диалог\"", "the window has no control a user can work with"},
        {"miPostSilently \"Осчетоводяване\"", "a command that writes ended without a message"},
        {"miLoneNo \"Проверка\"", "a message box whose only button is \"Не\""},
        {"miRawError \"Справка\"", "a raw error text shown to the user"},
        {"miRefusalLogged \"Копиране\"", "an error was logged and the user told nothing"},
    };
    for (const auto &f : faults) {
        const QString start = head + QString::fromUtf8(f.command) + QStringLiteral(": ");
        const auto line =
            std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(start); });
        ASSERT_NE(line, lines.cend()) << f.command << "\n" << lines.join('\n').toStdString();
        EXPECT_TRUE(line->contains(QString::fromUtf8(f.says))) << line->toStdString();
    }
    EXPECT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(probe->goodDialogResult, mrCancel) << "the dialog with its controls closed by Esc";
    EXPECT_EQ(main->TestCommandsRun, 7);
    main->Testing = false;
}

TEST_F(ShellTest, ScreensOfTheExcludedRangeAreNeverOpened)
{
    login("SYSADMIN", "admin");
    makeMain();
    main->Testing = true;
    main->TestScreen(60001, QStringLiteral("Резерв"));
    main->TestScreen(69999, QStringLiteral("Резерв"));
    EXPECT_EQ(main->TestOpened, 0);
    EXPECT_TRUE(main->OpenScreens().isEmpty());
    main->TestScreen(410, QStringLiteral("Контрагенти"));
    EXPECT_EQ(main->TestOpenedIds, QList<int>{410});
}

TEST_F(ShellTest, EveryRegisteredScreenClassHasAMenuNodeOrAReason)
{
    login("SYSADMIN", "admin");
    makeMain();
    QStringList reachable;
    for (const TMenuScreen &s : MenuScreens()) reachable << s.FormClass;
    ASSERT_FALSE(reachable.isEmpty());
    QStringList unlisted, both;
    for (const TFormClass &c : RegisteredFormClasses()) {
        const bool listed = reachable.contains(c.Name);
        if (!listed && c.OpenedWithoutMenu.size() <= 10) unlisted << c.Name;
        // A base that a catalogue row may name is a menu screen through that row and a base for the others.
        const bool base = c.OpenedWithoutMenu.contains(QLatin1String("a catalogue row may name"));
        if (listed && !c.OpenedWithoutMenu.isEmpty() && !base) both << c.Name;
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "screen classes without a menu node or a reason: "
                                    << unlisted.join(", ").toStdString();
    EXPECT_TRUE(both.isEmpty()) << "menu screens registered as opened without a menu: "
                                << both.join(", ").toStdString();
}

#ifdef CORVAN_CLIENT_EXE
// The client program started headless with the self-test switch logs in as the administrator, walks the demo
// menu and ends with its counts; a bad switch ends it with a message and no login.
TEST_F(ShellTest, TheClientProgramRunsTheSelfTestHeadless)
{
    const QString home = root + QStringLiteral("home");
    QDir().mkpath(home + QStringLiteral("/Documents/Corvan"));
    QFile::copy(iniPath(), home + QStringLiteral("/Documents/Corvan/CorvanClient.ini"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral(CORVAN_CLIENT_EXE),
                 {"--selftest", "-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    ASSERT_TRUE(client.waitForStarted(10000));
    if (!client.waitForFinished(120000)) {
        client.kill();
        client.waitForFinished(5000);
        FAIL() << "the self-test did not end within two minutes";
    }
    const QString out = QString::fromUtf8(client.readAll());
    EXPECT_EQ(client.exitCode(), 0) << out.toStdString();
    const QRegularExpressionMatch opened = QRegularExpression("screens opened: (\\d+)").match(out);
    const QRegularExpressionMatch rows =
        QRegularExpression("catalogue rows with a menu node: (\\d+) \\((\\d+)").match(out);
    ASSERT_TRUE(opened.hasMatch()) << out.toStdString();
    ASSERT_TRUE(rows.hasMatch()) << out.toStdString();
    EXPECT_GE(opened.captured(1).toInt(), 2);   // the contragent list and card at least
    EXPECT_EQ(opened.captured(1), rows.captured(2));
    EXPECT_TRUE(out.contains("total time: "));

    QProcess bad;
    bad.setProcessEnvironment(env);
    bad.setProcessChannelMode(QProcess::MergedChannels);
    bad.start(QStringLiteral(CORVAN_CLIENT_EXE), {"--selftset"});
    ASSERT_TRUE(bad.waitForFinished(30000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(bad.readAll()).contains("--selftset"));
}

// Any argument means the command-line login: "m" or "-k" alone have no user, the server refuses, the program ends
// and says why, and no login dialog waits for anyone.
TEST_F(ShellTest, TheShellsSwitchesAloneMeanTheCommandLineLogin)
{
    const QString home = root + QStringLiteral("home");
    QDir().mkpath(home + QStringLiteral("/Documents/Corvan"));
    QFile::copy(iniPath(), home + QStringLiteral("/Documents/Corvan/CorvanClient.ini"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // "-k" stops the user's other copies of the program's file: a copy of the program of its own, so that the
    // clients of tests running beside this one live on.
    const QString program = root + QStringLiteral("program/CorvanClient");
    QDir().mkpath(root + QStringLiteral("program"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVAN_CLIENT_EXE), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    for (const char *arg : {"m", "-k"}) {
        SCOPED_TRACE(arg);
        QProcess client;
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, {QString::fromLatin1(arg)});
        ASSERT_TRUE(client.waitForStarted(10000));
        if (!client.waitForFinished(60000)) {
            client.kill();
            client.waitForFinished(5000);
            FAIL() << "the client waited instead of ending";
        }
        const QString out = QString::fromUtf8(client.readAll());
        EXPECT_NE(client.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(NoCommandLineUserText())) << out.toStdString();
    }
}
#endif
}
