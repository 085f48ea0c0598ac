// TfBase: the per-screen user settings. Each screen keeps its size, sort order and filter in the user's settings
// document (one section "Form_Id<FormID>"), which the data module reads at login and sends back at log-off.
// Which of them are kept is the user's choice (IniOptions: FormSize, SortOrder, Filter).
//
// A stored value the screen can no longer use (a width that is no number, a filter or an order naming a field the
// screen's query no longer has, a filter text that cannot be read) is logged and left out; the screen opens with
// what remains.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "platform/rtl/StringList.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include <QtCore/QSet>

namespace {
using base_helpers::errorText;

const QString kWidth = QStringLiteral("FormWidth");
const QString kHeight = QStringLiteral("FormHeight");
const QString kFilter = QStringLiteral("Filter");
const QString kSortOrder = QStringLiteral("SortOrder");

// A field reference of a filter row or an order item, as the screen's fields are compared with it: without
// brackets, blanks and a direction, in upper case.
QString fieldKey(QString text)
{
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('('))) text = text.mid(1).trimmed();
    while (text.endsWith(QLatin1Char(')'))) text.chop(1);
    text = text.trimmed();
    for (const char *dir : {" DESC", " ASC"})
        if (text.endsWith(QLatin1String(dir), Qt::CaseInsensitive)) text.chop(int(qstrlen(dir)));
    text = text.trimmed();
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return text.toUpper();
}

// The names the master's fields can be named by: the field name, its origin ("Table.Column") and the origin's
// column. Empty when the server cannot say (no connection, a scripted server): nothing is checked then.
QSet<QString> masterFieldKeys(int FormId)
{
    QSet<QString> keys;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return keys;
    Variant rows;
    if (server->GetFieldsDescription(FormId, 0, rows) != 0 || !VarIsArray(rows)) return keys;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant &row = rows[i];
        if (!VarIsArray(row)) continue;
        const int low = VarArrayLowBound(row), high = VarArrayHighBound(row);
        if (low <= high) keys.insert(fieldKey(VarToStr(row[low])));
        if (low + 13 <= high) {
            const QString origin = VarToStr(row[low + 13]).trimmed();
            if (!origin.isEmpty()) {
                keys.insert(fieldKey(origin));
                keys.insert(fieldKey(origin.section(QLatin1Char('.'), -1)));
            }
        }
    }
    keys.remove(QString());
    return keys;
}

bool knownField(const QSet<QString> &keys, const QString &ref)
{
    const QString key = fieldKey(ref);
    return key.isEmpty() || keys.contains(key) || keys.contains(key.section(QLatin1Char('.'), -1));
}

// The first field a filter list names that the screen does not have; empty when every one is known.
QString unknownFilterField(const QSet<QString> &keys, const Variant &filter)
{
    if (!VarIsArray(filter)) return QString();
    for (int i = VarArrayLowBound(filter); i <= VarArrayHighBound(filter); ++i) {
        const Variant &row = filter[i];
        if (!VarIsArray(row) || VarArrayHighBound(row) < VarArrayLowBound(row)) continue;
        const QString field = VarToStr(row[VarArrayLowBound(row)]);
        if (!knownField(keys, field)) return field.trimmed();
    }
    return QString();
}

QString unknownOrderField(const QSet<QString> &keys, const QString &order)
{
    for (const QString &item : order.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!knownField(keys, item)) return item.trimmed();
    return QString();
}
}   // namespace

QString TfBase::FormSettingsNodeName() const
{
    return QStringLiteral("Form_Id") + QString::number(pblForm_Id);
}

void TfBase::GetFormSettings()
{
    if (pblShowOption.ContainsAny({so_EditPostDocument, so_ReconnectForm})) return;
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml) return;
    const QString node = FormSettingsNodeName();
    TStringList list;
    GetNodeFromXml(xml, node, list, false);
    auto ignored = [&](const QString &what) {
        TELException(QStringLiteral("Екран %1: запазената настройка %2 е пропусната.").arg(pblForm_Id).arg(what),
                     ClassName() + QStringLiteral(".GetFormSettings"));
    };

    if (IniOptions.FormSize && WindowState() != wsMaximized) {
        for (const QString &name : {kWidth, kHeight}) {
            const QString text = list.Values(name).trimmed();
            if (text.isEmpty()) continue;
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok || value <= 0) {
                ignored(QStringLiteral("%1=\"%2\" (не е цяло положително число)").arg(name, text));
                continue;
            }
            if (name == kWidth)
                SetWidth(value);
            else
                SetHeight(value);
        }
    }

    // With the option on the stored order is the screen's order: none stored (or an empty one) empties it, and the
    // catalogue's order applies.
    const bool wantOrder = IniOptions.SortOrder && !list.Values(kSortOrder).isEmpty();
    if (IniOptions.SortOrder && !wantOrder) {
        pblSortOrder.clear();
        pblSorted = false;
    }
    const QString storedFilter = list.Values(kFilter);
    const bool wantFilter = IniOptions.Filter && !storedFilter.trimmed().isEmpty() && VarIsNull(pblFilter) &&
        !pblShowOption.ContainsAny(
            {so_SelectSingle, so_SelectMulty, so_SelectNew, so_SelectPreview, so_SelectEdit, so_Card});
    if (!wantOrder && !wantFilter) return;
    const QSet<QString> keys = masterFieldKeys(pblForm_Id);

    if (wantOrder) {
        const QString order = list.Values(kSortOrder);
        const QString unknown = keys.isEmpty() ? QString() : unknownOrderField(keys, order);
        if (unknown.isEmpty()) {
            pblSortOrder = order;
            // An order of the user's own, not the catalogue's that was stored with the screen.
            const TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), 0);
            pblSorted = !order.isEmpty() && (!entry || order != entry->OrderBy);
        } else
            ignored(QStringLiteral("SortOrder=\"%1\" (полето %2 вече го няма)").arg(order, unknown));
    }
    if (wantFilter) {
        try {
            const Variant filter = BuildFilterFromStr(storedFilter);
            const QString unknown = keys.isEmpty() ? QString() : unknownFilterField(keys, filter);
            if (!VarIsArray(filter))
                ignored(QStringLiteral("Filter=\"%1\" (не се чете)").arg(storedFilter));
            else if (!unknown.isEmpty())
                ignored(QStringLiteral("Filter=\"%1\" (полето %2 вече го няма)").arg(storedFilter, unknown));
            else
                pblFilter = filter;
        } catch (const std::exception &e) {
            ignored(QStringLiteral("Filter=\"%1\" (%2)").arg(storedFilter, errorText(e)));
        }
    }
}

void TfBase::SaveFormSetings()
{
    if (pblShowOption.ContainsAny({so_EditPostDocument, so_DoNotShow})) return;
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml || pblForm_Id == 0) return;
    try {
        TStringList list;
        // A screen no renderer has laid out (a headless run) has no size of its own: the stored one stays.
        if (IniOptions.FormSize && WindowState() != wsMaximized && Width() > 0 && Height() > 0) {
            list.Add(kWidth + QLatin1Char('=') + QString::number(Width()));
            list.Add(kHeight + QLatin1Char('=') + QString::number(Height()));
        }
        if (IniOptions.Filter && !pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_Card}))
            list.Add(kFilter + QLatin1Char('=') + BuildStrFilter(pblFilter));
        if (IniOptions.SortOrder) list.Add(kSortOrder + QLatin1Char('=') + pblSortOrder);
        SaveNodeToXml(xml, FormSettingsNodeName(), list, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + QStringLiteral(".SaveFormSetings"));
    }
}
