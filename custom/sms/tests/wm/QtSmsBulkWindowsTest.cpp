// The two bulk screens under a real window manager (openbox on the virtual display of the label "xvfb"), against
// the real server and the stand-in gateway: the reminder list opened over one customer, a text edited in its cell
// by keys and saved, the whole list shown again; a number of the group list corrected in its cell, saved for the
// sending without being written to the customer, and the SMS sent to it.
#include "custom/sms/tests/QtSmsFixture.h"

#include "custom/sms/uBrSendCntrGroupSMSCustom.h"
#include "custom/sms/uBrSendSMSCustom.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"

#include <QtWidgets/QTableView>

namespace QtSmsBulkWindowsTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using smswindows::findOpen;
using smswindows::Kit;

class QtSmsBulkWindowsTest : public smswindows::SmsWindowsTest {
protected:
    void SetUp() override { SetUpWindows(QStringLiteral("sms-bulk-wm")); }
};
}   // namespace

namespace {
// The cell of the grid's view at Row under the column captioned Caption, or an invalid index.
QModelIndex cellOf(QTableView *view, int Row, const QString &Caption)
{
    QAbstractItemModel *m = view->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == Caption) return m->index(Row, c);
    return {};
}
}   // namespace

// A number of the group's list corrected in its cell by keys: the row takes it (and its flag follows), the save keeps
// it for this sending without writing it to the customer, and the SMS goes to the corrected number.
TEST_F(QtSmsBulkWindowsTest, AGroupNumberIsCorrectedInItsCellAndTheSmsGoesThere)
{
    ASSERT_FALSE(HasFatalFailure());
    TfBrSendCntrGroupSMSCustom *g = open<TfBrSendCntrGroupSMSCustom>(180102);
    ASSERT_NE(g, nullptr);
    g->SetBounds(30, 30, 1000, 480);
    TClientDataSet *m = g->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([m] { return m->Active() && m->RecordCount() > 2; }, "the customers"));
    // The first row without a mobile number.
    int row = -1;
    QString customer, phoneBefore;
    m->First();
    for (int r = 0; !m->Eof(); ++r, m->Next())
        if (m->FieldByName(QStringLiteral("PhoneCurr"))->AsInteger() == 0) {
            row = r;
            customer = m->FieldByName(QStringLiteral("Contragent_id"))->AsString();
            break;
        }
    ASSERT_GE(row, 0);
    phoneBefore =
        stored(QStringLiteral("SELECT COALESCE(PhoneNo, '') FROM N_Contragent WHERE Id = '%1'").arg(customer));
    Kit::settle(60);
    auto *view = TQtUIService::WidgetOf(g->dbgMaster)->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndex cell = cellOf(view, row, QStringLiteral("Телефон"));
    ASSERT_TRUE(cell.isValid());
    view->scrollTo(cell);
    ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(cell).center()));
    Kit::settle(60);
    EXPECT_TRUE(re::PressKey(g, Qt::Key_F2));
    re::ProcessPending();
    EXPECT_TRUE(re::PressKey(g, Qt::Key_A, Qt::ControlModifier));
    typeKeys(g, QStringLiteral("359887000111"));
    EXPECT_TRUE(re::PressKey(g, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    Kit::settle(60);
    if (m->State() == dsEdit) m->Post();
    EXPECT_EQ(m->FieldByName(QStringLiteral("Contragent_id"))->AsString(), customer);
    EXPECT_EQ(m->FieldByName(QStringLiteral("ContactPhone"))->AsString(), QStringLiteral("359887000111"));
    EXPECT_EQ(m->FieldByName(QStringLiteral("PhoneCurr"))->AsInteger(), 1);
    // Saved (the main window's "Запази" runs the screen's save action): kept for the sending, never written to the
    // customer.
    EXPECT_TRUE(g->acSave->Enabled());
    g->acSave->Execute();
    Kit::settle(60);
    EXPECT_FALSE(g->acSave->Enabled());
    EXPECT_EQ(m->ChangeCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COALESCE(PhoneNo, '') FROM N_Contragent WHERE Id = '%1'").arg(customer)),
              phoneBefore);
    ASSERT_TRUE(re::Click(g->mCntrSMStext));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(g->mCntrSMStext)));
    typeKeys(g, QStringLiteral("Hello"));
    QString seen;
    acceptBox(&seen);
    ASSERT_TRUE(re::Click(g->btnSendSMS));
    ASSERT_TRUE(Kit::waitUntil([&seen] { return !seen.isEmpty(); }, "the report"));
    EXPECT_EQ(seen.count(QStringLiteral("SMS: Изпратен")), 3) << seen.toStdString();
    bool corrected = false;
    for (const TGatewayRequest &r : requests())
        corrected = corrected || r.Value(QStringLiteral("msisdn")) == QStringLiteral("359887000111");
    EXPECT_TRUE(corrected);
    ASSERT_TRUE(re::PressCloseButton(g));
    ASSERT_TRUE(Kit::waitUntil([] { return findOpen<TfBrSendCntrGroupSMSCustom>() == nullptr; }, "closed"));
}

// The reminder list opened over one customer: a text edited in its cell by keys and saved; the save writes it
// and shows the whole list again (the filter removed).
TEST_F(QtSmsBulkWindowsTest, TheSaveWritesTheEditedTextAndShowsTheWholeListAgain)
{
    ASSERT_FALSE(HasFatalFailure());
    RequestForm(
        180101, {so_Normal},
        FilterRows().Where(QStringLiteral("l.ContactPerson"), QStringLiteral("="), QStringLiteral("Агро Дунав ЕООД")));
    TfBrSendSMSCustom *s = findOpen<TfBrSendSMSCustom>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Kit::waitUntil([s] { return re::IsWindowShown(s); }, "the window shown"));
    s->SetBounds(30, 30, 1000, 480);
    TClientDataSet *m = s->cdsMaster;
    ASSERT_TRUE(re::Click(s->btnGenerateSuggestion));
    ASSERT_TRUE(Kit::waitUntil([m] { return m->Active() && m->RecordCount() == 1; }, "the filtered list"));
    EXPECT_TRUE(s->acRemoveFilter->Enabled());
    Kit::settle(60);
    auto *view = TQtUIService::WidgetOf(s->dbgMaster)->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndex cell = cellOf(view, 0, QStringLiteral("Текст"));
    ASSERT_TRUE(cell.isValid());
    view->scrollTo(cell);
    ASSERT_TRUE(Kit::waitUntil([s] { return re::ActiveWindowForm() == s; }, "the window active"));
    const QRect r = view->visualRect(cell);
    // The text's column is wider than the view: a point of it inside the view.
    ASSERT_TRUE(re::ClickWidget(view->viewport(), QPoint(std::max(r.left(), 0) + 8, r.center().y())));
    Kit::settle(60);
    EXPECT_TRUE(re::PressKey(s, Qt::Key_F2));
    re::ProcessPending();
    EXPECT_TRUE(re::PressKey(s, Qt::Key_A, Qt::ControlModifier));
    typeKeys(s, QStringLiteral("Reminder 7"));
    EXPECT_TRUE(re::PressKey(s, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    Kit::settle(60);
    EXPECT_TRUE(s->acSave->Enabled());
    // The main window's "Запази" runs the screen's save action.
    s->acSave->Execute();
    ASSERT_TRUE(Kit::waitUntil([m] { return m->Active() && m->RecordCount() == 2; }, "the whole list again"));
    EXPECT_FALSE(s->acRemoveFilter->Enabled());
    EXPECT_FALSE(s->acSave->Enabled());
    EXPECT_EQ(
        stored(QStringLiteral("SELECT SMSText FROM C_CntrSMSList_Tarvessa WHERE ContactPerson = 'Агро Дунав ЕООД'")),
        QStringLiteral("Reminder 7"));
    ASSERT_TRUE(re::PressCloseButton(s));
    ASSERT_TRUE(Kit::waitUntil([] { return findOpen<TfBrSendSMSCustom>() == nullptr; }, "closed"));
}

}   // namespace QtSmsBulkWindowsTestUnit
