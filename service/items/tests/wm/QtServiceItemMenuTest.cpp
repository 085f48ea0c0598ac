// The service item list and card in the running client against the server program, used through real window
// events under a window manager: the list opened by a click on its node of the area "Продажби" (folder "Сервиз"),
// a vehicle's row clicked and Enter pressed opens its card; in the registration number's box a hyphen and a
// Cyrillic letter typed do not appear while Latin letters, digits and blanks do; OK saves and closes the card and
// the server keeps the number upper-cased; the card opened again closes by Esc and the list by its close button.
// The card's choosers ("..." of the make and the model) open their lists in front with the company's rows, and the
// row chosen by Enter sets its fields, a make chosen clearing the model; the VIN's letters
// typed appear upper-cased; the vendor's chooser on "Доставчик" sets the vendor's id, code and name; OK saves them.
#include "service/items/uServiceItem.h"
#include "testkit/QtMenuRun.h"

#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

namespace QtServiceItemMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtServiceItemMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("service-item-menu-qt"));
        writeIni();
    }
    // Opens a screen by a click on its node of the sales area (tree 5).
    template <class T> static T *openFromSales(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    static TfEdServiceItem *openCard(TfBrServiceItem *list, const QString &id)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        EXPECT_FALSE(d->Eof()) << id.toStdString();
        d->First();
        re::ProcessPending();
        EXPECT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        EXPECT_EQ(d->FieldByName(QStringLiteral("Id"))->AsString(), id);
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdServiceItem *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceItem>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        return card;
    }
    // The "..." of the card's editor of the field.
    static TSelectorButton *chooserOf(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (!line || !line->Editor) return nullptr;
        auto *editor = static_cast<TWinControl *>(line->Editor);
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
        return nullptr;
    }
    static TfBase *mdiScreen(int formId)
    {
        for (int i = 0; fMain && i < fMain->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(fMain->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return dynamic_cast<TfBase *>(fMain->MDIChildren(i));
        return nullptr;
    }
    // "..." of the field: the list of the FormID in front with the rows given (all the rows' Ids, in their order);
    // the row of the Id clicked and chosen by Enter (or its "Избор" button clicked); the list gone.
    static void choose(TfBase *card, const char *field, int formId, const QStringList &rows, const QString &id,
                       bool byButton = false)
    {
        SCOPED_TRACE(field);
        TSelectorButton *button = chooserOf(card, field);
        ASSERT_NE(button, nullptr) << "no \"...\"";
        scrollTo(TQtUIService::WidgetOf(button));
        ASSERT_TRUE(re::Click(button));
        TfBase *list = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                return (list = mdiScreen(formId)) != nullptr && re::IsWindowShown(list) && list->cdsMaster->Active();
            },
            "the chooser's list"));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return re::FormInFront() == list; }, "the list in front"));
        QStringList ids;
        int row = -1;
        TDataSet *d = list->cdsMaster;
        for (d->First(); !d->Eof(); d->Next()) {
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) row = ids.size();
            ids << d->FieldByName(QStringLiteral("Id"))->AsString();
        }
        if (!rows.isEmpty()) EXPECT_EQ(ids, rows);
        ASSERT_GE(row, 0) << id.toStdString();
        d->First();
        re::ProcessPending();
        auto *grid = dynamic_cast<TwwDBGrid *>(list->FindComponent(QStringLiteral("dbgMaster")));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(grid, row)));
        ASSERT_TRUE(QtHelpers::waitUntil([d, id] { return d->FieldByName(QStringLiteral("Id"))->AsString() == id; },
                                         "the row clicked"));
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("service_item_chooser_") + QLatin1String(field));
        if (byButton) {
            auto *choose = dynamic_cast<TControl *>(list->FindComponent(QStringLiteral("btnOK")));
            ASSERT_NE(choose, nullptr);
            EXPECT_EQ(choose->Caption(), s("Избор"));
            ASSERT_TRUE(re::Click(choose));
        } else {
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        }
        ASSERT_TRUE(QtHelpers::waitUntil([formId] { return mdiScreen(formId) == nullptr; }, "the row chosen"));
        re::ProcessPending();
    }
    // The field's editor clicked, its text selected and taken away by Backspace.
    static void clearByKeys(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        ASSERT_TRUE(line && line->Editor) << field;
        auto *editor = static_cast<TControl *>(line->Editor);
        scrollTo(TQtUIService::WidgetOf(editor));
        ASSERT_TRUE(re::Click(editor));
        auto *edit = TQtUIService::WidgetOf(editor)->findChild<QLineEdit *>();
        if (!edit) edit = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(editor));
        ASSERT_NE(edit, nullptr) << field;
        ASSERT_TRUE(QtHelpers::waitUntil([edit] { return edit->hasFocus(); }, "the editor focused"));
        edit->selectAll();
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Backspace));
        re::ProcessPending();
    }
    static void scrollTo(QWidget *widget)
    {
        for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) area->ensureWidgetVisible(widget, 0, 0);
        re::ProcessPending();
    }
};
}   // namespace

TEST_F(QtServiceItemMenuTest, ARegistrationNumberTypedByKeysKeepsItsCharactersAndIsSavedUpperCasedByOk)
{
    const bool ran = runClient([this] {
        auto *list = openFromSales<TfBrServiceItem>(s("Сервизни изделия"));
        ASSERT_NE(list, nullptr);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("service_item_list"));
        TfEdServiceItem *card = openCard(list, s("СИ000002"));
        ASSERT_NE(card, nullptr);

        auto *reg = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edRegistrationNo")));
        ASSERT_NE(reg, nullptr);
        scrollTo(TQtUIService::WidgetOf(reg));
        ASSERT_TRUE(re::Click(reg));
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(reg));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the registration box focused"));
        line->selectAll();
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Delete));
        const struct {
            Qt::Key key;
            const char *text;
        } keys[] = {{Qt::Key_C, "c"}, {Qt::Key_A, "a"},      {Qt::Key_Space, " "}, {Qt::Key_Minus, "-"},
                    {Qt::Key_7, "7"}, {Qt::Key_Period, "."}, {Qt::Key_1, "1"},     {Qt::Key_B, "b"}};
        for (const auto &k : keys) ASSERT_TRUE(re::PressKey(card, k.key, Qt::NoModifier, QString::fromLatin1(k.text)));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_unknown, Qt::NoModifier, s("Ж")));
        re::ProcessPending();
        EXPECT_EQ(line->text(), QStringLiteral("ca 71b"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_item_card"));

        scrollTo(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceItem>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT RegistrationNo FROM N_SrvItem WHERE Comp_Id = '1' AND Id = 'СИ000002'")),
                  QStringLiteral("CA 71B"));

        card = openCard(list, s("СИ000002"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

// A vehicle whose make and model were lost (cleared beside the client) keeps its upper-case VIN: its colour typed
// and OK clicked, the save writes the VIN back and its template gives the make and the model again, saved.
TEST_F(QtServiceItemMenuTest, OkFillsAnEmptyMakeAndModelFromTheVinsTemplate)
{
    execute(s("UPDATE N_SrvItem SET Make_Id = NULL, Model_Id = NULL WHERE Comp_Id = '1' AND Id = 'СИ000002'"));
    ASSERT_EQ(stored(s("SELECT ifnull(Make_Id, '') || '|' || ifnull(Model_Id, '') || '|' || SerialNo FROM N_SrvItem "
                       "WHERE Comp_Id = '1' AND Id = 'СИ000002'")),
              QStringLiteral("||WVWZZZ1KZ8W123456"));
    const bool ran = runClient([this] {
        auto *list = openFromSales<TfBrServiceItem>(s("Сервизни изделия"));
        ASSERT_NE(list, nullptr);
        TfEdServiceItem *card = openCard(list, s("СИ000002"));
        ASSERT_NE(card, nullptr);
        // Its colour typed (the card in edit), then OK.
        auto *colour = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edColour")));
        ASSERT_NE(colour, nullptr);
        scrollTo(TQtUIService::WidgetOf(colour));
        ASSERT_TRUE(re::Click(colour));
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(colour));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the colour box focused"));
        line->selectAll();
        for (const char *letter : {"с", "и", "н"})
            ASSERT_TRUE(re::PressKey(card, Qt::Key_unknown, Qt::NoModifier, s(letter)));
        re::ProcessPending();
        scrollTo(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceItem>() == nullptr; }, "the card closed by OK"));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(s("SELECT Colour || '|' || ifnull(Make_Id, '-') || '|' || ifnull(Model_Id, '-') FROM N_SrvItem "
                       "WHERE Comp_Id = '1' "
                       "AND Id = 'СИ000002'")),
              s("син|1|11"));
}

TEST_F(QtServiceItemMenuTest, TheCardsChoosersOpenTheirListsAndTheRowChosenSetsItsFields)
{
    const bool ran = runClient([this] {
        auto *list = openFromSales<TfBrServiceItem>(s("Сервизни изделия"));
        ASSERT_NE(list, nullptr);
        TfEdServiceItem *card = openCard(list, s("СИ000002"));
        ASSERT_NE(card, nullptr);
        TDataSet *m = card->cdsMaster;
        auto value = [m](const char *field) { return m->FieldByName(QString::fromLatin1(field))->AsString(); };
        const QString vin = value("SerialNo");
        ASSERT_FALSE(vin.isEmpty());

        // The make taken away by Backspace takes its description with it.
        clearByKeys(card, "Make_Id");
        EXPECT_EQ(value("Make_Id"), QString());
        EXPECT_EQ(value("N_MakeAndModel_MakeDescr"), QString());
        // The company's makes: the one chosen and its description in.
        choose(card, "Make_Id", 2550, {"1", "2", "3", "VOSTREL"}, QStringLiteral("2"));
        EXPECT_EQ(value("Make_Id"), QStringLiteral("2"));
        EXPECT_EQ(value("N_MakeAndModel_MakeDescr"), s("Тамбор"));
        EXPECT_EQ(value("Model_Id"), QString());
        EXPECT_EQ(value("N_MakeAndModel_ModelDescr"), QString());
        // The company's models; the one chosen with its descriptions, the VIN typed stays.
        choose(card, "Model_Id", 10484, {"11", "12", "21", "KST"}, QStringLiteral("21"));
        EXPECT_EQ(value("Model_Id"), QStringLiteral("21"));
        EXPECT_EQ(value("N_MakeAndModel_ModelDescr"), s("Октан"));
        EXPECT_EQ(value("N_MakeAndModel_SubModelDescr"), s("Октан 1.4 седан"));
        EXPECT_EQ(value("SerialNo"), vin);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_item_make_model_chosen"));
        // The VIN's letters typed in lower case appear upper-cased.
        auto *vinEdit = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edSerialNo")));
        ASSERT_NE(vinEdit, nullptr);
        scrollTo(TQtUIService::WidgetOf(vinEdit));
        ASSERT_TRUE(re::Click(vinEdit));
        auto *vinLine = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(vinEdit));
        ASSERT_NE(vinLine, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([vinLine] { return vinLine->hasFocus(); }, "the VIN box focused"));
        vinLine->selectAll();
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Delete));
        for (const auto &[key, text] :
             {std::pair{Qt::Key_T, "t"}, {Qt::Key_M, "m"}, {Qt::Key_B, "b"}, {Qt::Key_9, "9"}})
            ASSERT_TRUE(re::PressKey(card, key, Qt::NoModifier, QString::fromLatin1(text)));
        re::ProcessPending();
        EXPECT_EQ(vinLine->text(), QStringLiteral("TMB9"));

        // The vendor's chooser on "Доставчик", its tab clicked: the contragent chosen with its code and name.
        bool tabbed = false;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count() && !tabbed; ++i)
                if (b->tabText(i).remove(u'&') == s("Доставчик")) tabbed = re::ClickTab(b, i);
        ASSERT_TRUE(tabbed);
        re::ProcessPending();
        choose(card, "N_Vendor_Code", 410, {}, QStringLiteral("2"), true);
        EXPECT_EQ(value("Vendor_Id"), QStringLiteral("2"));
        EXPECT_EQ(value("N_Vendor_Code"), QStringLiteral("K-0002"));
        EXPECT_EQ(value("N_Vendor_Name"), s("Стройинвест Варна АД"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_item_vendor_chosen"));

        scrollTo(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceItem>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT Make_Id || '/' || Model_Id || '/' || SerialNo || '/' || Vendor_Id FROM N_SrvItem "
                           "WHERE Comp_Id = '1' AND Id = 'СИ000002'")),
                  QStringLiteral("2/21/TMB9/2"));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtServiceItemMenuTestUnit
