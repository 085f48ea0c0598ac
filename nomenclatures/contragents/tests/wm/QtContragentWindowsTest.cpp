// The contragents' windows under a real window manager (openbox on the virtual display of the label "xvfb"), beside
// a main window with an MDI area, against the real server, worked by mouse and keys through the window-system layer:
// a payment made from an open entry of the entries (380) through "Функции", a delivery address made from the menu
// (2730) for a contragent chosen on its "Код", the address consent of a natural person withdrawn on the card (411),
// a file attached on the card, the card's choosers with their lists. Each window is closed by Esc and by its close button and nothing of it stays.
// Pictures go to <build>/screenshots.
#include "nomenclatures/attachments/uBrAttachedFiles.h"
#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"
#include "nomenclatures/contragents/uEdDeliveryAddress.h"
#include "nomenclatures/contragents/uGDPRSettings.h"

#include "appserver/db/Database.h"
#include "base/forms/Packages.h"
#include "base/forms/SelectorControls.h"
#include "base/office/uPaymentJournal.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace QtContragentWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::findDialog;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

bool editing(TDataSetState state)
{
    return state == dsEdit || state == dsInsert;
}

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtContragentWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("contragent-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // A message box nobody answers within two seconds is a fault of the case: it is noted and closed, so the
        // run goes on and says what was asked.
        stray = std::make_unique<QTimer>();
        QObject::connect(stray.get(), &QTimer::timeout, [this] {
            QMessageBox *box = Kit::findDialog<QMessageBox>();
            if (!box) {
                strayAge = 0;
                return;
            }
            if (++strayAge < 10) return;
            strays << box->text();
            box->reject();
            strayAge = 0;
        });
        stray->start(200);
    }
    void TearDown() override
    {
        stray.reset();
        EXPECT_TRUE(strays.isEmpty()) << "unanswered: " << strays.join(u'|').toStdString();
        FreeScreens();
        Application()->SetMainForm(nullptr);
        if (main) main->Free();
        main = nullptr;
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // The main window with its MDI area, as the program shows it after the log-in.
    void showMain()
    {
        main = new TForm(nullptr);
        main->SetCaption(QStringLiteral("Corvan"));
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(10, 10, 1240, 760);
        Application()->SetMainForm(main);
        main->Show();
        ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));
    }
    static void shot(TCustomForm *form, const char *name)
    {
        re::ProcessPending();
        Kit::settle(60);
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        Kit::save(img, QString::fromLatin1(name));
    }
    // Opens the FormID as the menu does and waits for its window.
    template <class T> T *shown(int formId, const Variant &filter = Variant::Null(), TShowOption options = {so_Normal})
    {
        RequestForm(formId, options, filter);
        auto *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr) << formId;
        if (!f) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the window shown"));
        re::ProcessPending();
        return f;
    }
    // Clicks the grid's row whose field `field` holds `value` (the first rows of the grid).
    static bool clickRow(TwwDBGrid *grid, TDataSet *d, const char *field, const QString &value)
    {
        const QString name = QString::fromLatin1(field);
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(name)->AsString() == value) break;
        if (d->Eof()) return false;
        d->First();
        re::ProcessPending();
        const bool clicked = qtinput::Click(qtinput::SpotOfRow(grid, row));
        re::ProcessPending();
        return clicked &&
            Kit::waitUntil([d, name, value] { return d->FieldByName(name)->AsString() == value; },
                           "the clicked row current");
    }
    // Chooses the item `caption` of the pop-up menu the click on `button` shows.
    static bool chooseFromMenu(TControl *button, const QString &caption)
    {
        bool chosen = false;
        Kit::whenShown<QMenu>([&chosen, caption](QMenu *menu) {
            Kit::settle();
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == caption && a->isEnabled()) {
                    chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        if (!re::Click(button)) return false;
        re::ProcessPending();
        return Kit::waitUntil([&chosen] { return chosen; }, "the menu's item chosen");
    }
    // Answers No to a question that comes within three seconds, if one comes.
    static void answerNoIfAsked(int tries = 150)
    {
        QTimer::singleShot(20, qApp, [tries] {
            if (auto *box = Kit::findDialog<QMessageBox>()) {
                QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
                if (!b) b = box->button(QMessageBox::No);
                if (b)
                    re::ClickWidget(b);
                else
                    box->reject();
            } else if (tries > 0) {
                answerNoIfAsked(tries - 1);
            }
        });
    }
    // Clicks the pager's tab captioned `caption`.
    static bool clickTab(TPageControl *pager, const QString &caption)
    {
        QWidget *w = TQtUIService::WidgetOf(pager);
        QTabBar *bar = w ? w->findChild<QTabBar *>() : nullptr;
        if (!bar) return false;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(u'&') == caption && bar->isTabVisible(i)) {
                const bool clicked = re::ClickWidget(bar, bar->tabRect(i).center());
                re::ProcessPending();
                return clicked;
            }
        return false;
    }
    // Answers the next message box by a click on its button `which`, keeping its text.
    static void answer(QMessageBox::StandardButton which, QString *said = nullptr)
    {
        Kit::whenShown<QMessageBox>([which, said](QMessageBox *box) {
            if (said) *said = box->text();
            if (QAbstractButton *b = box->button(which))
                re::ClickWidget(b);
            else if (!box->buttons().isEmpty())
                re::ClickWidget(box->buttons().first());
            else
                box->reject();
        });
    }
    // The screen of the main window's MDI area that answers for the FormID.
    TCustomForm *mdiScreen(int formId) const
    {
        for (int i = 0; main && i < main->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(main->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return main->MDIChildren(i);
        return nullptr;
    }
    // The text the grid shows in the current row's cell of the column headed title.
    static QString shownCell(TwwDBGrid *grid, const QString &title)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        if (!view) return QStringLiteral("<no view>");
        re::ProcessPending();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == title)
                return view->model()->index(view->currentIndex().row(), c).data().toString();
        return QStringLiteral("<no column %1>").arg(title);
    }
    QString stored(const QString &sql) const
    {
        Database db;
        db.Open(server->DbPath());
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    }

    TForm *main = nullptr;
    std::unique_ptr<QTimer> stray;
    int strayAge = 0;
    QStringList strays;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

// "Генериране на плащане" on an open sale invoice opens the cash receipts (830) with a line that pays it, and on an
// open purchase invoice the payments of invoices (1040); the entries close and the journal is in front. The journal
// closes by Esc (its unsaved line dropped) and by its close button.
TEST_F(QtContragentWindowsTest, APaymentFromAnOpenInvoiceOpensTheJournalWithTheEntryCopiedAndTheEntriesClose)
{
    login("SYSADMIN", "admin");
    showMain();
    const struct {
        const char *contragent, *document;
        int journal;
        const char *contragentSide;
        bool byEsc;
    } cases[] = {{"3", "SI-2024-0009", 830, "Bal_Account_Id", true}, {"6", "PI-2024-0003", 1040, "Account_Id", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        const double left = stored(QStringLiteral("SELECT Remaining FROM dv_ContragentEntry WHERE Document_Id = '%1'")
                                       .arg(QString::fromLatin1(c.document)))
                                .toDouble();
        ASSERT_NE(left, 0.0);
        auto *entries = shown<TfBrContragentRecord>(380);
        ASSERT_NE(entries, nullptr);
        entries->SetBounds(0, 0, 1200, 700);
        ASSERT_TRUE(clickRow(entries->dbgMaster, entries->cdsMaster, "Document_Id", QString::fromLatin1(c.document)));
        shot(entries, "contragent_entries_payment");
        ASSERT_TRUE(
            chooseFromMenu(re::FindControl(entries, QStringLiteral("btnFunctions")), s("Генериране на плащане")));
        ASSERT_TRUE(
            Kit::waitUntil([] { return FindOpenScreen<TfBrContragentRecord>() == nullptr; }, "the entries closed"))
            << logged.join(u'\n').toStdString();
        ASSERT_TRUE(Kit::waitUntil([&] { return mdiScreen(c.journal) != nullptr; }, "the journal opened"));
        auto *journal = dynamic_cast<TfPaymentJournal *>(mdiScreen(c.journal));
        ASSERT_NE(journal, nullptr);
        ASSERT_TRUE(Kit::waitUntil([&] { return re::FrontMdiChild(main) == journal; }, "the journal in front"));
        TDataSet *line = journal->cdsMaster;
        ASSERT_TRUE(line->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QString::fromLatin1(c.document))));
        EXPECT_EQ(line->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QString::fromLatin1(c.contragent));
        // The contragent's side shows its code and its name, as a line taken from the open documents does; the line
        // shows the kind of the document it pays (payment screens' codes: 2 an invoice) and its number (a sale's own
        // number, a purchase's supplier number).
        const QString code = stored(
            QStringLiteral("SELECT Code FROM N_Contragent WHERE Id = '%1'").arg(QString::fromLatin1(c.contragent)));
        ASSERT_FALSE(code.isEmpty());
        EXPECT_EQ(line->FieldByName(QString::fromLatin1(c.contragentSide))->AsString(), code);
        EXPECT_EQ(line->FieldByName(QStringLiteral("AppliesToDoc_Type"))->AsInteger(), 2);
        const QString number =
            stored(QStringLiteral("SELECT %1 FROM dv_ContragentEntry WHERE Document_Id = '%2'")
                       .arg(c.journal == 830 ? QStringLiteral("DocumentNo") : QStringLiteral("ExternalDocNo"),
                            QString::fromLatin1(c.document)));
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(line->FieldByName(QStringLiteral("ExternalDocumentNo"))->AsString(), number);
        // What the grid shows on the line.
        const struct {
            const char *title;
            QString text;
        } cells[] = {{c.journal == 830 ? "Кореспондираща сметка" : "Сметка", code},
                     {"Документ", number},
                     {"Вид документ", QStringLiteral("2")}};
        for (const auto &cell : cells) EXPECT_EQ(shownCell(journal->dbgMaster, s(cell.title)), cell.text) << cell.title;
        EXPECT_DOUBLE_EQ(line->FieldByName(QStringLiteral("Remaining"))->AsFloat(), left);
        // What is left of the invoice, as a receipt (830) or as a payment of a payable below 0 (1040).
        EXPECT_DOUBLE_EQ(line->FieldByName(QStringLiteral("Amount"))->AsFloat(), std::abs(left));
        EXPECT_EQ(line->FieldByName(QStringLiteral("Gen_PostingType"))->AsInteger(), c.journal == 830 ? 2 : 1);
        shot(journal, c.journal == 830 ? "payment_from_entry_830" : "payment_from_entry_1040");
        // The journal goes without the line: Esc drops it first (in the first case), and the close button closes
        // the journal, a question about the line answered No.
        if (c.byEsc) {
            ASSERT_TRUE(re::PressKey(journal, Qt::Key_Escape));
            ASSERT_TRUE(Kit::waitUntil([&] { return !editing(line->State()); }, "the new line dropped"));
        }
        answerNoIfAsked();
        ASSERT_TRUE(re::PressCloseButton(journal));
        ASSERT_TRUE(Kit::waitUntil([&] { return mdiScreen(c.journal) == nullptr; }, "the journal closed"));
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJournalLine WHERE AppliesToDoc_Id = '%1'")
                             .arg(QString::fromLatin1(c.document))),
                  QStringLiteral("0"));
        FreeScreens();
        Kit::settle();
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// A delivery address made from the menu: saved without its contragent it is refused and the series keeps its
// number; its "Код" (a chooser of the contragent list, with its "..." button) typed as K-0003, it saves with one
// number drawn, and the window closes by Esc and by its close button.
TEST_F(QtContragentWindowsTest, ADeliveryAddressFromTheMenuNamesItsContragentByTheChooserAndDrawsOneNumber)
{
    login();
    showMain();
    const QString counter = QStringLiteral("SELECT coalesce((SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'DA1' "
                                           "AND BusinessGroup_Id = '1'), 0)");
    const QString addresses = QStringLiteral("SELECT count(*) FROM N_DeliveryAddress WHERE Comp_Id = '1'");
    const int numberBefore = stored(counter).toInt();
    const QString before = stored(addresses);
    auto *address = shown<TfEdDeliveryAddress>(2730);
    ASSERT_NE(address, nullptr);
    // The main window's "Нов" (Ins).
    Supports<IBaseIntf>(address)->InsertRecord(0);
    re::ProcessPending();
    ASSERT_EQ(address->cdsMaster->State(), dsInsert);
    auto *description = static_cast<TControl *>(address->FieldLine(QStringLiteral("Description"))->Editor);
    ASSERT_TRUE(re::Click(description));
    Kit::typeText(TQtUIService::WidgetOf(description), s("Склад Русе"));
    // Saved without a contragent: refused, nothing drawn.
    QString said;
    answer(QMessageBox::Ok, &said);
    ASSERT_TRUE(re::Click(address->btnOk));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the refusal"));
    re::ProcessPending();
    EXPECT_EQ(stored(counter).toInt(), numberBefore);
    EXPECT_EQ(stored(addresses), before);
    ASSERT_EQ(FindOpenScreen<TfEdDeliveryAddress>(), address);

    // "Код" typed: its chooser finds the one contragent of that code and fills the contragent.
    auto *code = static_cast<TWinControl *>(address->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor);
    bool hasButton = false;
    for (int i = 0; i < code->ComponentCount(); ++i)
        hasButton = hasButton || dynamic_cast<TSelectorButton *>(code->Components(i)) != nullptr;
    EXPECT_TRUE(hasButton) << "no \"...\" on the contragent's code";
    ASSERT_TRUE(re::Click(code));
    Kit::typeText(TQtUIService::WidgetOf(code), QStringLiteral("K-0003"));
    ASSERT_TRUE(re::PressKey(address, Qt::Key_Tab));
    ASSERT_TRUE(Kit::waitUntil(
        [address] { return address->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString() == "3"; },
        "the contragent chosen"));
    EXPECT_EQ(address->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("3"));
    EXPECT_EQ(address->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Code"))->AsString(),
              QStringLiteral("K-0003"));
    EXPECT_EQ(address->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString(), s("Агро Дунав ЕООД"));
    shot(address, "delivery_address_new");
    ASSERT_TRUE(re::Click(address->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdDeliveryAddress>() == nullptr; }, "saved and closed"));
    EXPECT_EQ(stored(counter).toInt(), numberBefore + 1);
    EXPECT_EQ(stored(addresses).toInt(), before.toInt() + 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT Contragent_Id || ' ' || Description FROM N_DeliveryAddress WHERE "
                                    "Comp_Id = '1' ORDER BY rowid DESC LIMIT 1")),
              s("3 Склад Русе"));

    address = shown<TfEdDeliveryAddress>(2730);
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(re::PressKey(address, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdDeliveryAddress>() == nullptr; }, "closed by Esc"));
    address = shown<TfEdDeliveryAddress>(2730);
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(re::PressCloseButton(address));
    ASSERT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfEdDeliveryAddress>() == nullptr; }, "closed by its button"));
}

// The personal-data settings of a user without their edit right (DEMO) show the forget buttons off (closed by Esc);
// the system administrator's are on (closed by the close button).
class QtContragentWindowsTestForget : public QtContragentWindowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QtContragentWindowsTestForget, TheForgetButtonsOfTheSettingsAreOffWithoutTheEditRight)
{
    const bool admin = GetParam();
    if (admin)
        login("SYSADMIN", "admin");
    else
        login("DEMO", "demo");
    showMain();
    auto *settings = shown<TfGDPRSettings>(414);
    ASSERT_NE(settings, nullptr);
    for (const char *name : {"btnForgetName", "btnForgetEGN", "btnForgetAddress", "btnForgetPhone", "btnForgetEMail",
                             "btnForgetBankAccount", "btnForgetIP", "btnForgetAllData"}) {
        TControl *button = re::FindControl(settings, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->Enabled(), admin) << name;
    }
    if (admin)
        ASSERT_TRUE(re::PressCloseButton(settings));
    else
        ASSERT_TRUE(re::PressKey(settings, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfGDPRSettings>() == nullptr; }, "closed"));
}

INSTANTIATE_TEST_SUITE_P(Users, QtContragentWindowsTestForget, ::testing::Values(false, true));

// A natural person's address consent withdrawn on the card (K-0004): the address, the town and the country go, on
// the card and in the database, and stay gone when the card is opened again. At the card's own size the purposes
// panel leaves the consent's editors free.
TEST_F(QtContragentWindowsTest, WithdrawingTheAddressConsentClearsTheTownAndTheCountryAsShownAndStored)
{
    login("SYSADMIN", "admin");
    showMain();
    const Variant person = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("4"));
    auto *card = shown<TfEdContragent>(411, person, {so_Card});
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("City_Name"))->AsString(), s("София"));
    ASSERT_TRUE(clickTab(card->pcMaster, s("Защита на лични данни")));
    ASSERT_TRUE(Kit::waitUntil([card] { return card->pcMaster->ActivePage() == card->tsGDPR; }, "the consents' tab"));
    re::ProcessPending();
    Kit::settle(60);
    shot(card, "contragent_consents_default_size");
    // The purposes panel covers none of the consent's editors.
    QWidget *panel = TQtUIService::WidgetOf(re::FindControl(card, QStringLiteral("pnlGDPRBottom")));
    ASSERT_NE(panel, nullptr);
    const QRect panelRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    for (const char *field : {"GDPRConfirmType", "GDPRFromDate", "GDPRUser_Id", "GDPRForgotten", "GDPRForgottenOnDate",
                              "GDPRForgotByUser_Id"}) {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        ASSERT_NE(line, nullptr) << field;
        QWidget *editor = TQtUIService::WidgetOf(static_cast<TControl *>(line->Editor));
        ASSERT_NE(editor, nullptr) << field;
        const QRect editorRect(editor->mapToGlobal(QPoint(0, 0)), editor->size());
        EXPECT_FALSE(panelRect.intersects(editorRect)) << field;
        EXPECT_TRUE(editor->isVisible()) << field;
    }
    auto *consent = static_cast<TControl *>(card->FieldLine(QStringLiteral("GDPRCollectAddress"))->Editor);
    ASSERT_TRUE(consent->Enabled());
    QWidget *box = TQtUIService::WidgetOf(consent);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(re::ClickWidget(box, QPoint(8, box->height() / 2)));   // on the box itself
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Tab));                      // leaving the box posts its state
    ASSERT_TRUE(Kit::waitUntil(
        [card] { return card->cdsMaster->FieldByName(QStringLiteral("GDPRCollectAddress"))->AsInteger() == 0; },
        "the consent withdrawn"));
    for (const char *field : {"Address", "City_Name", "Country_Name"})
        EXPECT_TRUE(card->cdsMaster->FieldByName(QString::fromLatin1(field))->AsString().isEmpty()) << field;
    // The page fits the card at its opening size: its OK is in view without scrolling.
    QWidget *ok = TQtUIService::WidgetOf(card->btnOk);
    ASSERT_NE(ok, nullptr);
    auto *scroll = re::WindowOf(card)->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->viewport()->rect().contains(QRect(ok->mapTo(scroll->viewport(), QPoint(0, 0)), ok->size())));
    ASSERT_TRUE(re::Click(card->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "saved and closed"));
    EXPECT_EQ(stored(QStringLiteral("SELECT coalesce(Address, '') || '|' || coalesce(City_Name, '') || '|' || "
                                    "coalesce(Country_Name, '') || '|' || GDPRCollectAddress FROM N_Contragent "
                                    "WHERE Id = '4'")),
              QStringLiteral("|||0"));
    card = shown<TfEdContragent>(411, person, {so_Card});
    ASSERT_NE(card, nullptr);
    for (const char *field : {"City_Name", "Country_Name"}) {
        auto *editor =
            dynamic_cast<TDBEdit *>(static_cast<TControl *>(card->FieldLine(QString::fromLatin1(field))->Editor));
        ASSERT_NE(editor, nullptr) << field;
        EXPECT_TRUE(editor->Text().isEmpty()) << field;
    }
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by Esc"));
    card = shown<TfEdContragent>(411, person, {so_Card});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by its button"));
}

// The files attached on a contragent's card are of the contragents' own kind: opened from K-0001's menu, the files
// screen lists the contragent's file and not the file of another screen's record that has the same Id; a new row
// there takes the contragents' kind. The files screen closes by Esc and by its close button.
TEST_F(QtContragentWindowsTest, TheFilesOfAContragentAreItsOwnAndNotThoseOfAnotherRecordOfTheSameId)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("INSERT INTO S_AttachedFiles (Id, Comp_Id, DocumentType, Document_id, FileName, "
                                "FileContent) VALUES ('AF-K1', '1', %1, '1', 'договор.txt', CAST('д' AS BLOB)), "
                                "('AF-X1', '1', 0, '1', 'чужд.txt', CAST('ч' AS BLOB))")
                     .arg(kContragentAttachmentType));
    }
    login("SYSADMIN", "admin");
    showMain();
    const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
    for (bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close button");
        auto *card = shown<TfEdContragent>(411, first, {so_Card});
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("K-0001"));
        ASSERT_TRUE(chooseFromMenu(re::FindControl(card, QStringLiteral("btnContragent")), s("Прикачени файлове")));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() != nullptr; }, "the files"));
        auto *files = FindOpenScreen<TfBrAttachedFiles>();
        ASSERT_TRUE(Kit::waitUntil([files] { return re::IsWindowShown(files); }, "the files shown"));
        ASSERT_EQ(files->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(files->cdsMaster->FieldByName(QStringLiteral("FileName"))->AsString(), s("договор.txt"));
        ASSERT_TRUE(files->HasRecord());
        bool typed = false;
        for (const TDefaultValue &d : files->pblDefaultValues)
            if (d.FieldName == QLatin1String("DocumentType"))
                typed = VarToIntDef(d.Value, -1) == kContragentAttachmentType;
        EXPECT_TRUE(typed);
        shot(files, "contragent_files");
        if (byEsc)
            ASSERT_TRUE(re::PressKey(files, Qt::Key_Escape));
        else
            ASSERT_TRUE(re::PressCloseButton(files));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() == nullptr; }, "the files closed"));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "the card closed"));
    }
}

// The files screen opened from the menu belongs to no record: it offers no new row, neither by the main window's
// "Нов" nor by Ins in its grid; opened from a contragent's card it does. It closes by Esc and by its close button.
TEST_F(QtContragentWindowsTest, TheFilesScreenFromTheMenuAddsNoRowWithoutARecord)
{
    login("SYSADMIN", "admin");
    showMain();
    auto *files = shown<TfBrAttachedFiles>(2990);
    ASSERT_NE(files, nullptr);
    const int rows = files->cdsMaster->RecordCount();
    re::ProcessPending();
    EXPECT_FALSE(files->acInsertRecord->Enabled());
    Supports<IBaseIntf>(files)->InsertRecord(0);
    re::ProcessPending();
    EXPECT_NE(files->cdsMaster->State(), dsInsert);
    ASSERT_TRUE(re::Click(files->dbgMaster));
    ASSERT_TRUE(re::PressKey(files, Qt::Key_Insert));
    re::ProcessPending();
    Kit::settle(60);
    EXPECT_NE(files->cdsMaster->State(), dsInsert);
    EXPECT_EQ(files->cdsMaster->RecordCount(), rows);
    ASSERT_TRUE(re::PressKey(files, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() == nullptr; }, "closed by Esc"));
    files = shown<TfBrAttachedFiles>(2990);
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(re::PressCloseButton(files));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() == nullptr; }, "closed by its button"));

    // From K-0001's card the screen has its record and its insert is on.
    const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
    auto *card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(chooseFromMenu(re::FindControl(card, QStringLiteral("btnContragent")), s("Прикачени файлове")));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() != nullptr; }, "the card's files"));
    files = FindOpenScreen<TfBrAttachedFiles>();
    re::ProcessPending();
    EXPECT_TRUE(files->acInsertRecord->Enabled());
    ASSERT_TRUE(re::PressCloseButton(files));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() == nullptr; }, "closed"));
}

// A new row on the files of K-0001's card, as DEMO: Ins starts it, "Функции" → "Добави файл" reads its file into
// it. A row left untouched is dropped, not saved, whether the user leaves it or saves; a row with a name but no file,
// or with a file whose name was cleared, is refused by "Запис" with a message naming what is missing and stays on
// screen as it was; a row with both is saved under the session's own user, not the user the client's row names.
TEST_F(QtContragentWindowsTest, ANewFileRowIsSavedOnlyWithItsFileAndItsNameUnderTheSessionsUser)
{
    const auto folder = MakeTestFolder(QStringLiteral("contragent-files"));
    ASSERT_TRUE(folder && folder->isValid());
    const QString path = folder->filePath(s("бележка.txt"));
    const QByteArray bytes = s("Бележка към договора.").toUtf8();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const QString count = QStringLiteral("SELECT count(*) FROM S_AttachedFiles WHERE DocumentType = %1 AND "
                                         "Document_id = '1'")
                              .arg(kContragentAttachmentType);
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("INSERT INTO S_AttachedFiles (Id, Comp_Id, DocumentType, Document_id, FileName, "
                                "FileContent, C_User_Id) VALUES ('AF-K1', '1', %1, '1', 'договор.txt', CAST('д' AS "
                                "BLOB), 'SYSADMIN')")
                     .arg(kContragentAttachmentType));
    }
    login("DEMO", "demo");
    showMain();
    const int before = stored(count).toInt();
    ASSERT_EQ(before, 1);
    const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
    auto *card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(chooseFromMenu(re::FindControl(card, QStringLiteral("btnContragent")), s("Прикачени файлове")));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() != nullptr; }, "the files"));
    auto *files = FindOpenScreen<TfBrAttachedFiles>();
    ASSERT_TRUE(Kit::waitUntil([files] { return re::IsWindowShown(files); }, "the files shown"));
    TDataSet *rows = files->cdsMaster;
    const int shownRows = rows->RecordCount();
    TField *name = rows->FieldByName(QStringLiteral("FileName"));
    auto key = [files](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString()) {
        ASSERT_TRUE(re::PressKey(files, k, m, text));
        re::ProcessPending();
    };
    auto type = [&key](const QString &text) {
        for (const QChar c : text) key(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    };
    auto insert = [&] {
        ASSERT_TRUE(re::Click(files->dbgMaster));
        key(Qt::Key_Insert);
        ASSERT_TRUE(Kit::waitUntil([rows] { return rows->State() == dsInsert; }, "Ins started a row"));
    };
    // The keyboard into the grid on the new row (the first: Ins adds before the current row), on its name.
    auto nameColumn = [files] {
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(files->dbgMaster, 0)));
        re::ProcessPending();
        files->dbgMaster->SetSelectedIndex(files->dbgMaster->ColumnIndex(QStringLiteral("FileName")));
        re::ProcessPending();
    };
    // What `act` does, with the message it shows meanwhile, if any, answered by its OK button (the message is modal:
    // it is shown and answered before `act` returns); the message's text.
    auto answered = [](const std::function<void()> &act) {
        auto shownText = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        auto answer = std::make_shared<std::function<void()>>();
        *answer = [shownText, done, answer] {
            if (*done) return;
            if (auto *box = Kit::findDialog<QMessageBox>()) {
                *shownText = box->text();
                QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbOK)));
                if (!b) b = box->button(QMessageBox::Ok);
                if (b)
                    re::ClickWidget(b);
                else
                    box->reject();
                return;
            }
            QTimer::singleShot(20, qApp, [answer] {
                if (*answer) (*answer)();
            });
        };
        QTimer::singleShot(20, qApp, [answer] {
            if (*answer) (*answer)();
        });
        act();
        *done = true;
        re::ProcessPending();
        // The chain of timers holds the function itself: broken once the act is over.
        QTimer::singleShot(0, qApp, [answer] { *answer = nullptr; });
        return *shownText;
    };
    // "Запис", as the main window's command runs it.
    auto save = [&answered, files] { return answered([files] { files->acSave->Execute(); }); };

    // An untouched row (Ins, then "Запис" at once): nothing is stored and no row stays. (The grid keeps a new row
    // current until it is saved or dropped.)
    insert();
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(rows->State(), dsBrowse);
    EXPECT_EQ(rows->RecordCount(), shownRows);
    EXPECT_EQ(stored(count).toInt(), before);

    // A name without its file: refused as the name is entered and at "Запис", the message names the file; the row
    // stays with its name.
    insert();
    nameColumn();
    type(QStringLiteral("oferta.pdf"));
    QString message = answered([&key] { key(Qt::Key_Return); });
    if (!message.isEmpty()) EXPECT_TRUE(message.contains(s("липсва самият файл"))) << message.toStdString();
    message = save();
    EXPECT_TRUE(message.contains(s("липсва самият файл"))) << message.toStdString();
    EXPECT_EQ(rows->State(), dsInsert);
    EXPECT_EQ(name->AsString(), QStringLiteral("oferta.pdf"));
    EXPECT_EQ(stored(count).toInt(), before);

    // The file chosen, then its name cleared: refused, the message names the name; the file stays in the row.
    bool chosen = false;
    Kit::whenShown<QFileDialog>([&chosen, path](QFileDialog *dialog) {
        // The file's name typed into the dialog's name box, the dialog in the file's folder.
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
    ASSERT_TRUE(chooseFromMenu(files->btnFunctions, s("Добави файл")));
    ASSERT_TRUE(Kit::waitUntil([&chosen] { return chosen; }, "the file chosen"));
    ASSERT_TRUE(Kit::waitUntil([name] { return name->AsString() == s("бележка.txt"); }, "the file read"));
    nameColumn();
    key(Qt::Key_F2);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    message = answered([&key] { key(Qt::Key_Return); });
    if (!message.isEmpty()) EXPECT_TRUE(message.contains(s("липсва името"))) << message.toStdString();
    ASSERT_TRUE(name->AsString().trimmed().isEmpty());
    message = save();
    EXPECT_TRUE(message.contains(s("липсва името"))) << message.toStdString();
    EXPECT_EQ(rows->State(), dsInsert);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("FileContent"))->AsBytes(), bytes);
    EXPECT_EQ(stored(count).toInt(), before);

    // Named again and saved: stored with its file under DEMO, though the client's row names SYSADMIN.
    nameColumn();
    type(QStringLiteral("dogovor.txt"));
    EXPECT_TRUE(answered([&key] { key(Qt::Key_Return); }).isEmpty());
    if (rows->State() != dsInsert) rows->Edit();
    TField *user = rows->FieldByName(QStringLiteral("C_User_Id"));
    user->SetReadOnly(false);
    user->SetAsString(QStringLiteral("SYSADMIN"));
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(rows->State(), dsBrowse);
    EXPECT_EQ(stored(count).toInt(), before + 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT FileName || '|' || coalesce(C_User_Id, '') || '|' || CAST(FileContent AS "
                                    "TEXT) FROM S_AttachedFiles WHERE DocumentType = %1 AND Document_id = '1' AND "
                                    "FileName = 'dogovor.txt'")
                         .arg(kContragentAttachmentType)),
              QStringLiteral("dogovor.txt|DEMO|") + QString::fromUtf8(bytes));
    shot(files, "contragent_file_saved");
    ASSERT_TRUE(re::PressKey(files, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAttachedFiles>() == nullptr; }, "closed by Esc"));
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by its button"));
}

// The card's town and country show their names beside their codes (K-0001 in ПЛД, Пловдив). The town is chosen
// among the cities by its code and shows its name and country: "ВАР" typed on K-0001's
// contacts gives Варна in България. The groups, the template, the currency and the salesperson have their "..."
// choosers. The card closes by "Отказ" (the change dropped), by Esc and by its close button.
TEST_F(QtContragentWindowsTest, TheTownIsChosenByItsCodeAndShowsItsNameAndTheTermsHaveChoosers)
{
    login("SYSADMIN", "admin");
    showMain();
    const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
    auto *card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    for (const char *field : {"City_Id", "ContragentTemplate_Id", "Gen_Bus_PostingGroup", "VATBus_PostingGroup",
                              "CustomerDisc_Group", "CustomerPriceGroup", "SalesPerson_Id", "Currency_Id"}) {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        ASSERT_NE(line, nullptr) << field;
        auto *editor = static_cast<TWinControl *>(line->Editor);
        bool hasButton = false;
        for (int i = 0; i < editor->ComponentCount(); ++i)
            hasButton = hasButton || dynamic_cast<TSelectorButton *>(editor->Components(i)) != nullptr;
        EXPECT_TRUE(hasButton) << field;
    }
    ASSERT_TRUE(clickTab(card->pcMaster, s("Контакти")));
    auto *city = static_cast<TControl *>(card->FieldLine(QStringLiteral("City_Id"))->Editor);
    // The town and the country show their names beside their codes, on their rows: K-0001 is in ПЛД, Пловдив.
    for (const auto &[code, name] : {std::pair{"City_Id", "City_Name"}, std::pair{"Country_Id", "Country_Name"}}) {
        auto *codeEd = static_cast<TControl *>(card->FieldLine(QString::fromLatin1(code))->Editor);
        auto *nameEd = static_cast<TControl *>(card->FieldLine(QString::fromLatin1(name))->Editor);
        EXPECT_EQ(nameEd->Top(), codeEd->Top()) << name;
        EXPECT_GE(nameEd->Left(), codeEd->Left() + codeEd->Width()) << name;
        EXPECT_TRUE(nameEd->Visible()) << name;
    }
    EXPECT_EQ(static_cast<TDBEdit *>(city)->Text(), s("ПЛД"));
    EXPECT_EQ(
        static_cast<TDBEdit *>(static_cast<TControl *>(card->FieldLine(QStringLiteral("City_Name"))->Editor))->Text(),
        s("Пловдив"));
    ASSERT_TRUE(re::Click(city));
    QWidget *edit = TQtUIService::WidgetOf(city);
    ASSERT_TRUE(Kit::waitUntil([edit] { return edit && edit->hasFocus(); }, "the town's code in focus"));
    ASSERT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
    Kit::typeText(edit, s("ВАР"));
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Tab));
    ASSERT_TRUE(Kit::waitUntil(
        [card] { return card->cdsMaster->FieldByName(QStringLiteral("City_Name"))->AsString() == s("Варна"); },
        "the town's name"));
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("City_Id"))->AsString(), s("ВАР"));
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Country_Name"))->AsString(), s("България"));
    shot(card, "contragent_town_chosen");
    // "Отказ" asks about the change; No drops it.
    answerNoIfAsked();
    ASSERT_TRUE(re::Click(card->btnCancel));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by Отказ"));
    EXPECT_EQ(stored(QStringLiteral("SELECT coalesce(City_Id, '') FROM N_Contragent WHERE Id = '1'")), s("ПЛД"));
    card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by Esc"));
    card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by its button"));
}

}   // namespace QtContragentWindowsTestUnit

namespace QtContragentWindowsTestUnit {

namespace {

// The "..." button of the card's editor of the field.
TSelectorButton *chooserOf(TfEdContragent *card, const char *field)
{
    const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
    if (!line) return nullptr;
    auto *editor = static_cast<TWinControl *>(line->Editor);
    for (int i = 0; i < editor->ComponentCount(); ++i)
        if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
    return nullptr;
}

// The accounting package, as the client loads it: the business and VAT posting groups' lists (802, 803) are its.
void loadPackage(const char *name)
{
    const QString file =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/lib" + QString::fromLatin1(name) + ".so";
    ASSERT_TRUE(QFileInfo::exists(file)) << "build the package " << name << " first";
    if (!LoadedPackageFiles().contains(file)) LoadPackage(file);
}

void loadLedgeron()
{
    loadPackage("Ledgeron");
}

}   // namespace

class QtContragentChoosersTest : public QtContragentWindowsTest {
protected:
    // Opens the list of the field's chooser by a click on its "...": the list of the FormID, shown in front of the
    // card; nullptr when none came.
    TfBase *openChooser(TfEdContragent *card, const char *tab, const char *field, int formId)
    {
        EXPECT_TRUE(clickTab(card->pcMaster, s(tab))) << tab;
        TSelectorButton *button = chooserOf(card, field);
        EXPECT_NE(button, nullptr) << field;
        if (!button) return nullptr;
        EXPECT_TRUE(re::Click(button)) << field;
        if (!Kit::waitUntil([&] { return mdiScreen(formId) != nullptr; }, "the chooser's list")) return nullptr;
        auto *list = dynamic_cast<TfBase *>(mdiScreen(formId));
        EXPECT_NE(list, nullptr) << formId;
        if (!list) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([&] { return re::IsWindowShown(list) && re::FrontMdiChild(main) == list; },
                                   "the list in front"));
        return list;
    }
};

// Every chooser of K-0001's card opens its list with rows in front of the card, and the list closes by Esc.
TEST_F(QtContragentChoosersTest, EachChooserOfTheCardOpensItsListWithRows)
{
    // The price groups (430) are the sales package's screen.
    loadLedgeron();
    loadPackage("Vendara");
    if (HasFatalFailure()) return;
    login("SYSADMIN", "admin");
    showMain();
    const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
    auto *card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    const struct {
        const char *tab, *field;
        int formId;
    } choosers[] = {{"Основни", "ContragentTemplate_Id", 413},
                    {"Контакти", "City_Id", 150},
                    {"Контакти", "Country_Id", 439},
                    {"Доставки/Продажби", "Gen_Bus_PostingGroup", 802},
                    {"Доставки/Продажби", "VATBus_PostingGroup", 803},
                    {"Доставки/Продажби", "PostingGroup", 423},
                    {"Доставки/Продажби", "CustomerDisc_Group", 470},
                    {"Доставки/Продажби", "CustomerPriceGroup", 430},
                    {"Доставки/Продажби", "SalesPerson_Id", 426},
                    {"Плащания", "PaymentMethodCode", 477},
                    {"Плащания", "PaymentTermsCode", 478},
                    {"Плащания", "Currency_Id", 434}};
    for (const auto &c : choosers) {
        SCOPED_TRACE(c.field);
        TfBase *list = openChooser(card, c.tab, c.field, c.formId);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->Active(); }, "the list's rows read"));
        EXPECT_GT(list->cdsMaster->RecordCount(), 0);
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([&] { return mdiScreen(c.formId) == nullptr; }, "the list closed by Esc"));
    }
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "the card closed"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// K-0001's country, payment method and contragent posting group, emptied (the code rubbed out), are chosen in
// their lists by a click on the row and "Избор": the card shows their names, the save (OK) stores them, and the card
// opened again shows the names; it closes by Esc and by its close button.
TEST_F(QtContragentChoosersTest, TheCountryThePaymentMethodAndThePostingGroupArePickedInTheirListsByName)
{
    login("SYSADMIN", "admin");
    showMain();
    const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
    auto *card = shown<TfEdContragent>(411, first, {so_Card});
    ASSERT_NE(card, nullptr);
    const struct {
        const char *tab, *field, *nameField;
        int formId;
        const char *pick, *name;
    } picks[] = {{"Контакти", "Country_Id", "Country_Name", 439, "DE", "Германия"},
                 {"Плащания", "PaymentMethodCode", "PaymentMethod_Name", 477, "КАРТА", "Плащане с карта"},
                 {"Доставки/Продажби", "PostingGroup", "PostingGroup_Name", 423, "ЧУЖД", "Чуждестранни контрагенти"}};
    for (const auto &p : picks) {
        SCOPED_TRACE(p.field);
        ASSERT_TRUE(clickTab(card->pcMaster, s(p.tab)));
        auto *edit = static_cast<TControl *>(card->FieldLine(QString::fromLatin1(p.field))->Editor);
        ASSERT_TRUE(re::Click(edit));
        QWidget *w = TQtUIService::WidgetOf(edit);
        ASSERT_TRUE(Kit::waitUntil([w] { return w && w->hasFocus(); }, "the code in focus"));
        // The code rubbed out from its end, one Backspace a character.
        const qsizetype typed = card->cdsMaster->FieldByName(QString::fromLatin1(p.field))->AsString().size();
        ASSERT_GT(typed, 0);
        ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
        for (qsizetype i = 0; i < typed; ++i) ASSERT_TRUE(re::PressKey(card, Qt::Key_Backspace));
        ASSERT_TRUE(Kit::waitUntil(
            [&] { return card->cdsMaster->FieldByName(QString::fromLatin1(p.field))->AsString().isEmpty(); },
            "the code emptied"));
        TfBase *list = openChooser(card, p.tab, p.field, p.formId);
        ASSERT_NE(list, nullptr);
        auto *grid = dynamic_cast<TwwDBGrid *>(re::FindControl(list, QStringLiteral("dbgMaster")));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->RecordCount() > 1; }, "all the rows listed"));
        ASSERT_TRUE(clickRow(grid, list->cdsMaster, "Id", s(p.pick)));
        TControl *select = re::FindControl(list, QStringLiteral("btnOk"));
        if (!select) select = re::FindControl(list, QStringLiteral("btnOK"));
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->Caption(), s("Избор"));
        ASSERT_TRUE(re::Click(select));
        ASSERT_TRUE(Kit::waitUntil([&] { return mdiScreen(p.formId) == nullptr; }, "the list closed by Избор"));
        ASSERT_TRUE(Kit::waitUntil(
            [&] { return card->cdsMaster->FieldByName(QString::fromLatin1(p.field))->AsString() == s(p.pick); },
            "the code chosen"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QString::fromLatin1(p.nameField))->AsString(), s(p.name));
        auto *shownName =
            dynamic_cast<TDBEdit *>(static_cast<TControl *>(card->FieldLine(QString::fromLatin1(p.nameField))->Editor));
        ASSERT_NE(shownName, nullptr);
        EXPECT_EQ(shownName->Text(), s(p.name));
    }
    shot(card, "contragent_country_method_group_chosen");
    ASSERT_TRUE(re::Click(card->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "saved and closed"))
        << logged.join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Country_Id || '|' || Country_Name || '|' || PaymentMethodCode || '|' || "
                                    "PostingGroup FROM N_Contragent WHERE Id = '1'")),
              s("DE|Германия|КАРТА|ЧУЖД"));
    for (bool byEsc : {true, false}) {
        card = shown<TfEdContragent>(411, first, {so_Card});
        ASSERT_NE(card, nullptr);
        for (const auto &p : picks) {
            auto *shownName = dynamic_cast<TDBEdit *>(
                static_cast<TControl *>(card->FieldLine(QString::fromLatin1(p.nameField))->Editor));
            ASSERT_NE(shownName, nullptr);
            EXPECT_EQ(shownName->Text(), s(p.name)) << p.nameField;
        }
        if (byEsc)
            ASSERT_TRUE(re::PressKey(card, Qt::Key_Escape));
        else
            ASSERT_TRUE(re::PressCloseButton(card));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "the card closed"));
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

namespace {

// A user of the sales group (DEMO, no administrator) opens from K-0001's card the lists that have no menu node
// (the towns, the countries, the contragent posting groups, the payment methods and terms): each lists its rows in front of
// the card and closes by Esc, but for the payment methods when the group's row of that list is taken away: its
// chooser then says the user may not read the list, and opens nothing. The card closes by its close button.
class QtChooserRightsTest : public QtContragentChoosersTest {
protected:
    void openAsDemo(bool withoutMethods)
    {
        struct TChooser {
            const char *tab, *field;
            int formId;
        };
        const TChooser choosers[] = {{"Контакти", "City_Id", 150},
                                     {"Контакти", "Country_Id", 439},
                                     {"Доставки/Продажби", "PostingGroup", 423},
                                     {"Плащания", "PaymentMethodCode", 477},
                                     {"Плащания", "PaymentTermsCode", 478}};
        if (withoutMethods) {
            Database db;
            db.Open(server->DbPath());
            db.Query(QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND "
                                    "Object_Id = 477"));
        }
        login("DEMO", "demo");
        showMain();
        const Variant first = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));
        auto *card = shown<TfEdContragent>(411, first, {so_Card});
        ASSERT_NE(card, nullptr);
        for (const TChooser &c : choosers) {
            SCOPED_TRACE(c.field);
            if (withoutMethods && c.formId == 477) {
                QString said;
                answer(QMessageBox::Ok, &said);
                ASSERT_TRUE(clickTab(card->pcMaster, s(c.tab)));
                TSelectorButton *button = chooserOf(card, c.field);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(re::Click(button));
                ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the refusal"));
                EXPECT_TRUE(said.contains(s("екран 477"))) << said.toStdString();
                re::ProcessPending();
                EXPECT_EQ(mdiScreen(c.formId), nullptr);
                logged.clear();   // the refusal is logged as it is shown
                continue;
            }
            TfBase *list = openChooser(card, c.tab, c.field, c.formId);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->Active(); }, "the list's rows read"));
            EXPECT_GT(list->cdsMaster->RecordCount(), 0);
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Escape));
            ASSERT_TRUE(Kit::waitUntil([&] { return mdiScreen(c.formId) == nullptr; }, "the list closed by Esc"));
        }
        ASSERT_TRUE(re::PressCloseButton(card));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "the card closed"));
        EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    }
};

}   // namespace

TEST_F(QtChooserRightsTest, ListsWithoutAMenuNodeOpenForTheUsersWhoseGroupMayReadThem)
{
    openAsDemo(false);
}

TEST_F(QtChooserRightsTest, AListWithoutAMenuNodeTheUsersGroupMayNotReadIsRefused)
{
    openAsDemo(true);
}

}   // namespace QtContragentWindowsTestUnit
