/*
 * Builds the grid-print dialog and draws the grid as a report. FormShow connects the drawing
 * routine to the report system and puts the choices back to preview and portrait. OK turns the
 * choices into report settings plus two page limits kept in members, then executes the report once
 * per copy. Each execution calls back into evPrintGridPrint, which reads those limits, rebuilds
 * the column list and walks the dataset from its first record. The caller's grid, dataset and
 * captions must therefore stay valid until OK has finished.
 */
#include "base/print/uPrintSetup.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/Base.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/uCorvanUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/ReportBase.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

CORVAN_DIALOG(TfPrintSetup, "the grid-print dialog a screen's grid-print command creates over its grid", R"~(
set self Caption="Печат" Width=380 Height=330
set tsBaseSheet Caption="Настройки"
object lblCopies: TLabel in tsBaseSheet Caption="Бр. копия" Left=12 Top=14 Width=110 Height=15
object dbseCopies: TSpinEdit in tsBaseSheet Left=130 Top=10 Width=80 Height=23
object lblPrinter: TLabel in tsBaseSheet Caption="Принтер" Left=12 Top=44 Width=110 Height=15
object cbxSelectPrinter: TComboBox in tsBaseSheet Left=130 Top=40 Width=220 Height=23
object rgDestination: TRadioGroup in tsBaseSheet Caption="Печат / Преглед" Left=12 Top=72 Width=166 Height=70
object rgOrientation: TRadioGroup in tsBaseSheet Caption="Ориентация" Left=184 Top=72 Width=166 Height=70
object lblFontSize: TLabel in tsBaseSheet Caption="Размер на шрифта" Left=12 Top=156 Width=110 Height=15
object dbseFotSize: TSpinEdit in tsBaseSheet Left=130 Top=152 Width=80 Height=23
on rgDestination.OnClick rgDestinationClick
on btnOk.OnClick btnOkClick
on self.OnShow FormShow
)~",
              {SCREEN_HANDLER(TfPrintSetup, FormShow), SCREEN_HANDLER(TfPrintSetup, rgDestinationClick),
               SCREEN_HANDLER(TfPrintSetup, btnOkClick)});

namespace {
// Registers a control class only when none is known under that name, so a class registered
// elsewhere is left alone.
template <class T> void registerOnce()
{
    if (!GetClass(TComponent::ClassNameOf(typeid(T)))) RegisterComponentClass<T>();
}
// The constructor of this constant does the registration during static initialisation, before a
// dialog is built from the declaration text that names TSpinEdit.
struct TSetupControlClasses {
    TSetupControlClasses() { registerOnce<TSpinEdit>(); }
} const setupControlClasses;

const QString kFont = QStringLiteral("Arial");

// Element i of a variant array, or Null.
Variant element(const Variant &row, int i)
{
    // Anything that is not an array, or an index outside its bounds, gives Null, so listItem can
    // look up a row and then a cell in it without checking in between.
    if (!row.IsArray() || i < VarArrayLowBound(row) || i > VarArrayHighBound(row)) return Variant::Null();
    return row[i];
}

// A list field's item: the comma-separated list's entry at the field's value (empty when there is none).
QString listItem(const Variant &descr, int fieldIndex, TField *f, bool &isList)
{
    isList = false;
    const Variant row = element(descr, fieldIndex);
    // Only kind "1" is a list. For other kinds isList stays false, which tells the caller to print
    // the field's own text.
    if (VarToStr(element(row, 2)) != QLatin1String("1")) return QString();
    isList = true;
    if (f->IsNull()) return QString();
    const QStringList items = VarToStr(element(row, 15)).split(QLatin1Char(','));
    const int at = f->AsInteger();
    // With the list "Open,Closed", value 1 gives "Closed" and value 2 gives an empty text. isList
    // is true in both cases, so an out-of-range value prints blank instead of its raw number.
    return at >= 0 && at < items.size() ? items[at] : QString();
}
}   // namespace

TfPrintSetup::TfPrintSetup(TComponent *AOwner) : TfBaseDialog(AOwner) {}

TfPrintSetup::~TfPrintSetup() = default;

void TfPrintSetup::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    evPrintGrid = new TRvSystem(this);
    dbseCopies->SetMinValue(1);
    dbseCopies->SetMaxValue(1000);
    dbseCopies->SetValue(1);
    dbseFotSize->SetMinValue(1);
    dbseFotSize->SetMaxValue(1000);
    dbseFotSize->SetValue(8);
    cbxSelectPrinter->SetStyle(csDropDownList);
    // The order of the items matters: the other methods test the index, with destination 0 for the
    // printer and 1 for the preview, and orientation 0 for portrait and 1 for landscape.
    rgDestination->Items()->Add(QStringLiteral("Печат"));
    rgDestination->Items()->Add(QStringLiteral("Преглед"));
    rgOrientation->Items()->Add(QStringLiteral("Вертикално"));
    rgOrientation->Items()->Add(QStringLiteral("Хоризонтално"));
    pconControls->SetActivePage(tsBaseSheet);
}

void TfPrintSetup::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    evPrintGrid->OnPrint = TNotifyEvent(this, &TfPrintSetup::evPrintGridPrint);
    rgOrientation->SetItemIndex(0);
    rgDestination->SetItemIndex(1);
    // Called directly so that the copies box matches the destination just set, without relying on
    // the assignment to raise a click.
    rgDestinationClick(rgDestination);
    cbxSelectPrinter->Items()->Clear();
    const QStringList printers = ReportPrinters().Printers();
    for (const QString &p : printers) cbxSelectPrinter->Items()->Add(p);
    // A printer already set on the report system, for instance by an earlier OK, wins over the
    // default one. If the name is not in the list, indexOf gives -1, nothing is selected, and OK
    // then leaves the report system's printer as it is.
    QString current = evPrintGrid->SystemPrinter.Printer;
    if (current.isEmpty()) current = ReportPrinters().DefaultPrinter();
    cbxSelectPrinter->SetItemIndex(int(printers.indexOf(current)));
}

void TfPrintSetup::rgDestinationClick(TObject *)
{
    dbseCopies->SetEnabled(rgDestination->ItemIndex() == 0);
}

void TfPrintSetup::btnOkClick(TObject *)
{
    // Every setup but the engine's own output-options window.
    evPrintGrid->SystemSetups = ssAllSetups & ~ssAllowSetup;
    // The page limits go with the orientation and must be set before Execute, because the print
    // handler uses them to cut the columns and to break the pages.
    if (rgOrientation->ItemIndex() == 1) {
        evPrintGrid->SystemPrinter.Orientation = poLandscape;
        pblPageSize = 11.5;
        pblPageRowCont = 48;
    } else {
        evPrintGrid->SystemPrinter.Orientation = poPortrait;
        pblPageSize = 8.0;
        pblPageRowCont = 69;
    }
    int runs = 1;
    if (rgDestination->ItemIndex() == 1) {
        evPrintGrid->DefaultDest = rdPreview;
    } else {
        evPrintGrid->DefaultDest = rdPrinter;
        int copies = 0;
        // Text that is not a number, zero and negative numbers all count as one copy.
        runs = TryStrToInt(dbseCopies->Text().trimmed(), copies) && copies > 0 ? copies : 1;
    }
    if (cbxSelectPrinter->ItemIndex() >= 0)
        evPrintGrid->SystemPrinter.Printer = cbxSelectPrinter->Items()->Strings(cbxSelectPrinter->ItemIndex());
    // Holds the number of runs asked for; a run that fails below does not lower it.
    m_runs = runs;
    // Copies are made by repeating the whole report: 3 copies draw it three times. The first
    // failed run ends the loop, and a message appears only if the report system gives an error
    // text.
    for (int i = 0; i < runs; ++i) {
        if (!evPrintGrid->Execute()) {
            const QString error = evPrintGrid->LastError();
            if (!error.isEmpty()) ShowMessage(error);
            break;
        }
    }
}

QStringList TfPrintSetup::FilterLines() const
{
    // Text ending in a line break splits into one empty entry too many: "a\r\nb\r\n" gives "a",
    // "b" and "". Dropping it avoids a blank printed line, and an empty text yields no lines at
    // all.
    QStringList lines =
        TransformFilterToText(pblDisplayFilters, pblCallerParams, pblCallerForm_id).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void TfPrintSetup::evPrintGridPrint(TObject *Sender)
{
    auto *report = dynamic_cast<TBaseReport *>(Sender);
    if (!report) return;
    const double fontSize = dbseFotSize->Value() > 0 ? dbseFotSize->Value() : 8;
    // Restores the body font; needed after the title, the footers and each page break, which set
    // other sizes.
    auto font = [&] { report->SetFont(kFont, fontSize); };

    // Title, and who printed it when.
    report->ClearTabs();
    report->NewLine();
    report->SetFont(kFont, 18);
    report->PrintCenter(pblFormCallerName, report->PageWidth() / 2);
    report->NewLine();
    font();
    report->PrintCenter(MessageTextOr(QStringLiteral("c_PrintedBy"), QStringLiteral("Отпечатано от")) +
                            QStringLiteral(": ") + LocalData.UserName + QStringLiteral("     ") +
                            MessageTextOr(QStringLiteral("c_Date"), QStringLiteral("Дата")) + QStringLiteral(": ") +
                            FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), Now()),
                        4.0);

    // The filter and the parameters in words.
    for (const QString &line : FilterLines()) {
        report->NewLine();
        font();
        report->PrintLeft(line, 0.15);
    }
    report->NewLine();
    report->NewLine();

    // Columns: up to and including the one that crosses the page's usable width, that one narrowed.
    Columns.clear();
    // Left edge of the next column in inches, starting at the indent the filter lines also use.
    double x = 0.15;
    if (pblGridPrint) {
        for (const TDBGridColumn &c : pblGridPrint->Columns()) {
            if (c.FieldName.isEmpty()) continue;
            TPrintColumn col;
            col.FieldName = c.FieldName;
            col.Caption = c.Title.isEmpty() ? c.FieldName : c.Title;
            // Screen pixels become inches: a column 192 pixels wide prints 2 inches wide.
            col.Width = double(pblGridPrint->ColumnPixelWidth(c.FieldName)) / PixelsPerInch;
            TField *f = pblcdsPrint ? pblcdsPrint->FindField(c.FieldName) : nullptr;
            col.FieldIndex = f ? EncodeFieldIndexFromTag(f->Tag()) : -1;
            const bool right = f && (f->DataType() == TFieldType::ftInteger || f->DataType() == TFieldType::ftBCD);
            const TTabJustify justify = right ? TTabJustify::Right : TTabJustify::Left;
            Columns.append(col);
            // In portrait the limit is 8.0. A 1.5 inch column starting at 7.15 would end at 8.65,
            // so it is narrowed to 0.85 and the columns after it are not printed. One tab is set
            // per entry in Columns, which keeps cells and tabs in step.
            if (x + col.Width > pblPageSize) {
                Columns.last().Width = pblPageSize - x;
                report->SetTab(x, justify, pblPageSize - x, 3.0, 15, 0);
                break;
            }
            report->SetTab(x, justify, col.Width, 3.0, 15, 0);
            x += col.Width;
        }
    }

    // The header row.
    for (const TPrintColumn &c : Columns) report->PrintTab(c.Caption);
    font();

    // Closes the current page, so it must run before NewPage while CurrentPage still gives this
    // page's number. It leaves the font at size 8.
    auto footers = [&] {
        report->SetFont(kFont, 8);
        report->SetBottomMargin(0.15);
        report->SetLeftMargin(0.15);
        report->SetRightMargin(0.19);
        report->PrintFooter(MessageTextOr(QStringLiteral("c_strCorvanProductInfo"), QStringLiteral("Corvan")),
                            TTabJustify::Left);
        report->PrintFooter(MessageTextOr(QStringLiteral("C_Page"), QStringLiteral("Страница")) + QLatin1Char(':') +
                                QString::number(report->CurrentPage()),
                            TTabJustify::Right);
    };

    // The rows, with the dataset's controls off for the whole walk.
    if (pblcdsPrint) {
        pblcdsPrint->DisableControls();
        // The destructor turns the controls back on however the block is left, including by an
        // exception.
        struct TEnable {
            TIncClientDataSet *ds;
            ~TEnable() { ds->EnableControls(); }
        } enable{pblcdsPrint};
        pblcdsPrint->First();
        while (!pblcdsPrint->Eof() && !report->Aborted()) {
            report->NewLine();
            font();
            for (const TPrintColumn &c : Columns) {
                // Tested before a cell is printed, so a row that reaches the limit (69 lines in
                // portrait, 48 in landscape) moves to the new page. The captions are not repeated
                // there.
                if (report->LineNum() >= pblPageRowCont) {
                    footers();
                    report->SetFont(kFont, 10);
                    report->NewPage();
                    report->NewLine();
                    report->NewLine();
                    font();
                }
                TField *f = pblcdsPrint->FindField(c.FieldName);
                QString text;
                if (f) {
                    bool isList = false;
                    // Amounts get two decimals and digit grouping, and Null prints blank. List
                    // lookup applies only to the other types.
                    if (f->DataType() == TFieldType::ftBCD)
                        text = f->IsNull() ? QString() : FormatFloat(QStringLiteral("#,##0.00"), f->AsFloat());
                    else {
                        text = listItem(pblvFieldsDescr, c.FieldIndex, f, isList);
                        if (!isList) text = f->AsString();
                    }
                }
                // Printed even when empty, because each call takes up one tab and a skipped cell
                // would shift the rest of the row to the left.
                report->PrintTab(text);
            }
            pblcdsPrint->Next();
        }
    }
    report->NewLine();
    // The loop writes footers only at a page break, so the last page gets its own here.
    footers();
}
