// Grid layouts kept in an ini file. Kept apart from the other grid routines: the ini reader's option type and the
// session's ini options share a name.
#include "base/forms/GridRoutines.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Grids.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/ErrLogUtils.h"

namespace {
using base_helpers::errorText;

}   // namespace

namespace {
// The grid's column list in its Selected form: field, width, title and the read-only flag, tab-separated.
QString selectedLine(const TDBGridColumn &c)
{
    return QStringList{c.FieldName, QString::number(c.DisplayWidth), c.Title, c.ReadOnly ? "T" : "F"}.join('\t');
}
// Colours as text: the name of a named colour, else "$" and eight hexadecimal digits; read back from either,
// or from a decimal number.
const QList<QPair<TColor, const char *>> &colourNames()
{
    static const QList<QPair<TColor, const char *>> names = {
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"},
        {clSkyBlue, "clSkyBlue"},
        {clCream, "clCream"},
        {clMedGray, "clMedGray"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {clScrollBar, "clScrollBar"},
        {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"},
        {clMenu, "clMenu"},
        {clWindow, "clWindow"},
        {clWindowText, "clWindowText"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {clInfoBk, "clInfoBk"},
        {clMenuBar, "clMenuBar"},
    };
    return names;
}
QString colourName(TColor c)
{
    for (const auto &n : colourNames())
        if (n.first == c) return QString::fromLatin1(n.second);
    return QLatin1Char('$') + QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}
bool colourValue(const QString &text, TColor &c)
{
    const QString t = text.trimmed();
    for (const auto &n : colourNames())
        if (t.compare(QLatin1String(n.second), Qt::CaseInsensitive) == 0) {
            c = n.first;
            return true;
        }
    bool ok = false;
    const qint64 v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (ok) c = TColor(quint32(v));
    return ok;
}
// The caller's file with the extension ".ini".
QString iniName(const QString &FileName)
{
    return ChangeFileExt(FileName, QStringLiteral(".ini"));
}
}   // namespace

void SaveGridView(const QString &FileName, int FormId, int TagId, TwwDBGrid *Grid)
{
    try {
        TIniFile ini(iniName(FileName));
        const QString section = QStringLiteral("%1|%2").arg(FormId).arg(TagId);
        ini.EraseSection(section);
        const QList<TDBGridColumn> columns = Grid->Columns();
        for (int i = 0; i < columns.size(); ++i)
            ini.WriteString(section, QStringLiteral("Column%1").arg(i), selectedLine(columns[i]));
        ini.WriteInteger(QString::number(FormId), QStringLiteral("FixedColls"), Grid->FixedCols());
        ini.UpdateFile();
    } catch (const std::exception &e) {
        TELException(errorText(e), "SaveGridView : update File failed");
    }
}

bool LoadGridView(const QString &FileName, int FormId, int TagId, TwwDBGrid *Grid)
{
    try {
        TIniFile ini(iniName(FileName));
        bool ok = false;
        const int fixed = ini.ReadString(QString::number(FormId), QStringLiteral("FixedColls"), QString()).toInt(&ok);
        Grid->SetFixedCols(ok ? fixed : 0);
        TStringList lines;
        ini.ReadSectionValues(QStringLiteral("%1|%2").arg(FormId).arg(TagId), lines);
        // Unless the grid's Tag is -1, fields not flagged visible are hidden, listed or not.
        TDataSet *ds = Grid->DataSet();
        auto hidden = [&](const QString &name) {
            TField *f = ds ? ds->FindField(name) : nullptr;
            return Grid->Tag() != -1 && f && !(f->Tag() & 8);
        };
        QStringList selected;
        for (int i = 0; i < lines.Count(); ++i)
            if (!hidden(lines.ValueFromIndex(i).section('\t', 0, 0))) selected << lines.ValueFromIndex(i);
        if (!selected.isEmpty()) Grid->SetSelected(selected);
        if (ds)
            for (TField *f : ds->Fields())
                if (hidden(f->FieldName())) f->SetVisible(false);
        Grid->NotifyChanged(pcColumns);
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), " GridRoutines.LoadGridView");
        return false;
    }
}

namespace {
// A plain grid's layout: one key per column (grid name ";" position) in column order, into the section; the
// section's other keys stay. Widths are written in pixels.
void writePlainLayout(TCustomIniFile &ini, const QString &section, TDBGrid *Grid)
{
    TDataSet *ds = Grid->DataSet();
    const QList<TDBGridColumn> columns = Grid->AllColumns();
    for (int i = 0; i < columns.size(); ++i) {
        TField *f = ds ? ds->FindField(columns[i].FieldName) : nullptr;
        const bool hidden = !columns[i].Visible || (f && !f->Visible());
        const QString alignment = QString::number(int(Grid->ColumnAlignment(columns[i].FieldName)));
        ini.WriteString(section, Grid->Name() + ";" + QString::number(i),
                        columns[i].FieldName + ";" + QString::number(Grid->PixelsOfChars(columns[i].DisplayWidth)) +
                            ";" + colourName(Grid->ColumnColor(columns[i].FieldName)) + ";" + (hidden ? "0" : "-1") +
                            ";" + alignment + ";");
    }
}

// How a layout's keys are read: the screens' own layouts forgive what they cannot read, the layouts under an id
// and a text are read to the letter.
enum class LayoutReading { Lenient, Strict };

// Applies the section's keys of the grid in file order: the column showing the key's field moves to the key's
// position, and the column now there takes width (pixels), colour, visibility and alignment (0 left, 1 right,
// anything else centred). Keys of other grids, positions that lie past the last column and fields no column
// shows are skipped.
// Lenient: grid and field names compare without regard to case, a position that is no number skips its key, a
// key's field must be one of the dataset's, only "0" hides and a width or colour that cannot be read is left
// out. Strict: grid and field names compare exactly, and a position or a width
// that is no number, a colour that is none or a visibility that is no Boolean text (a value with too few items
// among them) raises before the key changes anything; the keys read before it stay applied.
void readPlainLayout(TCustomIniFile &ini, const QString &section, TDBGrid *Grid, LayoutReading reading)
{
    const bool strict = reading == LayoutReading::Strict;
    TDataSet *ds = Grid->DataSet();
    TStringList lines;
    ini.ReadSectionValues(section, lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const QStringList key = lines.Names(i).split(';');
        if (key.value(0).compare(Grid->Name(), strict ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) continue;
        const QStringList value = lines.ValueFromIndex(i).split(';');
        // Positions count the hidden columns too: a hidden column keeps its place in the layout.
        QList<TDBGridColumn> columns = Grid->AllColumns();
        bool ok = false;
        const int position = strict ? StrToInt(key.value(1)) : key.value(1).toInt(&ok);
        if ((!strict && !ok) || position < 0 || position >= columns.size()) continue;
        if (!strict && !(ds && ds->FindField(value.value(0)))) continue;
        int from = -1;
        for (int c = 0; c < columns.size() && from < 0; ++c)
            if (columns[c].FieldName.compare(value.value(0), strict ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                from = c;
        if (from < 0) continue;
        // The key's items, read before anything changes.
        const int width = strict ? StrToInt(value.value(1)) : value.value(1).toInt(&ok);
        const bool widthRead = strict || ok;
        TColor colour = clDefault;
        const bool colourRead = colourValue(value.value(2), colour);
        if (!colourRead && strict)
            throw EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(value.value(2)));
        const bool visible = strict ? StrToBool(value.value(3).trimmed()) : value.value(3) != QLatin1String("0");
        const QString align = value.value(4).trimmed();
        const TAlignment alignment = align == QLatin1String("0") ? taLeftJustify
            : align == QLatin1String("1")                        ? taRightJustify
                                                                 : taCenter;
        // The move, then the settings of the column now standing at the position.
        columns.move(from, position);
        const QString field = columns[position].FieldName;
        if (widthRead) columns[position].DisplayWidth = Grid->CharsOfPixels(width);   // kept in pixels
        QStringList selected;
        for (const TDBGridColumn &c : columns) selected << selectedLine(c);
        Grid->SetSelected(selected);
        if (colourRead) Grid->SetColumnColor(field, colour);
        if (TField *f = ds ? ds->FindField(field) : nullptr) f->SetVisible(visible);
        Grid->SetColumnVisible(field, visible);
        Grid->SetColumnAlignment(field, alignment);
    }
    Grid->NotifyChanged(pcColumns);
}
}   // namespace

void SaveGridView(const QString &FileName, int FormId, int TagId, TDBGrid *Grid)
{
    TDataSet *ds = Grid->DataSet();
    if (!ds || !ds->Active()) return;
    try {
        TIniFile ini(iniName(FileName));
        writePlainLayout(ini, QStringLiteral("%1;%2").arg(FormId).arg(TagId), Grid);
        ini.UpdateFile();
    } catch (const std::exception &e) {
        LogError(errorText(e), QStringLiteral("SaveGridView"), 0, QString(),
                 QStringLiteral("Update file: ") + FileName);
    }
}

bool LoadGridView(const QString &FileName, int FormId, int TagId, TDBGrid *Grid)
{
    TDataSet *ds = Grid->DataSet();
    if (!ds || !ds->Active()) return true;
    try {
        TIniFile ini(iniName(FileName));
        readPlainLayout(ini, QStringLiteral("%1;%2").arg(FormId).arg(TagId), Grid, LayoutReading::Lenient);
        return true;
    } catch (const std::exception &e) {
        LogError(errorText(e), QStringLiteral("LoadGridViewEx"), 0, QString(), QString());
        return false;
    }
}

void SaveGridViewEx(const QString &FileName, int Id, const QString &Suffix, TDBGrid *Grid)
{
    if (!Grid || Grid->ColumnCount() == 0) return;
    const QString file = iniName(FileName);
    try {
        TMemIniFile ini(file);
        writePlainLayout(ini, QString::number(Id) + ";" + Suffix, Grid);
        ini.UpdateFile();
    } catch (const std::exception &e) {
        LogError(errorText(e), QStringLiteral("SaveGridViewEx"), 0, QString(), QStringLiteral("Update file: ") + file);
    }
}

bool LoadGridViewEx(const QString &FileName, int Id, const QString &Suffix, TDBGrid *Grid)
{
    if (!Grid || Grid->ColumnCount() == 0) return true;
    const QString file = iniName(FileName);
    try {
        TMemIniFile ini(file);
        readPlainLayout(ini, QString::number(Id) + ";" + Suffix, Grid, LayoutReading::Strict);
        return true;
    } catch (const std::exception &e) {
        LogError(errorText(e), QStringLiteral("LoadGridViewEx"), 0, QString(), QStringLiteral("Read file: ") + file);
        return false;
    }
}

void ResetGridView(const QString &FileName, int Id1, int Id2, TDBGrid *Grid)
{
    TDataSet *ds = Grid ? Grid->DataSet() : nullptr;
    if (!ds || !ds->Active()) return;
    try {
        TMemIniFile ini(iniName(FileName));
        const QString section = QStringLiteral("%1;%2").arg(Id1).arg(Id2);
        TStringList keys;
        ini.ReadSection(section, keys);
        for (int i = 0; i < keys.Count(); ++i) ini.DeleteKey(section, keys[i]);
        ini.UpdateFile();
    } catch (const std::exception &e) {
        LogError(errorText(e), QStringLiteral("ResetGridView"), 0, QString(), QStringLiteral("Update .ini file"));
    }
}

void SaveStringGridView(const QString &FileName, int Id, TStringGrid *Grid)
{
    TMemIniFile ini(iniName(FileName));
    for (int c = 0; c < Grid->ColCount(); ++c) {
        auto *info = dynamic_cast<TStringGridInfo *>(Grid->Objects(c, 0));
        if (!info) continue;
        const QStringList items{info->CDSName,
                                info->AggrFieldName,
                                info->FieldName,
                                info->Caption,
                                QString::number(Grid->ColWidths(c)),
                                colourName(info->Color)};
        ini.WriteString(QString::number(Id), Grid->Name() + ";" + QString::number(c), items.join(';') + ";");
    }
    ini.UpdateFile();
}

bool LoadStringGridView(const QString &FileName, int Id, TStringGrid *Grid)
{
    try {
        TMemIniFile ini(iniName(FileName));
        TStringList lines;
        ini.ReadSectionValues(QString::number(Id), lines);
        for (int i = 0; i < lines.Count(); ++i) {
            if (lines.Names(i).section(';', 0, 0) != Grid->Name()) continue;
            // The key's items are read first: a key that cannot be read adds no column.
            const QStringList items = lines.ValueFromIndex(i).split(';');
            const int width = StrToInt(items.value(4));
            TColor colour = clWindow;
            if (!colourValue(items.value(5), colour))
                throw EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(items.value(5)));
            int column = 0;
            if (!(Grid->ColCount() == 1 && !Grid->Objects(0, 0))) {
                Grid->SetColCount(Grid->ColCount() + 1);
                Grid->SetFixedCols(1);
                column = Grid->ColCount() - 1;
            }
            auto *info = new TStringGridInfo(Grid);
            info->CDSName = items.value(0);
            info->AggrFieldName = items.value(1);
            info->FieldName = items.value(2);
            info->Caption = items.value(3);
            info->Width = width;
            info->Color = colour;
            Grid->SetObjects(column, 0, info);
            Grid->SetCells(column, 0, info->Caption);
            Grid->SetColWidths(column, info->Width);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
