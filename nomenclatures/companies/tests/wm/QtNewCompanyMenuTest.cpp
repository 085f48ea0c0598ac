// The new-company wizard (433) in the running client under a real window manager, against the server program, opened
// from the main window's nomenclatures tree ("Организация", "Нова компания") as the user opens it (pictures in
// <build>/screenshots): the company's code takes no more characters than the company's key holds; a business-group
// type typed into its box and the box left by Tab opens the chooser of the types that hold the text, titled by its
// screen, while the wizard stays usable, and the type chosen there fills the box; the type's and the city's "..." lie
// inside their boxes; a company the server refuses is refused with the server's reason. Nothing is stored by a
// refused copy. The wizard closes by Esc and by its close button. The business groups' card (110) from the same folder
// shows its type and city by their names.
#include "nomenclatures/companies/uCopyCompanyWizard.h"
#include "nomenclatures/companies/uEdBGroups.h"

#include "appserver/db/Database.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QMdiSubWindow>

namespace QtNewCompanyMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

struct Kit : QtTest {
    using QtTest::waitFocus;
};

class QtNewCompanyMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("new-company-menu-wm")); }
    // The wizard, by a click on its node of the nomenclatures tree.
    static TfCopyCompanyWizard *openWizard()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : tw->findItems(QStringLiteral("Нова компания"), Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == QStringLiteral("Организация")) item = i;
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        TfCopyCompanyWizard *wizard = nullptr;
        QtHelpers::waitUntil(
            [&wizard] {
                return (wizard = FindOpenScreen<TfCopyCompanyWizard>()) != nullptr && re::IsWindowShown(wizard);
            },
            "the wizard shown");
        return wizard;
    }
    // The business groups' card (110), by a click on "Обекти" of the organisation's folder.
    static TfEdBGroups *openBusinessGroups()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : tw->findItems(QStringLiteral("Обекти"), Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == QStringLiteral("Организация")) item = i;
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        TfEdBGroups *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdBGroups>()) != nullptr && re::IsWindowShown(card) &&
                    card->cdsMaster->Active() && !card->cdsMaster->IsEmpty();
            },
            "the business groups shown");
        return card;
    }
    // The text the card's editor of the field shows.
    static QString shownText(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (!line || !line->Editor) return QStringLiteral("<no editor>");
        auto *edit = dynamic_cast<TDBEdit *>(static_cast<TControl *>(line->Editor));
        return edit ? edit->Text() : QStringLiteral("<not an edit>");
    }
    // Types the text into the box as the keyboard does, after a click that gives the box the focus.
    static bool typeInto(TfCopyCompanyWizard *w, TEdit *box, const QString &text)
    {
        if (!re::Click(box) || !Kit::waitFocus(TQtUIService::WidgetOf(box))) return false;
        if (!re::PressKey(w, Qt::Key_A, Qt::ControlModifier)) return false;   // over what the box holds
        for (QChar c : text) {
            const QChar key = c.toUpper();
            if (!re::PressKey(w, Qt::Key(key.unicode()), Qt::NoModifier, QString(c))) return false;
            re::ProcessPending();
        }
        return true;
    }
    // Fills the first page (company code and name) and goes on to the business group's page.
    static bool firstPage(TfCopyCompanyWizard *w, const QString &code)
    {
        if (!typeInto(w, w->eCompanyCode, code) || !typeInto(w, w->eCompanyName, QStringLiteral("Test"))) return false;
        if (!re::Click(w->btnNext)) return false;
        return QtHelpers::waitUntil([w] { return w->PageNo() == 1; }, "the business group's page");
    }
};
}   // namespace

// A code of twelve characters typed into "Код" keeps its first ten. On the business group's page, "1" typed into
// "Обект тип" and Tab: the chooser of the types (112) opens on a new type, titled "Типове обекти", in front, while the
// event loop runs on; closed, it chose nothing. "С" typed there and Tab: the chooser lists the types holding the
// letter. "Избор" on the second type fills the
// box and the chooser is gone. Esc closes the wizard.
TEST_F(QtNewCompanyMenuTest, ATypedTypeOpensItsTitledChooserOnceTheBoxIsLeftAndTheCodeKeepsTheKeysSize)
{
    const bool ran = runClient([&] {
        TfCopyCompanyWizard *w = openWizard();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(typeInto(w, w->eCompanyCode, QStringLiteral("ABCDEFGHIJKL")));
        EXPECT_EQ(w->eCompanyCode->Text(), QStringLiteral("ABCDEFGHIJ"));
        ASSERT_TRUE(typeInto(w, w->eCompanyName, QStringLiteral("Test")));
        ASSERT_TRUE(re::Click(w->btnNext));
        ASSERT_TRUE(QtHelpers::waitUntil([w] { return w->PageNo() == 1; }, "the business group's page"));
        ASSERT_TRUE(typeInto(w, w->eBGCode, QStringLiteral("OB1")));
        ASSERT_TRUE(typeInto(w, w->eBGName, QStringLiteral("Obekt")));
        // A code no type has: the chooser opens on a new type.
        ASSERT_TRUE(typeInto(w, w->eBGType, QStringLiteral("1")));
        ASSERT_TRUE(re::PressKey(w, Qt::Key_Tab));
        TfBaseEditGridSmall *chooser = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&chooser] {
                return (chooser = FindOpenScreen<TfBaseEditGridSmall>()) != nullptr && re::IsWindowShown(chooser);
            },
            "the chooser of a new type"));
        // The event loop runs on: the two windows do not take the activation from each other.
        re::RunEventLoop(500);
        ASSERT_TRUE(
            QtHelpers::waitUntil([chooser] { return re::FrontMdiChild(fMain) == chooser; }, "the new type's chooser"));
        EXPECT_EQ(chooser->Caption(), QStringLiteral("Типове обекти"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("new_company_new_type_chooser"));
        chooser->cdsMaster->Cancel();   // the untouched new type, so that the window closes without a question
        ASSERT_TRUE(Menu::closeByButton(chooser));
        EXPECT_TRUE(w->cdsBGroup->FieldByName(QStringLiteral("BGType_Id"))->AsString().isEmpty());

        // A letter several types hold: the chooser lists them.
        ASSERT_TRUE(typeInto(w, w->eBGType, QStringLiteral("С")));
        ASSERT_TRUE(re::PressKey(w, Qt::Key_Tab));
        chooser = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&chooser] {
                return (chooser = FindOpenScreen<TfBaseEditGridSmall>()) != nullptr && re::IsWindowShown(chooser) &&
                    chooser->cdsMaster->Active();
            },
            "the types' chooser"));
        // The event loop runs on: the two windows do not take the activation from each other.
        re::RunEventLoop(500);
        ASSERT_TRUE(QtHelpers::waitUntil([chooser] { return re::FrontMdiChild(fMain) == chooser; },
                                         "the chooser "
                                         "in front"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("new_company_type_chooser"));
        EXPECT_EQ(chooser->Caption(), QStringLiteral("Типове обекти"));
        if (auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(chooser)))
            EXPECT_EQ(sub->windowTitle(), QStringLiteral("Типове обекти"));
        QStringList types;
        TDataSet *d = chooser->cdsMaster;
        for (d->First(); !d->Eof(); d->Next()) types << d->FieldByName(QStringLiteral("Id"))->AsString();
        types.sort();
        EXPECT_EQ(types, (QStringList{QStringLiteral("ОФИС"), QStringLiteral("СЕРВИЗ"), QStringLiteral("СКЛАД")}))
            << types.join(u'|').toStdString();
        d->First();
        d->Next();
        const QString chosen = d->FieldByName(QStringLiteral("Id"))->AsString();
        auto *select = dynamic_cast<TControl *>(chooser->FindComponent(QStringLiteral("btnOk")));
        ASSERT_NE(select, nullptr);
        ASSERT_TRUE(re::Click(select));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfBaseEditGridSmall>() == nullptr; }, "the chooser gone"));
        ASSERT_TRUE(QtHelpers::waitUntil([w, chosen] { return w->eBGType->Text() == chosen; }, "the type chosen"));
        EXPECT_EQ(w->cdsBGroup->FieldByName(QStringLiteral("BGType_Id"))->AsString(), chosen);
        re::RunEventLoop(300);
        EXPECT_EQ(FindOpenScreen<TfBaseEditGridSmall>(), nullptr) << "no chooser comes back";
        EXPECT_TRUE(Menu::closeByEsc(w));
    });
    EXPECT_TRUE(ran);
}

// "Обекти" from the menu on company 1's head office: its type and city read as their names beside their codes
// ("Офис", "София"), not as the codes alone. The type rubbed out, its "..." lists every type; "Избор" on "СКЛАД" puts the
// code and "Склад" on the card, and OK stores the code. The card opened again shows the new type's name and closes
// by Esc.
TEST_F(QtNewCompanyMenuTest, TheBusinessGroupShowsItsTypeAndCityByNameAndTakesATypeFromItsList)
{
    const QString storedType =
        QStringLiteral("SELECT BusinessGroupType_Id FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'");
    const bool ran = runClient([&] {
        TfEdBGroups *card = openBusinessGroups();
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString(), QStringLiteral("1"));
        ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("1"));
        re::ProcessPending();
        EXPECT_EQ(shownText(card, "BusinessGroupType_Id"), QStringLiteral("ОФИС"));
        EXPECT_EQ(shownText(card, "BusinessGroupType_Name"), QStringLiteral("Офис"));
        EXPECT_EQ(shownText(card, "City_ID"), QStringLiteral("СОФ"));
        EXPECT_EQ(shownText(card, "City_Name"), QStringLiteral("София"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("business_group_type_and_city"));

        const TFieldLine *type = card->FieldLine(QStringLiteral("BusinessGroupType_Id"));
        ASSERT_TRUE(type && type->Editor);
        // The code rubbed out from its end, one Backspace a character: the list then offers every type.
        ASSERT_TRUE(re::Click(static_cast<TControl *>(type->Editor)));
        QWidget *typedInto = TQtUIService::WidgetOf(static_cast<TControl *>(type->Editor));
        ASSERT_TRUE(QtHelpers::waitUntil([typedInto] { return typedInto && typedInto->hasFocus(); }, "in focus"));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(re::PressKey(card, Qt::Key_Backspace));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->FieldByName(QStringLiteral("BusinessGroupType_Id"))->AsString().isEmpty();
            },
            "the type emptied"));
        TSelectorButton *button = nullptr;
        auto *editor = static_cast<TWinControl *>(type->Editor);
        for (int i = 0; i < editor->ComponentCount() && !button; ++i)
            button = dynamic_cast<TSelectorButton *>(editor->Components(i));
        ASSERT_NE(button, nullptr) << "\"Тип обект\" has no \"...\"";
        ASSERT_TRUE(re::Click(button));
        TfBaseEditGridSmall *chooser = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&chooser] {
                return (chooser = FindOpenScreen<TfBaseEditGridSmall>()) != nullptr && re::IsWindowShown(chooser) &&
                    chooser->cdsMaster->Active() && chooser->cdsMaster->RecordCount() > 0;
            },
            "the types' list"));
        EXPECT_EQ(chooser->cdsMaster->RecordCount(), 4);
        ASSERT_TRUE(chooser->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("СКЛАД")), {}));
        re::ProcessPending();
        auto *select = dynamic_cast<TControl *>(chooser->FindComponent(QStringLiteral("btnOk")));
        ASSERT_NE(select, nullptr);
        ASSERT_TRUE(re::Click(select));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfBaseEditGridSmall>() == nullptr; }, "the list gone"));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] { return shownText(card, "BusinessGroupType_Name") == QStringLiteral("Склад"); }, "the name"))
            << shownText(card, "BusinessGroupType_Name").toStdString();
        EXPECT_EQ(shownText(card, "BusinessGroupType_Id"), QStringLiteral("СКЛАД"));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdBGroups>() == nullptr; }, "saved, closed"));

        card = openBusinessGroups();
        ASSERT_NE(card, nullptr);
        re::ProcessPending();
        EXPECT_EQ(shownText(card, "BusinessGroupType_Name"), QStringLiteral("Склад"));
        EXPECT_TRUE(Menu::closeByEsc(card));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(storedType), QStringLiteral("СКЛАД"));
}

// A company whose code is taken: the wizard filled to its end, "Ok" is refused with the server's reason ("… вече
// съществува"), the wizard stays and nothing is stored; its close button closes it.
TEST_F(QtNewCompanyMenuTest, ACompanyTheServerRefusesIsRefusedWithTheServersReason)
{
    const QString companies = QStringLiteral("SELECT count(*) FROM N_Company");
    const QString before = stored(companies);
    QString told;
    const bool ran = runClient([&] {
        TfCopyCompanyWizard *w = openWizard();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(firstPage(w, QStringLiteral("2")));   // the demo's second company
        ASSERT_TRUE(typeInto(w, w->eBGCode, QStringLiteral("OB1")));
        ASSERT_TRUE(typeInto(w, w->eBGName, QStringLiteral("Obekt")));
        const std::pair<TButton *, TEdit *> choosers[] = {{w->btnSelBGType, w->eBGType}, {w->btnSelBGCity, w->eBGCity}};
        for (const auto &[button, edit] : choosers) {
            TEdit *box = edit;
            // The "..." button lies inside its box, at its right end.
            QWidget *bw = TQtUIService::WidgetOf(button);
            QWidget *ew = TQtUIService::WidgetOf(edit);
            ASSERT_TRUE(bw && ew);
            const QRect inBox(ew->mapTo(ew->window(), QPoint(0, 0)), ew->size());
            const QRect at(bw->mapTo(bw->window(), QPoint(0, 0)), bw->size());
            EXPECT_TRUE(inBox.contains(at)) << button->Name().toStdString();
            ASSERT_TRUE(re::Click(button));
            TfBaseEditGridSmall *chooser = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&chooser] {
                    return (chooser = FindOpenScreen<TfBaseEditGridSmall>()) != nullptr && re::IsWindowShown(chooser) &&
                        chooser->cdsMaster->Active() && chooser->cdsMaster->RecordCount() > 0;
                },
                "a chooser"));
            auto *select = dynamic_cast<TControl *>(chooser->FindComponent(QStringLiteral("btnOk")));
            ASSERT_NE(select, nullptr);
            ASSERT_TRUE(re::Click(select));
            ASSERT_TRUE(QtHelpers::waitUntil([box] { return !box->Text().isEmpty(); }, "a choice"));
            ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfBaseEditGridSmall>() == nullptr; },
                                             "the chooser gone"));
        }
        ASSERT_TRUE(re::Click(w->btnNext));
        ASSERT_TRUE(QtHelpers::waitUntil([w] { return w->PageNo() == 2; }, "the user's page"));
        ASSERT_TRUE(typeInto(w, w->eEmployee, QStringLiteral("Ivan")));
        ASSERT_TRUE(typeInto(w, w->eUser, QStringLiteral("NEWU")));
        ASSERT_TRUE(typeInto(w, w->ePassword, QStringLiteral("pw")));
        ASSERT_TRUE(typeInto(w, w->ePassword2, QStringLiteral("pw")));
        for (int page : {3, 4}) {
            ASSERT_TRUE(re::Click(w->btnNext));
            ASSERT_TRUE(QtHelpers::waitUntil([w, page] { return w->PageNo() == page; }, "the next page"));
        }
        Menu::answer(QMessageBox::Ok, &told);
        ASSERT_TRUE(re::Click(w->btnNext));   // "Ok"
        ASSERT_TRUE(QtHelpers::waitUntil([&told] { return !told.isEmpty(); }, "the refusal"));
        re::RunEventLoop(300);
        EXPECT_EQ(FindOpenScreen<TfCopyCompanyWizard>(), w) << "the wizard stays";
        EXPECT_TRUE(Menu::closeByButton(w));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(told.contains(QStringLiteral("Грешка при създаване на компанията!"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Компания с код 2 вече съществува"))) << told.toStdString();
    EXPECT_EQ(stored(companies), before);
}

}   // namespace QtNewCompanyMenuTestUnit
