// Renders a sample form with every control kind and the main window with its MDI area offscreen, checks what
// the widgets show against the model and saves the pictures to <build>/screenshots.
#include "testkit/QtFixture.h"

#include "platform/ui/AdvGlowButton.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/data/Field.h"
#include "platform/ui/Grids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPeersAdv.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QBuffer>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtRenderingTestUnit {

// GoogleTest takes ownership of the environment and runs its set-up before the first test. The
// static is there so that the registration happens during static initialisation, ahead of the test
// run; nothing reads the pointer afterwards.
static ::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace {

// Owner and parent are separate on purpose: the owner (here a form) decides the lifetime, the
// parent decides where the control is drawn. A label inside the group box, for example, has the
// form as owner and the group as parent. T needs a constructor that takes just the owner. For a
// control that is aligned afterwards, part of the bounds given here is only a starting value.
template <class T> T *make(TComponent *owner, TWinControl *parent, const QString &name, int l, int t, int w, int h)
{
    auto *c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

// A small picture for the glow button: a green disc, as PNG bytes.
QByteArray discPng()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the fill comes before any drawing; it also leaves
    // the corners around the disc transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 150, 60));
    p.setPen(Qt::NoPen);
    // The 14 by 14 ellipse starting at (1, 1) leaves a margin of one pixel on each side of the 16
    // by 16 picture, so the smoothed edge is not cut off.
    p.drawEllipse(1, 1, 14, 14);
    // The painter has to let go of the image before the image is encoded below.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into the byte array, so the PNG is in the returned value once the
    // save has run.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A form with one control of every kind, captions in Bulgarian.
class TSampleForm : public TForm {
public:
    // Builds the whole model without showing it, which lets a test change controls or handlers
    // before the first drawing. Each control has the form as owner, so freeing the form is the
    // only clean-up a test does. The captions, indexes and record values set here are the ones the
    // tests compare with, so a change here has to be matched there.
    explicit TSampleForm(TComponent *owner) : TForm(owner)
    {
        SetName(QStringLiteral("fSample"));
        SetCaption(QStringLiteral("Всички контроли"));
        SetBounds(0, 0, 1000, 660);

        // For the aligned controls only the size across the edge matters: the 34 is the panel's
        // height, while the width of 100 gives way to that of the client area. The layout test
        // relies on this when it expects the pages to begin at the top panel's height.
        top = make<TPanel>(this, this, QStringLiteral("pTop"), 0, 0, 100, 34);
        top->SetAlign(alTop);
        top->SetCaption(QStringLiteral("Заглавен панел"));
        status = make<TStatusBar>(this, this, QStringLiteral("sbMain"), 0, 0, 100, 22);
        status->SetAlign(alBottom);
        status->AddPanel(QStringLiteral("Потребител: Иван"), 160);
        status->AddPanel(QStringLiteral("ФИЛТЪР"), 80);
        status->AddPanel(QStringLiteral("Готово"), 100);

        // The floating panel of the document screens: captioned, collapsible, with an inspector bar.
        pFloat = make<TAdvPanel>(this, this, QStringLiteral("pFloat"), 0, 0, 200, 100);
        pFloat->SetAlign(alRight);
        pFloat->SetCaptionText(QStringLiteral("Бързи връзки"));
        // Made after the floating panel and aligned to the same edge, so it lies on the panel's
        // inner side. The layout test checks this order: the splitter's right edge is the panel's
        // left edge, and the pages end where the splitter begins.
        sFloat = make<TAdvSplitter>(this, this, QStringLiteral("sFloat"), 0, 0, 4, 100);
        sFloat->SetAlign(alRight);
        ibFloat = make<TInspectorBar>(this, pFloat, QStringLiteral("ibFloat"), 0, 0, 100, 100);
        ibFloat->SetAlign(alClient);
        TInspectorPanel *p1 = ibFloat->AddPanel(QStringLiteral("Документ"));
        TInspectorItem *i1 = p1->AddItem(QStringLiteral("Сума"), ptFloat);
        i1->SetTextValue(QStringLiteral("1 250.40"));
        TInspectorItem *i2 = p1->AddItem(QStringLiteral("Редове"), ptInteger);
        i2->SetIntValue(12);
        TInspectorPanel *p2 = ibFloat->AddPanel(QStringLiteral("Артикул"));
        p2->AddItem(QStringLiteral("Наличност"), ptText)->SetTextValue(QStringLiteral("34 бр."));

        pages = make<TPageControl>(this, this, QStringLiteral("pcMain"), 0, 0, 100, 100);
        pages->SetAlign(alClient);
        tsMain = make<TTabSheet>(this, pages, QStringLiteral("tsMain"), 0, 0, 10, 10);
        // Being a child of the page control is not relied on to make a sheet one of its pages; the
        // sheet is joined explicitly. The sheets are joined in tab order, so tsMain is tab 0 and
        // tsOther tab 1, the index the test switches to.
        tsMain->SetPageControl(pages);
        tsMain->SetCaption(QStringLiteral("Основни"));
        tsOther = make<TTabSheet>(this, pages, QStringLiteral("tsOther"), 0, 0, 10, 10);
        tsOther->SetPageControl(pages);
        tsOther->SetCaption(QStringLiteral("Контакти"));
        pages->SetActivePage(tsMain);

        label = make<TLabel>(this, tsMain, QStringLiteral("lName"), 10, 12, 90, 18);
        // The ampersand marks the access key and is not drawn: the test expects the label to show
        // the text without it.
        label->SetCaption(QStringLiteral("&Име:"));
        edit = make<TEdit>(this, tsMain, QStringLiteral("eName"), 100, 8, 180, 24);
        edit->SetText(QStringLiteral("Търговска къща ООД"));
        make<TLabel>(this, tsMain, QStringLiteral("lNote"), 10, 42, 90, 18)->SetCaption(QStringLiteral("Бележка:"));
        memo = make<TMemo>(this, tsMain, QStringLiteral("mNote"), 100, 38, 180, 60);
        memo->SetText(QStringLiteral("Първи ред\r\nВтори ред"));
        button = make<TButton>(this, tsMain, QStringLiteral("bSave"), 10, 108, 120, 28);
        button->SetCaption(QStringLiteral("Запиши"));
        button->SetDefault(true);
        check = make<TCheckBox>(this, tsMain, QStringLiteral("cbBlocked"), 140, 110, 140, 22);
        check->SetCaption(QStringLiteral("Блокиран"));
        check->SetChecked(true);
        radio = make<TRadioButton>(this, tsMain, QStringLiteral("rbPerson"), 10, 142, 130, 22);
        radio->SetCaption(QStringLiteral("Физ. лице"));
        radio->SetChecked(true);
        combo = make<TComboBox>(this, tsMain, QStringLiteral("cbType"), 140, 142, 140, 24);
        combo->Items()->Add(QStringLiteral("Клиент"));
        combo->Items()->Add(QStringLiteral("Доставчик"));
        // The index counts from zero and refers to the items just added, so the items come first;
        // 1 chooses the second one.
        combo->SetItemIndex(1);
        list = make<TListBox>(this, tsMain, QStringLiteral("lbCities"), 10, 172, 130, 80);
        list->Items()->Assign(QStringList{QStringLiteral("София"), QStringLiteral("Пловдив"), QStringLiteral("Варна")});
        list->SetItemIndex(1);
        checkList = make<TCheckListBox>(this, tsMain, QStringLiteral("clbRights"), 150, 172, 130, 80);
        checkList->Items()->Assign(QStringList{QStringLiteral("Четене"), QStringLiteral("Запис")});
        checkList->SetChecked(0, true);

        group = make<TGroupBox>(this, tsMain, QStringLiteral("gbBank"), 300, 8, 250, 110);
        group->SetCaption(QStringLiteral("Банкова сметка"));
        make<TLabel>(this, group, QStringLiteral("lIban"), 10, 30, 40, 18)->SetCaption(QStringLiteral("IBAN"));
        make<TEdit>(this, group, QStringLiteral("eIban"), 60, 26, 170, 24)
            ->SetText(QStringLiteral("BG80BNBG96611020345678"));
        picker = make<TDateTimePicker>(this, group, QStringLiteral("dtpDate"), 60, 60, 170, 24);
        picker->SetDateTime(EncodeDate(2026, 12, 14));
        radioGroup = make<TRadioGroup>(this, tsMain, QStringLiteral("rgKind"), 300, 124, 250, 70);
        radioGroup->SetCaption(QStringLiteral("Вид"));
        radioGroup->Items()->Assign(QStringList{QStringLiteral("Продажба"), QStringLiteral("Доставка")});
        radioGroup->SetColumns(2);
        radioGroup->SetItemIndex(0);
        spin = make<TSpinEdit>(this, tsMain, QStringLiteral("seCopies"), 300, 200, 80, 24);
        spin->SetMaxValue(10);
        spin->SetValue(2);
        progress = make<TProgressBar>(this, tsMain, QStringLiteral("pbLoad"), 390, 200, 160, 22);
        progress->SetPosition(60);
        tabSet = make<TAdvOfficeTabSet>(this, tsMain, QStringLiteral("tsWindows"), 10, 262, 540, 26);
        tabSet->Tabs()->Assign(QStringList{QStringLiteral("Фактури"), QStringLiteral("Склад")});
        tabSet->SetTabIndex(0);

        tree = make<TTreeView>(this, tsMain, QStringLiteral("tvMenu"), 560, 8, 190, 140);
        TTreeNode *root = tree->Items()->Add(nullptr, QStringLiteral("Номенклатури"));
        tree->Items()->AddChild(root, QStringLiteral("Артикули"));
        tree->Items()->AddChild(root, QStringLiteral("Контрагенти"));
        root->Expand(false);
        view = make<TListView>(this, tsMain, QStringLiteral("lvFiles"), 560, 156, 190, 100);
        view->SetViewStyle(vsReport);
        view->AddColumn(QStringLiteral("Файл"), 110);
        view->AddColumn(QStringLiteral("Размер"), 60);
        TListItem *li = view->Add();
        // Caption and sub-items are written straight into the item, so the view is told afterwards
        // that the item has changed.
        li->Caption = QStringLiteral("договор.pdf");
        li->SubItems = QStringList{QStringLiteral("12 KB")};
        view->ItemChanged(li);

        strings = make<TStringGrid>(this, tsMain, QStringLiteral("sgRates"), 10, 296, 260, 100);
        strings->SetColCount(3);
        strings->SetRowCount(3);
        // The arguments are column, row and text. Row 0 holds the headings, so (1, 0) is the
        // heading of column 1 and (2, 1) the rate in the first row under the headings. Column 0
        // gets no text.
        strings->SetCells(1, 0, QStringLiteral("Валута"));
        strings->SetCells(2, 0, QStringLiteral("Курс"));
        strings->SetCells(1, 1, QStringLiteral("EUR"));
        strings->SetCells(2, 1, QStringLiteral("1.95583"));

        // The field definitions have to be complete before the data set is created from them.
        // Their order also gives the grid its columns: Code is 0, Name is 1, Qty is 2, and the
        // test reads headings and cells by these numbers.
        cds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftString, 10);
        cds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 40);
        cds.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftInteger);
        cds.CreateDataSet();
        const char *names[] = {"Масло слънчогледово", "Брашно тип 500", "Захар кристална"};
        // For i = 0, 1, 2 the codes are A1, A2, A3 and the quantities 10, 20, 30, which add up to
        // the 60 given to the grid's footer below. That footer is a fixed text, so a change to the
        // quantities has to be made there as well.
        for (int i = 0; i < 3; ++i) {
            cds.Append();
            cds.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A%1").arg(i + 1));
            cds.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i]));
            cds.FieldByName(QStringLiteral("Qty"))->SetAsInteger((i + 1) * 10);
            cds.Post();
        }
        // After the appends the cursor stands on the last record. Going back to the first is what
        // makes the bound edit show the first name, which the test expects.
        cds.First();
        // The grid takes the column heading from the field's display label; without it the test
        // would not find the Bulgarian heading over the Name column.
        cds.FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("Наименование"));
        ds.SetDataSet(&cds);
        grid = make<TDBGrid>(this, tsMain, QStringLiteral("dbgItems"), 280, 296, 470, 140);
        grid->SetDataSource(&ds);
        grid->SetShowFooter(true);
        grid->SetFooterValue(QStringLiteral("Qty"), QStringLiteral("60"));
        dbEdit = make<TDBEdit>(this, tsMain, QStringLiteral("deName"), 10, 404, 260, 24);
        dbEdit->SetDataSource(&ds);
        dbEdit->SetDataField(QStringLiteral("Name"));
        bevel = make<TBevel>(this, tsMain, QStringLiteral("bvLine"), 10, 440, 740, 4);
        glow = make<TAdvGlowButton>(this, tsMain, QStringLiteral("btnPost"), 10, 452, 130, 30);
        glow->SetCaption(QStringLiteral("Осчетов..."));
        glow->SetHint(QStringLiteral("Осчетоводяване"));
        glow->SetPictureData(discPng());
        rich = make<TRichEdit>(this, tsMain, QStringLiteral("mChanges"), 150, 452, 400, 90);
        rich->SetText(QStringLiteral("Промени във версия 2.4\r\n- нов отчет за ДДС\r\n- по-бързо търсене"));
        rich->SetReadOnly(true);

        make<TLabel>(this, tsOther, QStringLiteral("lPhone"), 10, 10, 90, 18)->SetCaption(QStringLiteral("Телефон"));

        // The second page: the data-aware controls on one contragent record, a picture and an office pager.
        cdsCard.AddFieldDef(QStringLiteral("City"), TFieldType::ftString, 20);
        cdsCard.AddFieldDef(QStringLiteral("Kind"), TFieldType::ftString, 1);
        cdsCard.AddFieldDef(QStringLiteral("Blocked"), TFieldType::ftString, 1);
        cdsCard.AddFieldDef(QStringLiteral("Comment"), TFieldType::ftString, 200);
        cdsCard.AddFieldDef(QStringLiteral("DocDate"), TFieldType::ftDateTime);
        cdsCard.CreateDataSet();
        cdsCard.Append();
        cdsCard.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Пловдив"));
        cdsCard.FieldByName(QStringLiteral("Kind"))->SetAsString(QStringLiteral("C"));
        cdsCard.FieldByName(QStringLiteral("Blocked"))->SetAsString(QStringLiteral("Y"));
        cdsCard.FieldByName(QStringLiteral("Comment"))
            ->SetAsString(QStringLiteral("Плаща до 10-то число\r\nДоставка с куриер"));
        cdsCard.FieldByName(QStringLiteral("DocDate"))->SetAsDateTime(EncodeDate(2026, 3, 15));
        // The record is posted so that the data set is not being edited when a test starts. An
        // edit made by a test can then be cancelled back to exactly these values.
        cdsCard.Post();
        dsCard.SetDataSet(&cdsCard);
        make<TLabel>(this, tsOther, QStringLiteral("lCity"), 10, 44, 90, 18)->SetCaption(QStringLiteral("Град"));
        dbCombo = make<TDBComboBox>(this, tsOther, QStringLiteral("dcbCity"), 100, 40, 180, 24);
        dbCombo->Items()->Assign(
            QStringList{QStringLiteral("София"), QStringLiteral("Пловдив"), QStringLiteral("Варна")});
        dbCombo->SetDataSource(&dsCard);
        dbCombo->SetDataField(QStringLiteral("City"));
        make<TLabel>(this, tsOther, QStringLiteral("lKind"), 10, 76, 90, 18)->SetCaption(QStringLiteral("Тип"));
        pairCombo = make<TwwDBComboBox>(this, tsOther, QStringLiteral("wcbKind"), 100, 72, 180, 24);
        // With the map list on, each item is a text and a stored value separated by a tab. The
        // record's "C" is shown as "Клиент", and choosing item 0 stores "S" and not the text
        // "Доставчик".
        pairCombo->SetMapList(true);
        pairCombo->Items()->Assign(QStringList{QStringLiteral("Доставчик\tS"), QStringLiteral("Клиент\tC")});
        pairCombo->SetDataSource(&dsCard);
        pairCombo->SetDataField(QStringLiteral("Kind"));
        dbCheck = make<TDBCheckBox>(this, tsOther, QStringLiteral("dchBlocked"), 100, 104, 180, 22);
        dbCheck->SetCaption(QStringLiteral("Блокиран"));
        // The field is a string, so the check box needs to know which values stand for its two
        // states. "Y" in the record shows it checked, and a click that clears it stores "N".
        dbCheck->SetValueChecked(QStringLiteral("Y"));
        dbCheck->SetValueUnchecked(QStringLiteral("N"));
        dbCheck->SetDataSource(&dsCard);
        dbCheck->SetDataField(QStringLiteral("Blocked"));
        make<TLabel>(this, tsOther, QStringLiteral("lDocDate"), 10, 138, 90, 18)->SetCaption(QStringLiteral("Дата"));
        dbPicker = make<TDBDateTimePicker>(this, tsOther, QStringLiteral("dtpDocDate"), 100, 134, 180, 24);
        dbPicker->SetDataSource(&dsCard);
        dbPicker->SetDataField(QStringLiteral("DocDate"));
        make<TLabel>(this, tsOther, QStringLiteral("lComment"), 10, 170, 90, 18)
            ->SetCaption(QStringLiteral("Коментар"));
        dbMemo = make<TDBMemo>(this, tsOther, QStringLiteral("dmComment"), 100, 166, 280, 60);
        dbMemo->SetDataSource(&dsCard);
        dbMemo->SetDataField(QStringLiteral("Comment"));
        image = make<TImage>(this, tsOther, QStringLiteral("imgLogo"), 300, 40, 64, 64);
        image->SetPictureData(discPng());
        image->SetStretch(true);
        pager = make<TAdvOfficePager>(this, tsOther, QStringLiteral("opDetails"), 10, 240, 370, 120);
        // The page count is read before the new page is made, so the names come out as ap0 and
        // ap1. Each label's name is built from its page's name, which keeps the names within the
        // form distinct.
        for (const QString &caption : {QStringLiteral("Адрес"), QStringLiteral("Банка")}) {
            auto *page =
                make<TAdvOfficePage>(this, pager, QStringLiteral("ap%1").arg(pager->PageCount()), 0, 0, 10, 10);
            page->SetPageControl(pager);
            page->SetCaption(caption);
            make<TLabel>(this, page, page->Name() + QStringLiteral("Text"), 10, 10, 300, 18)
                ->SetCaption(caption == QStringLiteral("Адрес") ? QStringLiteral("бул. Марица 12, Пловдив")
                                                                : QStringLiteral("BG80BNBG96611020345678"));
        }
        // The first page is chosen only after both have joined the pager, since the call looks it
        // up by index.
        pager->SetActivePage(pager->Pages(0));
    }

    // These pointers are set by the constructor and give the tests direct access to the controls.
    // They do not own anything and must not be used once the form has been freed.
    TPanel *top;
    TStatusBar *status;
    TAdvPanel *pFloat;
    TAdvSplitter *sFloat;
    TInspectorBar *ibFloat;
    TPageControl *pages;
    TTabSheet *tsMain, *tsOther;
    TLabel *label;
    TEdit *edit;
    TMemo *memo;
    TButton *button;
    TCheckBox *check;
    TRadioButton *radio;
    TComboBox *combo;
    TListBox *list;
    TCheckListBox *checkList;
    TGroupBox *group;
    TDateTimePicker *picker;
    TRadioGroup *radioGroup;
    TSpinEdit *spin;
    TProgressBar *progress;
    TAdvOfficeTabSet *tabSet;
    TTreeView *tree;
    TListView *view;
    TStringGrid *strings;
    // The data set and its source are members by value, unlike the controls. Members are destroyed
    // in reverse order, so ds goes before the cds it points to, and both go before the TForm part
    // of the object. Keep each source declared after its data set.
    TClientDataSet cds;
    TDataSource ds;
    TDBGrid *grid;
    TDBEdit *dbEdit;
    TBevel *bevel;
    TAdvGlowButton *glow;
    TRichEdit *rich;
    TClientDataSet cdsCard;
    TDataSource dsCard;
    TDBComboBox *dbCombo;
    TwwDBComboBox *pairCombo;
    TDBCheckBox *dbCheck;
    TDBDateTimePicker *dbPicker;
    TDBMemo *dbMemo;
    TImage *image;
    TAdvOfficePager *pager;
};

// The result is null both when the control has no widget yet and when its widget is of another
// class. A check for non-null therefore also proves which kind of widget the renderer chose for
// the control.
template <class W> W *widget(TControl *c)
{
    return qobject_cast<W *>(TQtUIService::WidgetOf(c));
}

}   // namespace

// Building the model must not create a window or widgets; these come with Show. Other tests depend
// on this when they prepare a form, or register a peer, before showing it.
TEST_F(QtTest, NoWidgetsBeforeTheFormIsShown)
{
    auto *f = new TSampleForm(nullptr);
    EXPECT_EQ(TQtUIService::WindowOf(f), nullptr);
    EXPECT_EQ(TQtUIService::WidgetOf(f->edit), nullptr);
    f->Free();
}

// Goes through the form in stages: the first page, the layout, the second page chosen through its
// tab, then the collapsed floating panel. The stages build on each other, so their order matters.
// A picture is saved for three of these states.
TEST_F(QtTest, SampleFormShowsEveryControlWithItsCaption)
{
    auto *f = new TSampleForm(nullptr);
    f->Show();
    settle(80);
    // An assertion rather than an expectation, because the next line uses the window: on null the
    // test has to stop here instead of crashing.
    ASSERT_NE(TQtUIService::WindowOf(f), nullptr);
    EXPECT_EQ(TQtUIService::WindowOf(f)->windowTitle(), QStringLiteral("Всички контроли"));

    EXPECT_EQ(widget<QLabel>(f->label)->text(), QStringLiteral("Име:"));
    EXPECT_EQ(widget<QLineEdit>(f->edit)->text(), QStringLiteral("Търговска къща ООД"));
    EXPECT_EQ(widget<QPushButton>(f->button)->text(), QStringLiteral("Запиши"));
    EXPECT_TRUE(widget<QCheckBox>(f->check)->isChecked());
    EXPECT_EQ(widget<QComboBox>(f->combo)->currentText(), QStringLiteral("Доставчик"));
    EXPECT_EQ(widget<QListWidget>(f->list)->currentRow(), 1);
    EXPECT_EQ(widget<QListWidget>(f->checkList)->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(widget<QGroupBox>(f->group)->title(), QStringLiteral("Банкова сметка"));
    EXPECT_EQ(widget<QLineEdit>(f->dbEdit)->text(), QStringLiteral("Масло слънчогледово"));
    ASSERT_NE(widget<QPushButton>(f->glow), nullptr);
    EXPECT_EQ(widget<QPushButton>(f->glow)->text(), QStringLiteral("Осчетов..."));
    EXPECT_FALSE(widget<QPushButton>(f->glow)->icon().isNull()) << "the glow button shows its picture";
    ASSERT_NE(widget<QTextEdit>(f->rich), nullptr);
    EXPECT_EQ(widget<QTextEdit>(f->rich)->toPlainText(),
              QStringLiteral("Промени във версия 2.4\n- нов отчет за ДДС\n- по-бързо търсене"));
    EXPECT_TRUE(widget<QTextEdit>(f->rich)->isReadOnly());
    // The grid's widget is a container, so the table is searched for among its children.
    auto *table = widget<QWidget>(f->grid)->findChild<QTableView *>();
    ASSERT_NE(table, nullptr);
    // The three records are all the rows of this model: the footer is switched on but does not
    // count as a row.
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    EXPECT_EQ(table->model()->index(2, 1).data().toString(), QStringLiteral("Захар кристална"));
    auto *tabs = widget<QWidget>(f->pages)->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Контакти"));

    // Alignment: the floating panel on the right edge of the client area, the splitter beside it, the pages in the
    // rest. The client area is the window's, or the controls' least size where the window (here the offscreen
    // screen's width) is smaller, and then scrolls.
    QWidget *client = widget<QWidget>(f->pFloat)->parentWidget();
    ASSERT_NE(client, nullptr);
    EXPECT_GE(client->width(), TQtUIService::WindowOf(f)->width() - 40);
    // The edges are checked from right to left, each against its neighbour. In a client area 1000
    // wide, a panel 200 wide starts at 800, the splitter ends at 800, and the pages end where the
    // splitter starts. Comparing positions with each other keeps the checks valid for a client
    // area of another size.
    EXPECT_EQ(f->pFloat->Left() + f->pFloat->Width(), client->width());
    EXPECT_EQ(f->sFloat->Left() + f->sFloat->Width(), f->pFloat->Left());
    EXPECT_EQ(f->pages->Left() + f->pages->Width(), f->sFloat->Left());
    EXPECT_EQ(f->pages->Top(), f->top->Height());
    EXPECT_EQ(f->status->Top() + f->status->Height(), client->height());
    // Compares the drawn widget with the model's position. The width is written as the designed
    // 200, so a model and a widget that are both wrong in the same way still fail.
    EXPECT_EQ(widget<QWidget>(f->pFloat)->geometry(),
              QRect(f->pFloat->Left(), f->pFloat->Top(), 200, f->pFloat->Height()));

    const QImage shot = TQtUIService::Grab(f);
    ASSERT_FALSE(shot.isNull());
    save(shot, QStringLiteral("sample_form"));

    // The other page shows its controls once chosen; the first page's go.
    tabs->setCurrentIndex(1);
    settle();
    EXPECT_EQ(f->pages->ActivePage(), f->tsOther);
    EXPECT_FALSE(widget<QWidget>(f->tsMain)->isVisible());
    // Qt reports a widget as visible only when its ancestors are shown too, so this covers the
    // page control and the window as well.
    EXPECT_TRUE(widget<QWidget>(f->tsOther)->isVisible());
    // The data-aware controls show the record: the value/text combo its text for the stored value, the check
    // box its checked value, the picker the field's date.
    EXPECT_EQ(widget<QComboBox>(f->dbCombo)->currentText(), QStringLiteral("Пловдив"));
    EXPECT_EQ(widget<QComboBox>(f->pairCombo)->currentText(), QStringLiteral("Клиент"));
    EXPECT_TRUE(widget<QCheckBox>(f->dbCheck)->isChecked());
    ASSERT_NE(widget<QDateTimeEdit>(f->dbPicker), nullptr);
    EXPECT_EQ(widget<QDateTimeEdit>(f->dbPicker)->date(), QDate(2026, 3, 15));
    ASSERT_NE(widget<QPlainTextEdit>(f->dbMemo), nullptr);
    EXPECT_EQ(widget<QPlainTextEdit>(f->dbMemo)->toPlainText(),
              QStringLiteral("Плаща до 10-то число\nДоставка с куриер"));
    ASSERT_NE(widget<QLabel>(f->image), nullptr);
    EXPECT_FALSE(widget<QLabel>(f->image)->pixmap().isNull()) << "the image shows its picture";
    auto *pagerTabs = widget<QWidget>(f->pager)->findChild<QTabBar *>();
    ASSERT_NE(pagerTabs, nullptr);
    EXPECT_EQ(pagerTabs->tabText(1), QStringLiteral("Банка"));
    save(TQtUIService::Grab(f), QStringLiteral("sample_form_data_controls"));

    // Collapsing the floating panel narrows it to its caption bar and gives the room to the pages.
    f->pFloat->SetCollapsed(true);
    settle();
    // Collapsing goes across the panel's width, as it is aligned to the right: what remains is as
    // wide as the caption is high. The pages must still end at the splitter, which shows that the
    // layout was done again.
    EXPECT_EQ(f->pFloat->Width(), f->pFloat->CaptionHeight());
    EXPECT_EQ(f->pages->Left() + f->pages->Width(), f->sFloat->Left());
    save(TQtUIService::Grab(f), QStringLiteral("sample_form_collapsed_panel"));
    f->Free();
    Application()->ProcessMessages();
}

// The forms are designed in Windows fonts; the renderer draws each in a font that is installed, at the size the
// model asks for. The model keeps the designed name.
TEST_F(QtTest, FormsAreDrawnInAnInstalledFontOfTheDesignedSize)
{
    auto *f = new TSampleForm(nullptr);
    // The form is the owner, so this extra label goes with it. It gives the test a second family,
    // another size and a bold style beside the form's default font.
    auto *mono = make<TLabel>(f, f->tsMain, QStringLiteral("lMono"), 300, 296, 160, 18);
    mono->SetCaption(QStringLiteral("Сметка 1234"));
    mono->Font()->SetName(QStringLiteral("Courier New"));
    mono->Font()->SetSize(10);
    mono->Font()->SetStyle(fsBold);
    f->Show();
    settle(80);
    EXPECT_EQ(f->label->Font()->Name(), QStringLiteral("Segoe UI")) << "the model keeps the designed font";
    const QStringList installed = QFontDatabase::families();
    // The size and weight expected for each control; the family is worked out in the loop from the
    // control's own font name.
    struct Case {
        TControl *control;
        int size;
        bool bold;
    };
    for (const Case &c :
         {Case{f->label, 8, false}, Case{f->edit, 8, false}, Case{f->button, 8, false}, Case{mono, 10, true}}) {
        SCOPED_TRACE(c.control->Name().toStdString());
        QWidget *w = TQtUIService::WidgetOf(c.control);
        ASSERT_NE(w, nullptr);
        // The widget's font holds what was asked for, while QFontInfo tells which font Qt really
        // matched. Only the latter can show that an installed family is used.
        const QFontInfo info(w->font());
        EXPECT_TRUE(installed.contains(info.family())) << info.family().toStdString() << " is not installed";
        // The family drawn is the one the substitution resolves to (a generic name such as "Sans Serif" resolves
        // to an installed family).
        QFont substituted(qtconv::SubstituteFontFamily(c.control->Font()->Name()));
        // Size, weight and style hint all take part in Qt's font matching, so the comparison font
        // is given the same ones as the control. The typewriter hint goes only to the Courier New
        // label.
        substituted.setPointSize(c.size);
        substituted.setBold(c.bold);
        if (c.control == mono) substituted.setStyleHint(QFont::TypeWriter);
        EXPECT_EQ(info.family(), QFontInfo(substituted).family());
        EXPECT_EQ(info.pointSize(), c.size);
        EXPECT_EQ(info.bold(), c.bold);
    }
    save(TQtUIService::Grab(f), QStringLiteral("sample_form_fonts"));
    f->Free();
    Application()->ProcessMessages();

    // The substitutions: an installed family stays; a missing Windows font becomes an installed one; a missing
    // family the table does not know keeps its name.
    EXPECT_EQ(qtconv::SubstituteFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    for (const char *windowsFont : {"Segoe UI", "Tahoma", "MS Sans Serif", "Courier New"}) {
        const QString family = QString::fromLatin1(windowsFont);
        // Where the Windows font itself is installed there is nothing to substitute, so the check
        // is left out on such a machine.
        if (QFontDatabase::hasFamily(family)) continue;
        EXPECT_TRUE(QFontDatabase::hasFamily(qtconv::SubstituteFontFamily(family))) << windowsFont;
    }
    EXPECT_EQ(qtconv::SubstituteFontFamily(QStringLiteral("Няма такъв шрифт")), QStringLiteral("Няма такъв шрифт"));
}

// One read-only rule for every editable control: the control's own flag, and for a data-aware control its field
// and dataset. The drawn widget is read-only exactly when the model says so.
TEST_F(QtTest, EditableControlsAreReadOnlyByOneRule)
{
    // One row of the table: which of the three switches is on, and whether a control that has both
    // a flag of its own and a field is then read-only. Each row after the first turns on a single
    // switch, so a failure points to one cause.
    struct Case {
        const char *name;
        bool ownReadOnly;
        bool readOnlyDataSet;
        bool readOnlyField;
        bool expected;
    };
    const Case cases[] = {
        {"writable", false, false, false, false},
        {"own flag", true, false, false, true},
        {"read-only dataset", false, true, false, true},
        {"read-only field", false, false, true, true},
    };
    // Gives 1 or 0 for a known editor and -1 for any other widget, including a combo box without
    // an edit line. As the expected value is only ever 0 or 1, -1 fails the comparison, so an
    // unexpected widget class cannot pass unnoticed. A combo box is judged by its line edit
    // because QComboBox has no read-only state of its own.
    auto widgetReadOnly = [](TControl *c) -> int {
        QWidget *w = TQtUIService::WidgetOf(c);
        if (auto *e = qobject_cast<QLineEdit *>(w)) return e->isReadOnly();
        if (auto *e = qobject_cast<QPlainTextEdit *>(w)) return e->isReadOnly();
        if (auto *e = qobject_cast<QDateTimeEdit *>(w)) return e->isReadOnly();
        if (auto *e = qobject_cast<QComboBox *>(w)) return e->lineEdit() ? e->lineEdit()->isReadOnly() : -1;
        return -1;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *f = new TForm(nullptr);
        f->SetBounds(0, 0, 420, 260);
        // The data set and the source are owned by the form, so freeing the form at the end of the
        // pass removes them and every case starts with new ones.
        auto &cds = *new TClientDataSet(f);
        cds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 40);
        cds.AddFieldDef(QStringLiteral("Note"), TFieldType::ftMemo);
        cds.AddFieldDef(QStringLiteral("Day"), TFieldType::ftDateTime);
        cds.CreateDataSet();
        cds.Append();
        cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Пловдив"));
        cds.FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("Бележка"));
        cds.FieldByName(QStringLiteral("Day"))->SetAsDateTime(EncodeDate(2026, 3, 15));
        cds.Post();
        auto &ds = *new TDataSource(f);
        ds.SetDataSet(&cds);
        auto *edit = make<TDBEdit>(f, f, QStringLiteral("deName"), 10, 10, 180, 24);
        auto *memo = make<TDBMemo>(f, f, QStringLiteral("dmNote"), 10, 40, 180, 60);
        auto *combo = make<TDBComboBox>(f, f, QStringLiteral("dcbName"), 10, 110, 180, 24);
        auto *picker = make<TDBDateTimePicker>(f, f, QStringLiteral("dtpDay"), 10, 140, 180, 24);
        auto *plainMemo = make<TMemo>(f, f, QStringLiteral("mPlain"), 200, 40, 180, 60);
        // The four classes set their source and field through their own methods, not through a
        // common base, so the casts pick the right one; exactly one matches for each control. The
        // first pair is written with its full type because the element type of the list is taken
        // from it.
        for (auto [control, field] :
             {std::pair<TWinControl *, const char *>{edit, "Name"}, {memo, "Note"}, {combo, "Name"}, {picker, "Day"}}) {
            if (auto *e = dynamic_cast<TDBEdit *>(control))
                e->SetDataSource(&ds), e->SetDataField(QString::fromLatin1(field));
            if (auto *e = dynamic_cast<TDBMemo *>(control))
                e->SetDataSource(&ds), e->SetDataField(QString::fromLatin1(field));
            if (auto *e = dynamic_cast<TDBComboBox *>(control))
                e->SetDataSource(&ds), e->SetDataField(QString::fromLatin1(field));
            if (auto *e = dynamic_cast<TDBDateTimePicker *>(control))
                e->SetDataSource(&ds), e->SetDataField(QString::fromLatin1(field));
        }
        edit->SetReadOnly(c.ownReadOnly);
        memo->SetReadOnly(c.ownReadOnly);
        combo->SetReadOnly(c.ownReadOnly);
        plainMemo->SetReadOnly(c.ownReadOnly);
        // The restrictions come after the record has been written and posted, since a read-only
        // data set or field is not meant to take the test values. They come before Show, so the
        // first drawing already has to respect them.
        cds.SetReadOnly(c.readOnlyDataSet);
        for (const char *field : {"Name", "Note", "Day"})
            cds.FieldByName(QString::fromLatin1(field))->SetReadOnly(c.readOnlyField);
        f->Show();
        settle();
        // The picker has no flag of its own; the plain memo has no field.
        const QList<std::pair<TWinControl *, bool>> expected = {{edit, c.expected},
                                                                {memo, c.expected},
                                                                {combo, c.expected},
                                                                {picker, c.readOnlyDataSet || c.readOnlyField},
                                                                {plainMemo, c.ownReadOnly}};
        for (const auto &[control, readOnly] : expected) {
            SCOPED_TRACE(control->Name().toStdString());
            EXPECT_EQ(control->EffectiveReadOnly(), readOnly) << "screen model";
            EXPECT_EQ(widgetReadOnly(control), int(readOnly)) << "drawn window";
        }
        // Typing into the drawn memo changes nothing the model does not take.
        auto *memoWidget = qobject_cast<QPlainTextEdit *>(TQtUIService::WidgetOf(memo));
        // Typed keys need a focused widget, and the focus then stays in the memo to the end of the
        // pass. That is why the field is expected to be unchanged even in the writable case, where
        // the text is still waiting in the control.
        ASSERT_TRUE(waitFocus(memoWidget));
        // Puts the typed sign after the existing text, so the writable case gives exactly
        // "Бележка!".
        memoWidget->moveCursor(QTextCursor::End);
        typeText(memoWidget, QStringLiteral("!"));
        settle();
        EXPECT_EQ(memoWidget->toPlainText(), c.expected ? QStringLiteral("Бележка") : QStringLiteral("Бележка!"));
        EXPECT_EQ(memo->Text(), memoWidget->toPlainText());
        EXPECT_EQ(cds.FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("Бележка")) << "not left yet";
        f->Free();
        settle();
    }
}

namespace {

// A package's own control: an edit that shows a hint while it is empty. Its peer extends the renderer's edit peer
// with that one property.
class TCueEdit : public TEdit {
public:
    using TEdit::TEdit;
    const QString &Cue() const { return m_cue; }
    // Storing the text does not change the window by itself; the notification does. Its kind has
    // to be the one TCueEditPeer::Apply handles, otherwise the hint would not be drawn again.
    void SetCue(const QString &cue)
    {
        m_cue = cue;
        NotifyChanged(pcLayout);
    }

private:
    QString m_cue;
};

class TCueEditPeer : public TQtEditPeer {
public:
    // Accepts only a TCueEdit, which is what makes the static cast in Apply valid.
    TCueEditPeer(TCueEdit *c, TQtWindow *w) : TQtEditPeer(c, w) {}

protected:
    void Apply(TPeerChange what) override
    {
        // The layout change is used up here to carry the hint and does not reach the base peer.
        // All other changes are passed on, and the text and the read-only state depend on that.
        if (what == pcLayout)
            LineEdit()->setPlaceholderText(static_cast<TCueEdit *>(Control())->Cue());
        else
            TQtEditPeer::Apply(what);
    }
};

}   // namespace

TEST_F(QtTest, APackagesControlExtendsABasePeer)
{
    // The peer is registered before the form is shown, because widgets are made only then; the
    // hint set before Show must appear in the first drawing.
    RegisterQtPeer<TCueEdit, TCueEditPeer>();
    auto *f = new TForm(nullptr);
    f->SetBounds(0, 0, 300, 100);
    auto *cue = make<TCueEdit>(f, f, QStringLiteral("eSearch"), 10, 10, 200, 24);
    cue->SetCue(QStringLiteral("Търсене"));
    f->Show();
    settle();
    auto *e = widget<QLineEdit>(cue);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->placeholderText(), QStringLiteral("Търсене")) << "the package's own property";
    ASSERT_TRUE(waitFocus(e));
    typeText(e, QStringLiteral("мас"));
    EXPECT_EQ(cue->Text(), QStringLiteral("мас")) << "typing reaches the model through the base peer";
    cue->SetReadOnly(true);
    EXPECT_TRUE(e->isReadOnly()) << "the base peer obeys the read-only rule";
    f->Free();
    settle();
}

TEST_F(QtTest, UserInputReachesTheModel)
{
    auto *f = new TSampleForm(nullptr);
    int clicks = 0;
    // Both locals are captured by reference in the handlers below, so the form has to be freed
    // before this function returns.
    QString changed;
    f->button->OnClick = [&](TObject *) { ++clicks; };
    f->edit->OnChange = [&](TObject *) { changed = f->edit->Text(); };
    f->Show();
    settle();
    auto *le = widget<QLineEdit>(f->edit);
    // Clearing may already report a change with an empty text. The handler keeps only the latest
    // value, so the check after typing is not affected.
    le->clear();
    le->setFocus();
    typeText(le, QStringLiteral("Ново"));
    EXPECT_EQ(f->edit->Text(), QStringLiteral("Ново"));
    EXPECT_EQ(changed, QStringLiteral("Ново"));
    QTest::mouseClick(widget<QPushButton>(f->button), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(widget<QCheckBox>(f->check), Qt::LeftButton);
    EXPECT_FALSE(f->check->Checked());
    // Emits the signal Qt sends when a user picks an item. Setting the index in code would not
    // emit it, and the model would then not see a user's choice.
    widget<QComboBox>(f->combo)->activated(0);
    EXPECT_EQ(f->combo->ItemIndex(), 0);
    // From the model to the widget.
    f->edit->SetText(QStringLiteral("от модела"));
    EXPECT_EQ(le->text(), QStringLiteral("от модела"));
    f->label->SetVisible(false);
    EXPECT_FALSE(widget<QLabel>(f->label)->isVisible());
    f->Free();
    Application()->ProcessMessages();
}

TEST_F(QtTest, UserInputInDataAwareControlsReachesTheRecord)
{
    auto *f = new TSampleForm(nullptr);
    // The page is chosen before Show so that its controls are visible and can take the focus, on
    // which this test depends.
    f->pages->SetActivePage(f->tsOther);
    f->Show();
    settle();
    // The value/text combo stores the value of the chosen text, the check box its unchecked value, the memo
    // and the picker their contents once they are left.
    ASSERT_TRUE(waitFocus(widget<QComboBox>(f->pairCombo)));
    widget<QComboBox>(f->pairCombo)->setCurrentIndex(0);
    // Two steps stand for one choice by the user: the first moves the combo box to the item, the
    // second sends the signal that a change made in code does not send.
    widget<QComboBox>(f->pairCombo)->activated(0);
    ASSERT_TRUE(waitFocus(widget<QCheckBox>(f->dbCheck)));
    QTest::mouseClick(widget<QCheckBox>(f->dbCheck), Qt::LeftButton, Qt::NoModifier, QPoint(8, 11));   // on the box
    ASSERT_TRUE(waitFocus(widget<QPlainTextEdit>(f->dbMemo)));
    widget<QPlainTextEdit>(f->dbMemo)->setPlainText(QStringLiteral("Без коментар"));
    // Moving the focus to the picker also leaves the memo, and leaving is what writes the memo's
    // text into the record.
    ASSERT_TRUE(waitFocus(widget<QDateTimeEdit>(f->dbPicker)));
    widget<QDateTimeEdit>(f->dbPicker)->setDate(QDate(2026, 4, 1));
    // The city combo is not tested here; it takes the focus away from the picker. The picker's
    // exit then writes the new date into the field, and without this step the DocDate check below
    // would still find 15 March.
    ASSERT_TRUE(waitFocus(widget<QComboBox>(f->dbCombo)));
    // The record is still being edited: the controls have written into the fields but nothing has
    // been posted. This is what allows the cancel below to undo all of it.
    EXPECT_EQ(f->cdsCard.State(), dsEdit);
    EXPECT_EQ(f->cdsCard.FieldByName(QStringLiteral("Kind"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(f->cdsCard.FieldByName(QStringLiteral("Blocked"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(f->cdsCard.FieldByName(QStringLiteral("Comment"))->AsString(), QStringLiteral("Без коментар"));
    EXPECT_EQ(f->cdsCard.FieldByName(QStringLiteral("DocDate"))->AsDateTime().Value, EncodeDate(2026, 4, 1).Value);
    // Cancelling the edit brings the record's values back into the widgets.
    f->cdsCard.Cancel();
    EXPECT_EQ(widget<QComboBox>(f->pairCombo)->currentText(), QStringLiteral("Клиент"));
    EXPECT_TRUE(widget<QCheckBox>(f->dbCheck)->isChecked());
    EXPECT_EQ(widget<QDateTimeEdit>(f->dbPicker)->date(), QDate(2026, 3, 15));
    f->Free();
    Application()->ProcessMessages();
}

TEST_F(QtTest, ControlsAddedAndFreedWhileShownFollow)
{
    auto *f = new TSampleForm(nullptr);
    f->Show();
    settle();
    auto *extra = make<TButton>(f, f->tsMain, QStringLiteral("bExtra"), 600, 300, 100, 26);
    extra->SetCaption(QStringLiteral("Още"));
    // Checked without waiting: a control added to a form that is already shown has to get its
    // widget at once.
    ASSERT_NE(widget<QPushButton>(extra), nullptr);
    EXPECT_EQ(widget<QPushButton>(extra)->text(), QStringLiteral("Още"));
    // A QPointer turns null when its widget is destroyed, so it can be tested safely after the
    // control is gone. TWeak is used in the same way for the forms below.
    QPointer<QWidget> w = TQtUIService::WidgetOf(extra);
    extra->Free();
    settle();
    EXPECT_TRUE(w.isNull());
    // A button that frees its form from its own click, released or freed at once: the form goes after the
    // handler, with its window.
    f->button->OnClick = [f](TObject *) { f->Release(); };
    TWeak<TForm> weak(f);
    QTest::mouseClick(widget<QPushButton>(f->button), Qt::LeftButton);
    Application()->ProcessMessages();
    settle();
    EXPECT_FALSE(weak);

    auto *g = new TSampleForm(nullptr);
    g->Show();
    settle();
    QPointer<QWidget> window = TQtUIService::WindowOf(g);
    // The harder case: the form is freed while the click on its own button is still being handled.
    // After the messages have been processed both the form and its window must be gone, so each
    // has its own watcher.
    g->button->OnClick = [g](TObject *) { g->Free(); };
    TWeak<TForm> weakG(g);
    QTest::mouseClick(widget<QPushButton>(g->button), Qt::LeftButton);
    Application()->ProcessMessages();
    settle();
    EXPECT_FALSE(weakG);
    EXPECT_TRUE(window.isNull());
}

TEST_F(QtTest, MainWindowHostsMdiChildren)
{
    auto *main = new TForm(nullptr);
    // The application holds on to this form, so the link is cleared at the end of the test before
    // the form is freed.
    Application()->SetMainForm(main);
    main->SetName(QStringLiteral("fMain"));
    main->SetCaption(QStringLiteral("Корван"));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(0, 0, 900, 600);
    auto *menu = new TMainMenu(main);
    main->SetMenu(menu);
    auto *file = NewItem(main, QStringLiteral("&Файл"), 0, nullptr, QStringLiteral("miFile"));
    menu->Items()->Add(file);
    file->Add(NewItem(main, QStringLiteral("Изход"), 0, nullptr, QStringLiteral("miExit")));
    menu->Items()->Add(NewItem(main, QStringLiteral("Номенклатури"), 0, nullptr, QStringLiteral("miNom")));
    auto *status = make<TStatusBar>(main, main, QStringLiteral("sbMain"), 0, 0, 100, 22);
    status->SetAlign(alBottom);
    status->SetSimplePanel(true);
    status->SetSimpleText(QStringLiteral("Свързан със сървъра"));
    auto *nav = make<TPanel>(main, main, QStringLiteral("pNav"), 0, 0, 180, 100);
    nav->SetAlign(alLeft);
    nav->SetCaption(QStringLiteral("Навигация"));
    main->Show();
    settle();

    QList<TForm *> children;
    for (int i = 0; i < 2; ++i) {
        // The children are owned by the main form, so the one left open at the end goes with it.
        auto *child = new TForm(main);
        child->SetFormStyle(fsMDIChild);
        child->SetCaption(i == 0 ? QStringLiteral("Контрагенти") : QStringLiteral("Артикули"));
        child->SetBounds(0, 0, 360, 220);
        make<TLabel>(child, child, QStringLiteral("lInfo"), 10, 10, 200, 20)
            ->SetCaption(QStringLiteral("Списък: ") + child->Caption());
        child->Show();
        // The children are kept in the order they were made, which is also the default order of
        // the area's window list. Index 0 is "Контрагенти" and index 1 "Артикули" in both, and the
        // steps below rely on the match.
        children.append(child);
    }
    settle(60);
    auto *area = TQtUIService::WindowOf(main)->findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    // An assertion, because the lines below take windows from the list by index.
    ASSERT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(area->subWindowList()[0]->windowTitle(), QStringLiteral("Контрагенти"));
    EXPECT_EQ(main->MDIChildCount(), 2);
    // The MDI area takes what the aligned navigation panel and status bar leave.
    EXPECT_EQ(area->geometry().left(), nav->Width());
    // QRect counts its bottom as the last row inside, so one is added to get the edge: an area
    // from 0 with a height of 500 has its bottom at 499, and the status bar starts at 500.
    EXPECT_EQ(area->geometry().bottom() + 1, status->Top());
    auto *bar = TQtUIService::WindowOf(main)->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    // Only the two top-level items count; the exit item belongs to the file menu. In a menu the
    // ampersand stays in the action's text, as Qt itself turns it into the access key.
    EXPECT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&Файл"));

    // Activating a sub-window makes its form the active one.
    area->setActiveSubWindow(area->subWindowList()[0]);
    // The wait allows for an activation that reaches the model later than the call that asked for
    // it.
    waitUntil([&] { return Screen()->ActiveForm() == children[0]; }, "the first child to become the active form");
    save(TQtUIService::Grab(main), QStringLiteral("main_window_mdi"));

    // Closing a child from its frame asks the form (an MDI child minimises by default; caFree frees it).
    children[1]->OnClose = [](TObject *, TCloseAction &a) { a = caFree; };
    TWeak<TForm> second(children[1]);
    // Closes the sub-window as its frame would, which leads to the OnClose handler set above. The
    // handler asks for the form to be freed, so the form must be gone and one window left.
    area->subWindowList()[1]->close();
    Application()->ProcessMessages();
    settle();
    EXPECT_FALSE(second);
    EXPECT_EQ(area->subWindowList().size(), 1);
    // Cleared before the form is freed, so the application does not keep a pointer to a form that
    // no longer exists, which later tests would meet.
    Application()->SetMainForm(nullptr);
    main->Free();
    Application()->ProcessMessages();
}

TEST_F(QtTest, ShortcutLabelsUnderlineOnHoverAndTheSplitterResizesThePanel)
{
    auto *f = new TSampleForm(nullptr);
    auto *link = make<TLabel>(f, f->pFloat, QStringLiteral("lLink"), 8, 200, 150, 18);
    link->SetCaption(QStringLiteral("Наличности по складове"));
    // The handlers add or remove only the underline flag, so the label's other styles are kept.
    // They change the model's font, and the test reads the widget's, so the whole way from the
    // event to the drawing is covered.
    link->OnMouseEnter = [link](TObject *) { link->Font()->SetStyle(link->Font()->Style() | fsUnderline); };
    link->OnMouseLeave = [link](TObject *) { link->Font()->SetStyle(link->Font()->Style() & ~fsUnderline); };
    f->Show();
    settle();
    auto *l = widget<QLabel>(link);
    ASSERT_NE(l, nullptr);
    QEvent enter(QEvent::Enter);
    // The event is delivered directly and handled before the call returns, so no real mouse
    // pointer is needed and the font can be checked on the next line.
    QApplication::sendEvent(l, &enter);
    EXPECT_TRUE(l->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(l, &leave);
    EXPECT_FALSE(l->font().underline());

    // Dragging the splitter 50 pixels to the left widens the right-aligned panel by as much.
    QWidget *s = TQtUIService::WidgetOf(f->sFloat);
    const int before = f->pFloat->Width();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(2, 100));
    // The move is built by hand because it has to carry the held left button, which QTest's own
    // mouse move gives no way to state. The target is x = 2 - 50 = -48 in the splitter's
    // coordinates, to the left of the widget, so the matching screen position is passed too.
    QMouseEvent move(QEvent::MouseMove, QPointF(2 - 50, 100), s->mapToGlobal(QPointF(2 - 50, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(2 - 50, 100));
    settle();
    // The splitter lies to the left of the panel, so a move to the left adds to the width: from
    // the designed 200 to 250. The widget is checked as well as the model.
    EXPECT_EQ(f->pFloat->Width(), before + 50);
    EXPECT_EQ(widget<QWidget>(f->pFloat)->width(), before + 50);
    f->Free();
    Application()->ProcessMessages();
}

TEST_F(QtTest, GlowButtonAndRichEditFollowTheModelAndPassInputOn)
{
    auto *f = new TSampleForm(nullptr);
    int clicks = 0;
    f->glow->OnClick = [&](TObject *) { ++clicks; };
    // The sample form makes the rich edit read-only; this is lifted before Show so that the test
    // can change its text.
    f->rich->SetReadOnly(false);
    f->Show();
    settle();
    auto *b = widget<QPushButton>(f->glow);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isFlat());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    f->glow->SetBorderStyle(bsNone);
    f->glow->SetCaption(QStringLiteral("$"));
    // Bytes that cannot be decoded as a picture must leave the button without an icon, replacing
    // the disc it had, and must not raise an error.
    f->glow->SetPictureData(QByteArray("not an image"));
    EXPECT_TRUE(b->isFlat());
    EXPECT_EQ(b->text(), QStringLiteral("$"));
    EXPECT_TRUE(b->icon().isNull());

    auto *e = widget<QTextEdit>(f->rich);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->isReadOnly());
    e->setPlainText(QStringLiteral("ред 1\nред 2"));
    // The model separates lines with a carriage return and a line feed, the widget with a line
    // feed alone, so the text is converted on its way in. The line added through the model below
    // checks the opposite direction, where no empty line may appear at the end.
    EXPECT_EQ(f->rich->Text(), QStringLiteral("ред 1\r\nред 2"));
    EXPECT_EQ(f->rich->Lines()->Count(), 2);
    f->rich->Lines()->Add(QStringLiteral("ред 3"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("ред 1\nред 2\nред 3"));
    f->Free();
    Application()->ProcessMessages();
}
}
