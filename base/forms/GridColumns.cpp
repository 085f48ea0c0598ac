/*
 * Turns field descriptions into grid columns, lists of captions into tree nodes, and imported
 * values into values of a field's type. The three jobs share no state and can be called in any
 * order. Column building collects tab-separated lines and hands them to the grid in one go, taking
 * label, width and read-only flag from the dataset's field where there is one. Failures in column
 * building and in conversion are caught here and logged, so callers see a grid without new columns
 * or a Null instead of an exception; the tree walk has no such catch.
 */
#include "base/forms/GridColumns.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/ErrLogUtils.h"

namespace {
using base_helpers::errorText;

// A described flag is set: "1", "-1" or a true Boolean.
bool flagSet(const Variant &v)
{
    if (VarIsNullOrEmpty(v)) return false;
    if (v.IsBool()) return v.BoolValue();
    const QString t = VarToStr(v).trimmed();
    return t == QLatin1String("1") || t == QLatin1String("-1") ||
        t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A missing field counts as writable, so callers may pass the result of FindField without a check.
bool tagReadOnly(const TField *f)
{
    return f && (f->Tag() & 2);
}

// The four parts are joined by tabs in the order name, width, title, flag: a writable field Qty
// titled Quantity gives Qty, 10, Quantity, F.
QString columnLine(const QString &name, int width, const QString &title, bool readOnly)
{
    return QStringList{name, QString::number(width), title, readOnly ? QStringLiteral("T") : QStringLiteral("F")}.join(
        QLatin1Char('\t'));
}
}   // namespace

void CreateGridColumns(TDBGrid *Grid, int Index, const QList<TCDSOptions> &Options, int)
{
    if (!Grid) return;
    try {
        TDataSet *ds = Grid->DataSet();
        if (ds && ds->Active()) {
            // With an open dataset the set of columns stays as it is; a column whose field is not
            // found becomes writable.
            for (const TDBGridColumn &c : Grid->Columns())
                Grid->SetColumnReadOnly(c.FieldName, tagReadOnly(ds->FindField(c.FieldName)));
            return;
        }
        Grid->SetVisible(false);
        // The old columns go before the index is checked, so a bad index ends with a logged error
        // and a visible grid that has no columns.
        Grid->SetSelected(QStringList());
        if (Index < 0 || Index >= Options.size())
            throw Exception(QStringLiteral("Няма настройки на набор данни с индекс %1").arg(Index));
        const Variant &descr = Options[Index].vFieldsDescr;
        QStringList lines;
        if (VarIsArray(descr)) {
            for (int row = VarArrayLowBound(descr); row <= VarArrayHighBound(descr); ++row) {
                const Variant &d = descr[row];
                if (!VarIsArray(d)) continue;
                const int b = VarArrayLowBound(d);
                // Elements are counted from the row's own low bound, and one past the end reads as
                // Null. A row too short to hold element 5 therefore counts as not visible and is
                // skipped.
                auto col = [&](int c) { return b + c <= VarArrayHighBound(d) ? d[b + c] : Variant::Null(); };
                if (!flagSet(col(5))) continue;
                const QString name = VarToStr(col(0));
                // A described field that the dataset lacks, or a grid without a dataset, still
                // gets a column: title from element 1, width 10, writable.
                TField *f = ds ? ds->FindField(name) : nullptr;
                if (f && !f->Visible()) continue;
                const QString title = f ? f->DisplayLabel() : VarToStr(col(1));
                lines << columnLine(name, f ? f->DisplayWidth() : 10, title, tagReadOnly(f));
            }
        }
        if (ds)
            for (TField *f : ds->Fields())
                if (f->FieldKind() != fkData && f->Visible())
                    lines << columnLine(f->FieldName(), f->DisplayWidth(), f->DisplayLabel(), tagReadOnly(f));
        Grid->SetSelected(lines);
    } catch (const std::exception &e) {
        TELException(errorText(e), "CorvanUtils.CreateGridColumns");
    }
    Grid->SetVisible(true);
}

void CreateGridColumns(TwwDBGrid *, int, const QList<TCDSOptions> &, int) {}

// Compares the front caption with Node and its following siblings, removes it on a match and goes
// down one level. With Node A childless and Path A, B: A matches and is removed, B is added below
// it, the next turn matches B and returns it.
TTreeNode *GetNodeByPath(TTreeView *Tree, TTreeNode *Node, TStringList *Path)
{
    if (!Tree || !Path) return Node;
    TTreeNodes *items = Tree->Items();
    if (!Node) {
        // With no start node, a root is added for the first caption and the loop matches it at
        // once.
        if (Path->Count() == 0) return nullptr;
        Node = items->Add(nullptr, Path->Strings(0));
    }
    while (Path->Count() > 0) {
        const QString caption = Path->Strings(0);
        TTreeNode *match = nullptr;
        if (Node->Text() == caption) {
            match = Node;
        } else {
            for (TTreeNode *s = Node->GetNextSibling(); s && !match; s = s->GetNextSibling())
                if (s->Text() == caption) match = s;
            if (!match) {
                // A new sibling at this level; the loop matches it next.
                Node = Node->Parent() ? items->AddChild(Node->Parent(), caption) : items->Add(nullptr, caption);
                continue;
            }
        }
        Path->Delete(0);
        // Must come before the descent: with the path used up there is no next caption to read for
        // a child.
        if (Path->Count() == 0) return match;
        Node = match->GetFirstChild();
        // A childless match gets its first child from the next caption, so the next turn has a
        // node to compare.
        if (!Node) Node = items->AddChild(match, Path->Strings(0));
    }
    return Node;
}

Variant ParseAsFieldType(const Variant &Value, TFieldType FieldType, const TFormatSettings &Settings)
{
    try {
        switch (FieldType) {
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftExtended:
        case TFieldType::ftSingle:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd:
            // Texts (the one text kind here) are read under the settings; other values stay as they are.
            if (VarIsStr(Value) || VarType(Value) == varString)
                return Variant(StrToFloat(VarToStr(Value).trimmed(), Settings));
            return Value;
        case TFieldType::ftBoolean: {
            // A yes/no cell: the Bulgarian words, true/false or 1/0, in any letter case.
            if (!VarIsStr(Value) && VarType(Value) != varString) return Value;
            const QString t = VarToStr(Value).trimmed().toLower();
            if (t == QLatin1String("1") || t == QLatin1String("true") || t == QStringLiteral("да"))
                return Variant(true);
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QStringLiteral("не"))
                return Variant(false);
            // Reached by an empty text too; the catch below turns it into Null and an import log
            // entry.
            throw EConvertError(QStringLiteral("не е да/не"));
        }
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
        case TFieldType::ftTimeStamp: {
            if (VarIsNullOrEmpty(Value)) return Variant::Null();
            TDateTime dt;
            // The text form is tried under Settings first; if that fails, the original value goes
            // to VarToDateTime, whose exception ends in the catch below.
            if (TryStrToDateTime(VarToStr(Value).trimmed(), dt, Settings)) return Variant(dt);
            return Variant(VarToDateTime(Value));
        }
        default:
            return Value;
        }
    } catch (const std::exception &e) {
        TImportException(QStringLiteral("\"%1\": %2").arg(VarToStr(Value), errorText(e)), "ParseAsFieldType");
        return Variant::Null();
    }
}
