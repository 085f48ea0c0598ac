// TfBase: the behaviour every data grid of a screen gets. Cell colours (the catalogue's line-colour rules, the
// colours of modified and inserted records, the grey of read-only fields), keys (Enter moving between the
// editable cells, Shift with an arrow selecting records), read-only columns, the layout kept when a column is
// moved or resized, cell hints, pop-up buttons and the numbered captions of a page control.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/uColumnsProps.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"

#include <QtCore/QSet>

#include <cmath>

namespace {
using base_helpers::editing;
using base_helpers::errorText;

bool isRoundedKind(const TField *f)
{
    const TFieldType t = f->DataType();
    return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
        t == TFieldType::ftFMTBcd;
}

// A value rounded to 2 decimals, halves away from zero as RoundUp decides them on the decimal text. Only a value
// near a half needs that text; the others round the same way directly (the handler runs for every cell drawn).
double round2(double v)
{
    const double scaled = v * 100.0;
    const double frac = std::fabs(scaled - std::trunc(scaled));
    if (std::fabs(frac - 0.5) < 1e-6 || !std::isfinite(scaled) || std::fabs(scaled) > 1e15) return RoundUp(v, 2);
    return std::round(scaled) / 100.0;
}

// A field's value as the colour rules compare it: float, currency and BCD values rounded to 2 decimals.
Variant ruleValue(const TField *f)
{
    if (isRoundedKind(f)) return Variant(round2(f->AsFloat()));
    return f->Value();
}

// A rule's comparison value read as a number: numbers as they are, texts with "." or "," as the separator.
bool asNumber(const Variant &v, double &out)
{
    if (VarIsNull(v) || VarIsEmpty(v)) return false;
    if (!VarIsStr(v)) {
        try {
            out = v.ToDouble();
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    bool ok = false;
    out = VarToStr(v).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// A rule's comparison value read as a date: a date-time value, a whole day number (how dates are stored in the
// rules) or the text "yyyymmdd".
bool asDate(const Variant &v, double &out)
{
    if (VarIsNull(v) || VarIsEmpty(v)) return false;
    if (!VarIsStr(v)) return asNumber(v, out);
    const QString t = VarToStr(v).trimmed();
    if (t.size() == 8 && t.toInt() > 10000000) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (d.isValid()) {
            out = double(QDate(1899, 12, 30).daysTo(d));
            return true;
        }
    }
    return asNumber(v, out);
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Compares the field's value with the rule's value by the operator; "LIKE" is a containment test on the
// upper-case texts. The rule's text is read as the field's kind (a number, a date, a yes/no); a text that does
// not read so is compared as text.
bool ruleMatches(const TField *field, const Variant &left, const QString &op, const Variant &right)
{
    const QString o = op.trimmed().toUpper();
    if (o == QLatin1String("LIKE")) return VarToStr(left).toUpper().contains(VarToStr(right).toUpper());
    int cmp = 0;
    double a = 0, b = 0;
    if (field->IsDateTimeType() && asDate(right, b)) {
        a = double(field->AsDateTime());
        // A rule that names a day compares whole days.
        if (b == std::floor(b)) a = std::floor(a);
        cmp = compareNumbers(a, b);
    } else if (field->DataType() == TFieldType::ftBoolean) {
        const QString r = VarToStr(right).trimmed().toUpper();
        const bool rb = r == QLatin1String("1") || r == QLatin1String("TRUE") || r == QLatin1String("-1");
        cmp = int(field->AsBoolean()) - int(rb);
    } else if (field->IsNumericType() && asNumber(left, a) && asNumber(right, b)) {
        if (isRoundedKind(field)) b = round2(b);
        cmp = compareNumbers(a, b);
    } else {
        cmp = VarToStr(left).compare(VarToStr(right));
        cmp = cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
    }
    if (o == QLatin1String("=")) return cmp == 0;
    if (o == QLatin1String("<")) return cmp < 0;
    if (o == QLatin1String(">")) return cmp > 0;
    if (o == QLatin1String("<=")) return cmp <= 0;
    if (o == QLatin1String(">=")) return cmp >= 0;
    if (o == QLatin1String("<>")) return cmp != 0;
    return false;
}

// The colour number a message text holds (a decimal number); raises when it is none.
TColor messageColour(const char *key, const QString &def)
{
    const QString text = MessageTextOr(QString::fromLatin1(key), def);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Текстът %1 не е номер на цвят: \"%2\"").arg(QString::fromLatin1(key), text));
    return TColor(n);
}

// The grid's field is read-only for the screen: its description's flag, or the field's own.
bool fieldReadOnly(const TField *f)
{
    return !f || (f->Tag() & ftbReadOnly) || f->ReadOnly();
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Hooks

void TfBase::HookGridEvents(TwwDBGrid *Grid)
{
    if (!Grid) return;
    if (!Grid->OnCalcCellColors) Grid->OnCalcCellColors = TCalcCellColorsEvent(this, &TfBase::DBG_CalcCellColors);
    if (!Grid->OnKeyDown) Grid->OnKeyDown = TKeyEvent(this, &TfBase::DBGridKeyDown);
    if (!Grid->OnColEnter) Grid->OnColEnter = TNotifyEvent(this, &TfBase::DBG_ColEnter);
    if (!Grid->OnColumnMoved) Grid->OnColumnMoved = TColumnMovedEvent(this, &TfBase::GridColumnMoved);
    if (!Grid->OnColWidthChanged) Grid->OnColWidthChanged = TColWidthChangedEvent(this, &TfBase::GridColWidthChanged);
    if (!Grid->OnCalcTitleImage) Grid->OnCalcTitleImage = TCalcTitleImageEvent(this, &TfBase::GridCalcTitleImage);
    if (!Grid->OnCreateHintWindow)
        Grid->OnCreateHintWindow = TCreateHintWindowEvent(this, &TfBase::GridCreateHintWindow);
    // A plain grid's title click orders by the column alone; the other grids' keeps their footer totals too.
    if (auto *plain = dynamic_cast<TDBGrid *>(Grid)) {
        if (!plain->OnTitleClick) plain->OnTitleClick = TDBGridTitleClickEvent(this, &TfBase::DBGridTitleClick);
    } else if (!Grid->OnTitleButtonClick) {
        Grid->OnTitleButtonClick = TTitleButtonClickEvent(this, &TfBase::GridTitleButtonClick);
    }
    if (!Grid->PopupMenu() && pupGrid) Grid->SetPopupMenu(pupGrid);
    Grid->SetTitleButtons(true);
}

void TfBase::HookScreenGrids()
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *grid = dynamic_cast<TwwDBGrid *>(Components(i))) HookGridEvents(grid);
}

// ---------------------------------------------------------------------------------------------------------------
// Cell colours

namespace {
// A line-colour rule that names a field the dataset lacks never matches; that is logged once per screen, dataset
// and field (the cells are painted again and again).
void logMissingColourField(TfBase *Screen, int DsIndex, const QString &FieldName)
{
    static QSet<QString> logged;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(quintptr(Screen))
                            .arg(Screen->pblForm_Id)
                            .arg(DsIndex)
                            .arg(FieldName.toLower());
    if (logged.contains(key)) return;
    logged.insert(key);
    TELException(QStringLiteral("Правило за цвят на редовете на екран %1 (набор %2) посочва поле \"%3\", което "
                                "данните нямат; правилото не се прилага.")
                     .arg(Screen->pblForm_Id)
                     .arg(DsIndex)
                     .arg(FieldName),
                 QStringLiteral("TfBase.DBG_CalcCellColors"));
}
}   // namespace

void TfBase::DBG_CalcCellColors(TObject *Sender, TField *Field, TGridDrawState State, bool Highlight, TFont *AFont,
                                TBrush *ABrush)
{
    if (!Field || !AFont || !ABrush) return;
    bool anyBg = false, anyFont = false;   // a rule of some node coloured the cell
    try {
        TDataSet *ds = Field->DataSet();
        if (IniOptions.ApplyColorSettings) {
            for (int i = 0; i < prtColorOptions.size(); ++i) {
                if (i >= pblUsedCDS.size() || pblUsedCDS[i].CDS != ds) continue;
                const TDSColorOptionsNode &node = prtColorOptions[i];
                bool bgSet = false, fontSet = false;
                for (const TColorOption &rule : node.ColorOptionsList) {
                    Variant right = rule.FieldValue;
                    const QString text = VarIsStr(rule.FieldValue) ? VarToStr(rule.FieldValue) : QString();
                    const int at = text.indexOf(QLatin1String("<#Field("));
                    if (at >= 0) {
                        const int from = at + 8;
                        const int end = text.indexOf(QLatin1String(")#>"), from);
                        const QString otherName = text.mid(from, end < 0 ? -1 : end - from);
                        TField *other = ds->FindField(otherName);
                        if (!other) logMissingColourField(this, i, otherName);
                        if (!other || other->IsNull()) continue;
                        right = ruleValue(other);
                    }
                    TField *tested = ds->FindField(rule.FieldName);
                    if (!tested) logMissingColourField(this, i, rule.FieldName);
                    const bool matched =
                        tested && !tested->IsNull() && ruleMatches(tested, ruleValue(tested), rule.Operator, right);
                    if (prtSingleColorApply && (bgSet || fontSet)) break;
                    if (!matched) continue;
                    if (rule.FontOrBg == 0 && !bgSet) {
                        ABrush->Color = rule.Color;
                        bgSet = true;
                    } else if (rule.FontOrBg == 1 && !fontSet) {
                        AFont->SetColor(rule.Color);
                        fontSet = true;
                    }
                    if ((bgSet || !node.HasBGColor) && (fontSet || !node.HasTextColor)) break;
                }
                anyBg = anyBg || bgSet;
                anyFont = anyFont || fontSet;
            }
        }
        auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
        if (!grid || !grid->HasColumn(Field->FieldName())) return;
        if (ApplyDataModificationColors() && ds && ds->Active()) {
            if (!anyFont && (ABrush->Color == clWindow || ABrush->Color == clWhite)) AFont->SetColor(clBlack);
            if (State != gdSelected) {
                auto *cds = dynamic_cast<TClientDataSet *>(ds);
                const TUpdateStatus status = cds ? cds->UpdateStatus() : usUnmodified;
                const char *key = nullptr;
                QString def;
                if (status == usModified && pblUseGridModifiedColor) {
                    key = "c_DataSetModifiedLineColor";
                    def = QStringLiteral("12648447");   // light yellow
                } else if (status == usInserted && pblUseGridInsertedColor) {
                    key = "c_DataSetInsertedLineColor";
                    def = QStringLiteral("13434828");   // light green
                }
                if (key) {
                    if (!anyBg) ABrush->Color = messageColour(key, def);
                    if (!anyFont) AFont->SetColor(clBlack);
                }
            }
        }
        if (ApplyReadOnlyColors() && (Field->Tag() & ftbReadOnly)) {
            if (!grid->ColumnReadOnly(Field->FieldName())) grid->SetColumnReadOnly(Field->FieldName(), true);
            // Grey on the window's colour; on the current row's selection colour the text keeps the selection's
            // own text colour, which stands out from it (grey on it is hardly readable).
            if (!Highlight) AFont->SetColor(clGray);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.DBG_CalcCellColors");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

void TfBase::DBGridKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    if (!grid) return;
    try {
        if (Key == VK_DELETE && (Shift & ssCtrl)) {
            Key = 0;   // records are not deleted from the keyboard
            return;
        }
        const bool arrow = Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
        if (arrow && Shift == 0) {
            grid->UnselectAll();
        } else if ((Key == VK_UP || Key == VK_DOWN) && (Shift & ssShift) && grid->MultiSelect()) {
            // Only a move to another record ends the range (a sideways arrow would leave it pending).
            usedDBGrid = grid;
            prvIsSelectingRecord = true;
            grid->SelectRecord();
        }
        if (Key != VK_RETURN || (Shift & ssCtrl)) return;
        TDataSet *ds = grid->DataSet();
        if (!ds || !ds->Active()) return;
        if (pblShowOption.ContainsAny(
                {so_SelectSingle, so_SelectMulty, so_SelectNew, so_SelectPreview, so_SelectEdit}) &&
            !editing(ds->State()))
            return;
        TWeak<TwwDBGrid> alive(grid);
        Application()->ProcessMessages();
        if (!alive || !ds->Active()) return;
        const QList<TDBGridColumn> cols = grid->Columns();
        const int n = int(cols.size());
        if (n == 0) return;
        auto readOnly = [&](int i) { return cols[i].ReadOnly || fieldReadOnly(ds->FindField(cols[i].FieldName)); };
        const bool forward = !(Shift & ssShift);
        const bool dsEditing = editing(ds->State());
        int i = grid->SelectedIndex() + (forward ? 1 : -1);
        while (i >= 0 && i < n && dsEditing && readOnly(i)) i += forward ? 1 : -1;
        Key = 0;
        if (i >= 0 && i < n) {
            grid->EnterColumn(i);
            return;
        }
        if (forward) {
            ds->Next();
            if (ds->Eof() && !grid->ReadOnly() && cdsMaster && editing(cdsMaster->State())) ds->Append();
            int first = 0;
            while (first < n && readOnly(first)) ++first;
            if (alive) grid->EnterColumn(first < n ? first : 0);
        } else {
            ds->Prior();
            int last = n - 1;
            while (last >= 0 && readOnly(last)) --last;
            if (alive) grid->EnterColumn(last >= 0 ? last : n - 1);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "fBase.DBGridKeyDown");
    }
}

// A keyboard range selection under way ends with the record the move reached.
void TfBase::FinishGridRangeSelection()
{
    if (!prvIsSelectingRecord) return;
    prvIsSelectingRecord = false;
    if (TwwDBGrid *grid = usedDBGrid.get()) grid->SelectRecord();
}

// ---------------------------------------------------------------------------------------------------------------
// Title clicks

void TfBase::DBGridTitleClick(TObject *Sender, int Column)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->State() == dsInsert) return;
    const QList<TDBGridColumn> cols = grid->Columns();
    if (Column < 0 || Column >= cols.size()) return;
    TField *field = ds->FindField(cols[Column].FieldName);
    auto *cds = dynamic_cast<TClientDataSet *>(ds);
    const int packets = cds ? cds->PacketRecords() : 0;
    TWeak<TwwDBGrid> alive(grid);
    ds->DisableControls();
    bool enabled = false;
    Screen()->SetCursor(crHourGlass);
    try {
        if (cds && field && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)) {
            cds->SetPacketRecords(0);   // only the records fetched already are ordered
            cds->SetIndexFieldNames(field->FieldName());
            cds->SetPacketRecords(packets);
        }
        ds->First();
        enabled = true;
        ds->EnableControls();
    } catch (const std::exception &e) {
        if (cds) cds->SetPacketRecords(packets);
        if (!enabled) ds->EnableControls();
        TELException(errorText(e), "TfBase.DBGridTitleClick");
    }
    Screen()->SetCursor(crDefault);
    if (alive && field) grid->SetSelectedIndex(grid->ColumnIndex(field->FieldName()));
}

// ---------------------------------------------------------------------------------------------------------------
// Columns

void TfBase::DBG_ColEnter(TObject *Sender)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    TField *field = grid ? grid->SelectedField() : nullptr;
    // Read-only by the field's description (the tag's bit) or by the field itself.
    if (!field || !((field->Tag() & ftbReadOnly) || field->ReadOnly())) return;
    // A column line: field name, display width, title, read-only flag "T"/"F", optional group.
    QStringList list = grid->Selected();
    // A grid showing its dataset's visible fields gets the list of the columns it shows, so marking one
    // changes no column.
    if (list.isEmpty())
        for (const TDBGridColumn &c : grid->AllColumns())
            list << QStringList{c.FieldName, QString::number(c.DisplayWidth), c.Title, c.ReadOnly ? "T" : "F"}.join(
                QLatin1Char('\t'));
    int at = -1;
    for (int i = 0; i < list.size() && at < 0; ++i)
        if (list[i].section(QLatin1Char('\t'), 0, 0).compare(field->FieldName(), Qt::CaseInsensitive) == 0) at = i;
    if (at < 0) {
        list.append(field->FieldName() + QStringLiteral("\t10\t") + field->DisplayLabel());
        at = int(list.size()) - 1;
    }
    QStringList parts = list[at].split(QLatin1Char('\t'));
    while (parts.size() < 4)
        parts.append(parts.size() == 1 ? QStringLiteral("10") : parts.size() == 2 ? QString() : QStringLiteral("F"));
    parts[3] = QStringLiteral("T");
    list[at] = parts.join(QLatin1Char('\t'));
    grid->SetSelected(list);
}

void TfBase::GridColumnMoved(TObject *Sender, int, int)
{
    if (auto *grid = dynamic_cast<TwwDBGrid *>(Sender)) DoSaveGridView(grid);
}

void TfBase::GridColWidthChanged(TObject *Sender, int)
{
    if (auto *grid = dynamic_cast<TwwDBGrid *>(Sender)) DoSaveGridView(grid);
}

void TfBase::GridCreateHintWindow(TObject *, TObject *, TField *Field, const TRect &, bool &WordWrap, int &MaxWidth,
                                  int &MaxHeight, bool &DoDefault)
{
    WordWrap = true;
    DoDefault = true;
    MaxWidth = Height();
    if (Field && Field->IsBlobType()) MaxHeight = 100;
}

void TfBase::miColumnPropsClick(TObject *)
{
    // The grid: the active control, or the grid whose in-cell editor is active.
    TWinControl *active = ActiveControl();
    auto *grid = dynamic_cast<TwwDBGrid *>(active);
    for (int i = 0; !grid && active && i < ComponentCount(); ++i)
        if (auto *g = dynamic_cast<TwwDBGrid *>(Components(i)))
            for (const TDBGridColumn &c : g->Columns())
                if (c.Editor == active || (active->Parent() == g)) {
                    grid = g;
                    break;
                }
    if (!grid) return;
    TfColumnsProps *dialog = nullptr;
    try {
        dialog = New<TfColumnsProps>(this);
        dialog->SetPblGrid(grid);
        dialog->Form_Id = pblForm_Id;
        TWeak<TwwDBGrid> alive(grid);
        if (dialog->ShowModal() == mrOk && alive) DoSaveGridView(grid);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.miColumnPropsClick");
    }
    if (dialog) dialog->Free();
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons and pages

void TfBase::PopUpButtonClick(TObject *Sender)
{
    auto *button = dynamic_cast<TButton *>(Sender);   // plain and glow buttons
    if (!button || !button->PopupMenu()) return;
    try {
        // Dropped from the button, at its left edge (over it where the screen has no room under it), wherever the
        // button lies (in a panel, a page, a scrolled box).
        const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
        button->PopupMenu()->SetPopupComponent(button);
        button->PopupMenu()->Popup(at.X, at.Y);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.PopUpButtonClick");
    }
}

void TfBase::SetPageControlCaptions(TPageControl *Pager)
{
    if (!Pager) return;
    int number = 0;
    for (int i = 0; i < Pager->PageCount(); ++i) {
        TTabSheet *page = Pager->Pages(i);
        if (!page || !page->TabVisible()) continue;
        QString caption = page->Caption();
        const int open = int(caption.indexOf(QLatin1Char('[')));
        if (open >= 0) {
            const int close = int(caption.indexOf(QLatin1Char(']'), open));
            const int from = qMax(0, open - 1);
            caption.remove(from, (close < 0 ? int(caption.size()) : close + 1) - from);
        }
        page->SetCaption(caption + QStringLiteral(" [&") + QString::number(++number) + QStringLiteral("]"));
    }
}
