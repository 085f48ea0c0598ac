/*
 * Builds filter lists from an item's record and opens screens with them. Filter rows are arrays of
 * field, operator, value and logic, and the text fields are read so that a missing record or field
 * counts as empty.
 */
#include "nomenclatures/items/ItemCommands.h"

#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace ItemCommands {

namespace {
QString text(TDataSet *d, const char *name)
{
    TField *f = d ? d->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}
Variant row(const QString &field, const QString &op, const Variant &value, const QString &logic,
            const QString &bracket = QString())
{
    // The opening bracket is a fifth element, added only when given; a closing one travels in the
    // logic text, as in ") OR".
    TVariantArray r{Variant(field), Variant(op), value, Variant(logic)};
    if (!bracket.isEmpty()) r.append(Variant(bracket));
    return Variant(r);
}
}   // namespace

Variant DiscountLevelFilter(TDataSet *Item, const QString &LastLogic)
{
    // The order matters: the index of a field is also its Type. Level 1 gives Code =
    // ItemDisc_Group with "AND" and "(", then Type = 1 with ") OR".
    const char *codes[] = {"Id", "ItemDisc_Group", "ProductGroup_Id", "ProductClass_Id", "Producer_code"};
    TVariantArray rows;
    for (int level = 0; level < 5; ++level) {
        rows.append(row(QStringLiteral("Code"), QStringLiteral("="), Variant(text(Item, codes[level])),
                        QStringLiteral("AND"), QStringLiteral("(")));
        rows.append(row(QStringLiteral("Type"), QStringLiteral("="), Variant(level), QStringLiteral(") OR")));
    }
    // Type 5 is matched without a code.
    rows.append(row(QStringLiteral("Type"), QStringLiteral("="), Variant(5), LastLogic));
    return Variant(rows);
}

Variant ItemRow(const QString &Field, const Variant &Value)
{
    return Variant(TVariantArray{row(Field, QStringLiteral("="), Value, QString())});
}

void Open(TfBase *Screen, int FormId, const Variant &Filter, const Variant &RestrictFilter, const QString &DefaultField,
          TDataSet *Item, bool Modal)
{
    TDefaultValues defaults;
    if (!DefaultField.isEmpty()) defaults.append({DefaultField, Variant(text(Item, "Id"))});
    TShowOption options;
    options.Include(Modal ? so_ShowModal : so_Normal);
    RequestForm(FormId, options, Filter, RestrictFilter, Variant::Null(), nullptr, defaults, Screen, Screen);
}

}   // namespace ItemCommands
