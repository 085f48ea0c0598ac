// The organisation's windows under a real window manager (openbox on the virtual display of the label "xvfb"),
// beside a main window with an MDI area, against the real server, worked by mouse and keys through the window-system
// layer: the currency rates (140) opened from the currencies (434) by "Курсове", a new rate added by Down on the last
// row. Each window is closed by Esc and by its close button and nothing of it stays. Pictures go to
// <build>/screenshots.
#include "nomenclatures/companies/uBrCurrency.h"
#include "nomenclatures/companies/uEdCurrencyRates.h"

#include "appserver/db/Database.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDate>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

#include <memory>

namespace QtCompanyWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::findDialog;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtCompanyWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("company-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // A message box nobody answers within two seconds is a fault of the case: it is noted and closed.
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
    // Opens the FormID as the menu does and waits for its window.
    template <class T> T *shown(int formId)
    {
        RequestForm(formId, {so_Normal});
        auto *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr) << formId;
        if (!f) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the window shown"));
        re::ProcessPending();
        return f;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the grid's row whose field `field` holds `value`.
    static bool clickRow(TwwDBGrid *grid, TDataSet *d, const char *field, const QString &value, int column = 0)
    {
        const QString name = QString::fromLatin1(field);
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(name)->AsString() == value) break;
        if (d->Eof()) return false;
        d->First();
        re::ProcessPending();
        QTableView *t = tableOf(grid);
        if (!t) return false;
        t->scrollTo(t->model()->index(row, column));
        re::ProcessPending();
        const bool clicked = re::ClickWidget(t->viewport(), t->visualRect(t->model()->index(row, column)).center());
        re::ProcessPending();
        return clicked &&
            Kit::waitUntil([d, name, value] { return d->FieldByName(name)->AsString() == value; },
                           "the clicked row current");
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
    QString stored(const QString &sql) const
    {
        Database db;
        db.Open(server->DbPath());
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    }
    // The rates of USD, opened from the currencies by "Курсове" on the USD row.
    TfEdCurrencyRates *openUsdRates(TfBrCurrency *currencies)
    {
        EXPECT_TRUE(Kit::waitUntil([currencies] { return currencies->cdsMaster->RecordCount() > 0; }, "currencies"));
        EXPECT_TRUE(clickRow(currencies->dbgMaster, currencies->cdsMaster, "Id", QStringLiteral("USD")));
        EXPECT_TRUE(re::Click(re::FindControl(currencies, QStringLiteral("btnRates"))));
        TfEdCurrencyRates *rates = nullptr;
        EXPECT_TRUE(
            Kit::waitUntil([&rates] { return (rates = FindOpenScreen<TfEdCurrencyRates>()) != nullptr; }, "the rates"));
        if (!rates) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([this, rates] { return re::FrontMdiChild(main) == rates; }, "the rates in front"));
        return rates;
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

// The rates of USD, opened from the currencies: Down on the last rate row adds a new row of USD with a new Id and
// today's date; a second Down on the untouched new row adds no other. Its rate typed, OK saves it (Yes to the
// question). With a new row the rates close by "Отказ" and by their close button (the row not saved), without one
// by Esc; the currencies by Esc.
TEST_F(QtCompanyWindowsTest, DownOnTheLastRateAddsANewRateOfTheCurrencyWhichIsTypedAndSaved)
{
    login("SYSADMIN", "admin");
    showMain();
    const QString usdRates = QStringLiteral("SELECT count(*) FROM N_CurrencyRate WHERE Comp_Id = '1' AND "
                                            "Currency_Id = 'USD'");
    const int before = stored(usdRates).toInt();
    ASSERT_GT(before, 0);
    auto *currencies = shown<TfBrCurrency>(434);
    ASSERT_NE(currencies, nullptr);
    TfEdCurrencyRates *rates = openUsdRates(currencies);
    ASSERT_NE(rates, nullptr);
    TDataSet *d = rates->cdsMaster;
    ASSERT_EQ(d->RecordCount(), before);
    d->Last();
    const QString lastId = d->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_TRUE(clickRow(rates->dbgMaster, d, "Id", lastId, 2));
    ASSERT_TRUE(Kit::waitFocus(tableOf(rates->dbgMaster)));
    ASSERT_TRUE(re::PressKey(rates, Qt::Key_Down));
    ASSERT_TRUE(Kit::waitUntil([d] { return d->State() == dsInsert; }, "a new rate row"));
    const QString newId = d->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_FALSE(newId.trimmed().isEmpty());
    EXPECT_NE(newId, lastId);
    EXPECT_EQ(d->FieldByName(QStringLiteral("Currency_Id"))->AsString(), QStringLiteral("USD"));
    EXPECT_EQ(qint64(double(d->FieldByName(QStringLiteral("StartingDate"))->AsDateTime())),
              QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // The untouched new row is the last one: Down again adds no other.
    ASSERT_TRUE(re::PressKey(rates, Qt::Key_Down));
    re::ProcessPending();
    Kit::settle(60);
    EXPECT_EQ(d->State(), dsInsert);
    EXPECT_EQ(d->FieldByName(QStringLiteral("Id"))->AsString(), newId);
    // The rate typed into its cell of the new row, and OK.
    QTableView *view = tableOf(rates->dbgMaster);
    ASSERT_NE(view, nullptr);
    int rateColumn = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == s("Курс")) rateColumn = c;
    ASSERT_GE(rateColumn, 0);
    const QModelIndex cell = view->model()->index(view->currentIndex().row(), rateColumn);
    ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(cell).center()));
    re::ProcessPending();
    for (QChar c : QStringLiteral("1.9125")) {
        ASSERT_TRUE(re::PressKey(rates, c == u'.' ? Qt::Key_Period : Qt::Key(c.unicode()), Qt::NoModifier, QString(c)));
        re::ProcessPending();
    }
    ASSERT_TRUE(re::PressKey(rates, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil(
        [d] { return std::abs(d->FieldByName(QStringLiteral("Rate"))->AsFloat() - 1.9125) < 1e-9; }, "the rate typed"));
    Kit::save(TQtUIService::Grab(rates), QStringLiteral("currency_rate_added_by_down"));
    // OK asks whether to save the changes: Yes.
    QString asked;
    Kit::whenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbYes)));
        if (!b) b = box->button(QMessageBox::Yes);
        if (b)
            re::ClickWidget(b);
        else
            box->reject();
    });
    ASSERT_TRUE(re::Click(rates->btnOk));
    ASSERT_TRUE(Kit::waitUntil([&] { return stored(usdRates).toInt() == before + 1; }, "the rate saved"))
        << "asked: " << asked.toStdString() << " open: " << (FindOpenScreen<TfEdCurrencyRates>() != nullptr)
        << " strays: " << strays.join(u'|').toStdString() << " logged: " << logged.join(u'\n').toStdString();
    EXPECT_EQ(asked, s("Желаете ли да запишете промените?"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Rate FROM N_CurrencyRate WHERE Id = '%1'").arg(newId)).toDouble(), 1.9125);
    EXPECT_EQ(stored(QStringLiteral("SELECT Currency_Id FROM N_CurrencyRate WHERE Id = '%1'").arg(newId)),
              QStringLiteral("USD"));
    if (FindOpenScreen<TfEdCurrencyRates>()) {
        ASSERT_TRUE(re::PressKey(rates, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCurrencyRates>() == nullptr; }, "rates closed"));
    }

    // Again: a new row by Down, and the window closed by "Отказ" and, the next time, by its close button, the
    // question about the row answered No; nothing more is stored. Without a pending row, Esc closes it.
    for (bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "Отказ" : "close button");
        rates = openUsdRates(currencies);
        ASSERT_NE(rates, nullptr);
        d = rates->cdsMaster;
        d->Last();
        ASSERT_TRUE(clickRow(rates->dbgMaster, d, "Id", d->FieldByName(QStringLiteral("Id"))->AsString(), 2));
        ASSERT_TRUE(re::PressKey(rates, Qt::Key_Down));
        ASSERT_TRUE(Kit::waitUntil([d] { return d->State() == dsInsert; }, "a new rate row"));
        answerNoIfAsked();
        if (byCancel)
            ASSERT_TRUE(re::Click(rates->btnCancel));
        else
            ASSERT_TRUE(re::PressCloseButton(rates));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCurrencyRates>() == nullptr; }, "the rates closed"));
        EXPECT_EQ(stored(usdRates).toInt(), before + 1);
    }
    rates = openUsdRates(currencies);
    ASSERT_NE(rates, nullptr);
    ASSERT_EQ(rates->cdsMaster->RecordCount(), before + 1);
    ASSERT_TRUE(re::PressKey(rates, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCurrencyRates>() == nullptr; }, "closed by Esc"));
    ASSERT_TRUE(re::PressKey(currencies, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrCurrency>() == nullptr; }, "currencies closed"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

}   // namespace QtCompanyWindowsTestUnit
