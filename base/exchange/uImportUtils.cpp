// The import definition (TImportFilter), the splitting of its sections, what every reader does on construction,
// the choice of a reader by the file's extension and the helpers of the import loop.
#include "base/exchange/uImportUtils.h"

#include "base/connection/BuiltInTexts.h"
#include "base/exchange/ImportInternal.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QFileInfo>

using namespace ImportInternal;

// ---------------------------------------------------------------------------------------------------------------
// Shared pieces

TDescrItem ImportInternal::parseDescrItem(const QString &Item)
{
    // Splits "number=part|part|...": "3=A||B" gives Number "3" and the parts "A", "" and "B". Only
    // the first "=" divides, so later ones stay inside the parts. Without any "=" Number is empty
    // and the whole item is parts.
    TDescrItem d;
    const qsizetype eq = Item.indexOf(QLatin1Char('='));
    d.Number = eq >= 0 ? Item.left(eq) : QString();
    d.Parts = (eq >= 0 ? Item.mid(eq + 1) : Item).split(QLatin1Char('|'));
    return d;
}

QList<TDescrItem> ImportInternal::parseDescrList(const TStringList *List)
{
    QList<TDescrItem> out;
    // A missing list counts as one without items.
    if (!List) return out;
    out.reserve(List->Count());
    for (int i = 0; i < List->Count(); ++i) out << parseDescrItem(List->Strings(i));
    return out;
}

QString ImportInternal::option(const TImportFilter *Filter, const QString &Key)
{
    // A missing filter, a missing list and an option that is not set all read as an empty string.
    return Filter && Filter->SecOptions ? Filter->SecOptions->Values(Key) : QString();
}

int ImportInternal::optionInt(const TImportFilter *Filter, const QString &Key, int Default)
{
    // The default also stands in for a text that is not a whole number.
    return StrToIntDef(option(Filter, Key), Default);
}

// Conditions are divided by ";" and their fields by "#". "A#B;" gives two entries: the first with
// "A", "B" and three empty fields, the second empty and marked as blank by its last member. Blank
// conditions are kept, so the others keep their positions.
QList<TLookupCond> ImportInternal::parseConds(const QString &P8)
{
    QList<TLookupCond> out;
    // Splitting an empty text would give one blank condition instead of none.
    if (P8.isEmpty()) return out;
    for (const QString &c : P8.split(QLatin1Char(';'))) {
        const QStringList p = c.split(QLatin1Char('#'));
        // value() answers an empty string past the end, so a condition with fewer than five fields
        // is allowed.
        out << TLookupCond{p.value(0), p.value(1), p.value(2), p.value(3), p.value(4), c.trimmed().isEmpty()};
    }
    return out;
}

QString ImportInternal::text(const char *Key)
{
    // Reads the built-in texts directly, without looking for a message text first.
    return BuiltInText(QString::fromLatin1(Key));
}

QString ImportInternal::rowMessage(int Row, const QString &Text)
{
    return QStringLiteral("Ред No: ") + QString::number(Row) + kCRLF + Text;
}

// ---------------------------------------------------------------------------------------------------------------
// The definition

TImportFilter::TImportFilter(int inFormId)
    : MasterFieldsDescr(new TStringList), DetailFieldsDescr(new TStringList), SecOptions(new TStringList),
      LinkFieldsDescr(new TStringList), DefSelector(new TStringList), FormId(inFormId)
{}

TImportFilter::~TImportFilter()
{
    // The filter owns its five lists, so a reader still pointing to it must not be used after
    // this.
    delete MasterFieldsDescr;
    delete DetailFieldsDescr;
    delete SecOptions;
    delete LinkFieldsDescr;
    delete DefSelector;
}

void TImportFilter::LoadImportParams(const QString &sImpFilter)
{
    try {
        const struct {
            const char *name;
            TStringList *list;
        } sections[] = {{"OPTIONS", SecOptions},
                        {"CDSMASTER", MasterFieldsDescr},
                        {"CDSDETAIL", DetailFieldsDescr},
                        {"LINK_FIELDS_DESCR", LinkFieldsDescr},
                        {"DEFAULT_SELECTOR", DefSelector}};
        for (const auto &s : sections) {
            const QString text = GetRefFieldsDescr(sImpFilter, QString::fromLatin1(s.name));
            // A section that is absent or empty leaves its list as it was.
            if (!text.isEmpty()) GetFldsDescrAsStrList(text, *s.list, -1);
        }
        // Reached when no section raised an exception. It does not say that any section was found,
        // and after a failure the lists filled so far keep their items.
        ParamsLoaded = true;
    } catch (const std::exception &e) {
        uImportUtils::ImportLogError(QString::fromUtf8(e.what()), QStringLiteral("TImportFilter.LoadImportParams"));
    } catch (...) {
        uImportUtils::ImportLogError(QStringLiteral("unknown error"), QStringLiteral("TImportFilter.LoadImportParams"));
    }
}

// With Index -1 the text "A|B## ##C" adds "A|B" and "C". With Index 1 the item "A|B|C" adds only
// "B", as parts are counted from 0. An item with fewer parts than Index is added whole.
void GetFldsDescrAsStrList(const QString &Text, TStringList &List, int Index)
{
    const QString sep = QStringLiteral("##");
    const int n = GetItemsCountInList(Text, sep);
    for (int i = 0; i < n; ++i) {
        const QString item = GetItemAtPos(Text, sep, i).trimmed();
        if (item.isEmpty()) continue;
        if (Index < 0 || GetItemsCountInList(item, QStringLiteral("|")) < Index)
            List.Add(item);
        else
            List.Add(GetItemAtPos(item, QStringLiteral("|"), Index));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The readers' common part

TImportBase::TImportBase(const QString &FileName, TImportFilter *ImpFilter)
    : ImportFileName(FileName), ImportFilter(ImpFilter), slNewDocFldValues(new TStringList)
{
    // Turns each name into an entry with an empty value: "X;Y" becomes "X=" and "Y=", ready to be
    // filled by name. Empty parts are skipped because splitting an option that is not set still
    // gives one empty string, which would add a lone "=".
    for (const QString &part : option(ImpFilter, QStringLiteral("NEW_DOCSEP")).split(QLatin1Char(';')))
        if (!part.isEmpty()) slNewDocFldValues->Add(part + QLatin1Char('='));
    ImportAction = optionInt(ImpFilter, QStringLiteral("IMPORT_ACTION"), 0);
    SkipLastRows = optionInt(ImpFilter, QStringLiteral("SKIP_LAST_ROWS"), 0);
}

TImportBase::~TImportBase()
{
    delete slNewDocFldValues;
}

// Reports success without adding cells and without setting EndOfImportData; the text and dataset
// readers replace it with real reading.
int TImportBase::ReadRecord(TImportLine &, TImportSet &, QString &ErrMsg)
{
    ErrMsg.clear();
    return 0;
}

int TImportBase::GetRecordCount()
{
    return 0;
}

int TImportBase::RecordLine() const
{
    return CurrentRow;
}

std::unique_ptr<TImportBase> CreateImportReader(const QString &FileName, TImportFilter *ImpFilter)
{
    // Only what follows the last dot counts, so "a.b.xlsx" goes to the workbook reader. A name
    // without a dot gives an empty extension and no reader.
    const QString ext = QFileInfo(FileName).suffix().toUpper();
    if (ext == QLatin1String("TXT")) return std::make_unique<TImportTxt>(FileName, ImpFilter);
    if (ext == QLatin1String("XLS") || ext == QLatin1String("XLSX"))
        return std::make_unique<TImportXLS>(FileName, ImpFilter);
    if (ext == QLatin1String("XML")) return std::make_unique<TImportXML>(FileName, ImpFilter);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Helpers of the import loop

void SetFormatSetting(TImportFilter *ImpFilter, TFormatSettings &Settings)
{
    try {
        // Starts from the global settings, so options that are not set keep the program's formats.
        // The parameter must not be named FormatSettings here, or it would hide the global one.
        Settings = FormatSettings;
        const QString dateFormat = option(ImpFilter, QStringLiteral("DATE_FORMAT"));
        const QString dateSep = option(ImpFilter, QStringLiteral("DATE_SEPARATOR"));
        const QString decimalSep = option(ImpFilter, QStringLiteral("DECIMAL_SEPARATOR"));
        if (!dateFormat.isEmpty()) Settings.ShortDateFormat = dateFormat;
        // A separator is a single character: of a longer option only the first is used. The empty
        // test is needed because at(0) requires one.
        if (!dateSep.isEmpty()) Settings.DateSeparator = dateSep.at(0);
        if (!decimalSep.isEmpty()) Settings.DecimalSeparator = decimalSep.at(0);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("SetFormatSetting"));
    }
}

// Unique cells holding 17 and "A5" with the separator "/" give "17/A5", in the order of the line.
// Without unique cells the result is empty.
QString GetImportRecInfo(const TImportLine &Line, const QString &Separator)
{
    QStringList keys;
    for (const TImportCell &c : Line)
        if (c.IsUnique) keys << VarToStr(c.FldData);
    return keys.join(Separator);
}
