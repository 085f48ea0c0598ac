// The service order card's header rules in the running client under a real window manager, against the server
// program, the card opened from the main window's menu ("Сервизни поръчки", its row clicked and Enter pressed;
// pictures in <build>/screenshots), on СП00000001 of company 1 (SO-1-1, type РЕМ, vehicle СИ000002 without a note).
// The order type typed on "Общи данни" gives the type's series of orders and invoices and, when the type has one, its
// sale sub-document (code, name, VAT-ledger flag; its question on the lines answered No). "!" beside the registration
// number is there only while the vehicle has a warning note: a vehicle with one typed says the note and shows "!", the
// one without hides it again.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

#include <memory>

namespace QtServiceOrderHeaderRulesTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every message box that comes up while it lives is read and answered by its button Button.
struct TAnswerer {
    struct TState {
        QStringList Texts;
        QMessageBox::StandardButton Button;
        bool Live = true;
    };
    std::shared_ptr<TState> State;
    const QStringList &Texts;
    explicit TAnswerer(QMessageBox::StandardButton B) : State(std::make_shared<TState>()), Texts(State->Texts)
    {
        State->Button = B;
        watch(State);
    }
    ~TAnswerer() { State->Live = false; }
    static void watch(const std::shared_ptr<TState> &state)
    {
        QTimer::singleShot(40, qApp, [state] {
            if (!state->Live) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                if (box->property("read").isNull()) {
                    box->setProperty("read", true);
                    state->Texts << box->text();
                }
                QAbstractButton *b = box->button(state->Button);
                if (!b) b = box->buttons().value(0);
                if (b) re::ClickWidget(b);
            }
            watch(state);
        });
    }
};

}   // namespace

class QtServiceOrderHeaderRulesTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("service-order-header-rules-wm")); }
    static TfEdServiceOrder *openCard(TfBrServiceOrder *list, const char *order)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != QLatin1String(order);
             d->Next())
            ++row;
        if (d->Eof()) return nullptr;
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrder *card = nullptr;
        if (!QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
                "the card shown"))
            return nullptr;
        return re::WaitWindowSettled(card) ? card : nullptr;
    }
    static bool shown(TControl *c)
    {
        QWidget *w = c ? TQtUIService::WidgetOf(c) : nullptr;
        return w && w->isVisible();
    }
    // A header field's editor on its page: clicked, Ctrl+A, the text typed key by key, Tab.
    static void typeField(TfEdServiceOrder *card, const QString &field, const QString &value)
    {
        const TFieldLine *line = card->FieldLine(field);
        ASSERT_NE(line, nullptr) << field.toStdString();
        auto *editor = dynamic_cast<TControl *>(line->Editor);
        ASSERT_NE(editor, nullptr);
        QWidget *w = TQtUIService::WidgetOf(editor);
        ASSERT_NE(w, nullptr);
        for (QTabBar *bar : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count() && !w->isVisible(); ++i)
                if (bar->isVisible()) {
                    re::ClickTab(bar, i);
                    re::RunEventLoop(100);
                }
        ASSERT_TRUE(w->isVisible()) << field.toStdString();
        ASSERT_TRUE(re::Click(editor));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        for (const QChar ch : value) {
            const Qt::Key key = ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_A;
            EXPECT_TRUE(re::PressKey(card, key, Qt::NoModifier, QString(ch)));
        }
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        re::ProcessPending();
    }
    static void closeCard(TfEdServiceOrder *card, TfBrServiceOrder *list)
    {
        {
            TAnswerer leave(QMessageBox::No);
            card->Close();
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrder>() == nullptr; }, "closed", 15000);
        }
        if (list) list->Close();
        re::ProcessPending();
    }
};

// The type ВЪТР of company 1 made to give the series SOF and SWH and, in the first case, the sub-document 105 ("Продажба
// в брой", left out of the VAT ledger); in the second it has no sub-document: only the series change.
struct TTypeCase {
    bool WithSubDocument;
    const char *Picture;
};

class QtServiceOrderTypeTest : public QtServiceOrderHeaderRulesTest, public ::testing::WithParamInterface<TTypeCase> {};

INSTANTIATE_TEST_SUITE_P(Types, QtServiceOrderTypeTest,
                         ::testing::Values(TTypeCase{true, "service_order_type_with_sub_document"},
                                           TTypeCase{false, "service_order_type_without_sub_document"}));

TEST_P(QtServiceOrderTypeTest, TheOrderTypeTypedGivesItsSeriesAndSubDocument)
{
    const TTypeCase c = GetParam();
    exec(s("UPDATE N_ServiceOrderType SET SrvOrderSerie_Id = 'SOF', SrvOrderInvoiceSerie_Id = 'SWH', "
           "SaleSubDocType_Id = %1 WHERE Comp_Id = '1' AND Id = 'ВЪТР'")
             .arg(c.WithSubDocument ? QStringLiteral("'105'") : QStringLiteral("NULL")));
    exec(s("UPDATE N_SubDocument SET DoNotIncInVATLedger = 1 WHERE Comp_Id = '1' AND Id = '105'"));
    const QStringList before = rows(s("SELECT Series_Id, COALESCE(PostingSerie_Id, ''), DocSubType_Id, "
                                      "DoNotIncInVATLedger FROM D_ServiceOrderHeader WHERE Comp_Id = '1' AND "
                                      "Id = 'SO-1-1'"))
                                   .value(0);
    ASSERT_EQ(before.size(), 4);
    ASSERT_NE(before[0], QStringLiteral("SOF"));
    ASSERT_EQ(before[2], QStringLiteral("130"));
    QStringList header, asked;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        {
            TAnswerer no(QMessageBox::No);
            typeField(card, QStringLiteral("ServiceOrderType_Id"), s("ВЪТР"));
            if (c.WithSubDocument)
                EXPECT_TRUE(QtHelpers::waitUntil([&no] { return !no.Texts.isEmpty(); }, "the lines' question", 15000));
            re::RunEventLoop(400);
            asked = no.Texts;
        }
        for (const char *f : {"ServiceOrderType_Id", "Series_Id", "PostingSerie_Id", "DocSubType_Id",
                              "N_SubDocument_Code", "N_SubDocument_Name", "DoNotIncInVATLedger"})
            header << card->cdsMaster->FieldByName(QString::fromLatin1(f))->AsString();
        QtHelpers::save(TQtUIService::Grab(card), QString::fromLatin1(c.Picture));
        closeCard(card, list);
    });
    ASSERT_TRUE(ran);
    if (c.WithSubDocument) {
        EXPECT_EQ(header,
                  (QStringList{s("ВЪТР"), QStringLiteral("SOF"), QStringLiteral("SWH"), QStringLiteral("105"),
                               QStringLiteral("105"), s("Продажба в брой"), QStringLiteral("1")}));
        // One question on the lines (the sub-document's rule), not one per binding.
        EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    } else {
        EXPECT_EQ(header.mid(0, 3), (QStringList{s("ВЪТР"), QStringLiteral("SOF"), QStringLiteral("SWH")}));
        EXPECT_EQ(header[3], before[2]);
        EXPECT_EQ(header[6], before[3]);
        EXPECT_EQ(asked, QStringList());
    }
}

// SO-1-1's vehicle СИ000002 has no note: no "!". SI-1 given a note and typed: the note said, "!" shown and its panel
// shows the note; СИ000002 typed again: "!" gone, nothing said.
TEST_F(QtServiceOrderHeaderRulesTest, TheWarningIndicatorIsThereOnlyForAVehicleWithANote)
{
    const QString note = s("Клиентът чака в сервиза.");
    exec(s("UPDATE N_SrvItem SET WarningNote = '%1' WHERE Comp_Id = '1' AND Id = 'SI-1'").arg(note));
    ASSERT_EQ(stored(s("SELECT SrvItem_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '1' AND Id = 'SO-1-1'")),
              s("СИ000002"));
    bool hiddenAtFirst = false, shownForTheNote = false, goneAgain = false;
    QStringList saidForTheNote, saidForNone;
    QString panelText;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->btnWarnings, nullptr);
        re::RunEventLoop(300);
        hiddenAtFirst = !shown(card->btnWarnings);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_no_warning"));
        {
            TAnswerer ok(QMessageBox::Ok);
            typeField(card, QStringLiteral("SrvItem_Id"), QStringLiteral("SI-1"));
            EXPECT_TRUE(QtHelpers::waitUntil([&ok] { return !ok.Texts.isEmpty(); }, "the note said", 15000));
            shownForTheNote = QtHelpers::waitUntil([card] { return shown(card->btnWarnings); }, "the indicator shown");
            re::RunEventLoop(300);
            saidForTheNote = ok.Texts;
        }
        if (shownForTheNote) {
            EXPECT_TRUE(re::Click(card->btnWarnings));
            EXPECT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pShowWarning); }, "the note's panel"));
            panelText = card->mWarningNote->Text();
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_warning_shown"));
        }
        {
            TAnswerer ok(QMessageBox::Ok);
            typeField(card, QStringLiteral("SrvItem_Id"), s("СИ000002"));
            goneAgain = QtHelpers::waitUntil([card] { return !shown(card->btnWarnings); }, "the indicator gone");
            re::RunEventLoop(300);
            saidForNone = ok.Texts;
        }
        EXPECT_FALSE(shown(card->pShowWarning));
        closeCard(card, list);
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(hiddenAtFirst);
    EXPECT_TRUE(shownForTheNote);
    EXPECT_EQ(saidForTheNote, QStringList{note});
    EXPECT_EQ(panelText, note);
    EXPECT_TRUE(goneAgain);
    EXPECT_EQ(saidForNone, QStringList());
}

}   // namespace QtServiceOrderHeaderRulesTestUnit
