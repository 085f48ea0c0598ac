/*
 * Writes a master dataset, with its details if asked, to an .xlsx workbook through libxlsxwriter
 * or to a text file, and holds the width and code page helpers of the text form. Both exports
 * resolve labels to fields, open a TReplacingFile, walk the master under a TExportProgress window
 * and turn list-coded integers into text through listConverted. They rename the file over the
 * target at the end, or drop it when the user cancels. The two join details differently: the
 * workbook puts the rows of one detail below those of another, the text file sets them side by
 * side. Errors inside the loops are collected in a string, so that the datasets are restored
 * before a single closing message is shown.
 */
#include "base/utils/uCorvanUtilsExport.h"

#include "base/connection/DataModule.h"
#include "base/exchange/uImportProgress.h"
#include "base/forms/Base.h"
#include "base/forms/BaseTypes.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The most characters a spreadsheet cell holds.
constexpr int kMaxCellText = 32767;

bool isTextType(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftFixedChar ||
        t == TFieldType::ftFixedWideChar;
}
bool isMemoType(TFieldType t)
{
    return t == TFieldType::ftMemo || t == TFieldType::ftWideMemo || t == TFieldType::ftFmtMemo ||
        t == TFieldType::ftBlob || t == TFieldType::ftGraphic || t == TFieldType::ftOraBlob ||
        t == TFieldType::ftOraClob;
}
// ftLargeint is left out on purpose of the callers' own branches: TSheetWriter::cell has to watch
// the precision of a double, and cellOf writes such a value through AsString without a list
// lookup.
bool isIntegerType(TFieldType t)
{
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftWord ||
        t == TFieldType::ftAutoInc || t == TFieldType::ftShortint || t == TFieldType::ftByte;
}
bool isFloatType(TFieldType t)
{
    return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
        t == TFieldType::ftFMTBcd || t == TFieldType::ftExtended || t == TFieldType::ftSingle;
}
bool isDateType(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
        t == TFieldType::ftTimeStamp;
}

// The fields a label list selects, in the list's order.
QList<TField *> resolveColumns(TDataSet *DataSet, const QString &Labels)
{
    QList<TField *> result;
    if (!DataSet || Labels.isEmpty()) return result;
    // Labels are compared whole and untrimmed, so "Name, Price" looks for a field labelled "
    // Price" with its leading space. The result follows the order of the list, not that of the
    // dataset.
    for (const QString &label : Labels.split(u',')) {
        for (TField *f : DataSet->Fields())
            if (f->DisplayLabel() == label) {
                result << f;
                break;
            }
    }
    return result;
}

// A field's description row (element Index of it), or Null.
Variant fieldDescription(const TCDSOptionsList *Options, TField *Field, int Index)
{
    if (!Options || !Field) return Variant::Null();
    for (const TCDSOptions &o : *Options) {
        // An entry for the same dataset that has no description array is passed over and the
        // search goes on. The first entry that has one decides: a row or element outside its
        // bounds gives Null without trying further entries.
        if (!o.CDS || static_cast<TDataSet *>(o.CDS) != Field->DataSet() || !VarIsArray(o.vFieldsDescr)) continue;
        const int row = EncodeFieldIndexFromTag(Field->Tag());
        if (row < VarArrayLowBound(o.vFieldsDescr) || row > VarArrayHighBound(o.vFieldsDescr)) return Variant::Null();
        const Variant &d = o.vFieldsDescr[row];
        // Index counts from the array's own low bound, so a description with bounds 1 to 16 has
        // its element 15 at position 16.
        if (!VarIsArray(d) || VarArrayLowBound(d) + Index > VarArrayHighBound(d)) return Variant::Null();
        return d[VarArrayLowBound(d) + Index];
    }
    return Variant::Null();
}

// The field's value, as its list text for a list-coded field when ComboTexts; a number outside the list raises.
Variant listConverted(TField *Field, const TCDSOptionsList *Options, bool ComboTexts)
{
    const Variant value = Field->AsVariant();
    // Nulls, fields whose description element 2 is not "1", and calls without ComboTexts keep
    // their raw value.
    if (!ComboTexts || VarIsNull(value) || VarToStr(fieldDescription(Options, Field, 2)) != QLatin1String("1"))
        return value;
    const QStringList items = VarToStr(fieldDescription(Options, Field, 15)).split(u',');
    const int n = Field->AsInteger();
    // With the list "New,Open,Closed" the value 1 gives "Open", while 3 or -1 raises and so ends
    // the export with the field's label in the message.
    if (n < 0 || n >= items.size())
        throw Exception(
            QStringLiteral("Стойността %1 на полето \"%2\" е извън списъка му").arg(n).arg(Field->DisplayLabel()));
    return Variant(items[n]);
}

// Looks up the message text by its key and falls back on the built-in Bulgarian text given by the
// caller.
QString messageOr(const char *Key, const QString &Default)
{
    return MessageTextOr(QString::fromLatin1(Key), Default);
}
void showSuccess()
{
    MessageDlgEx(messageOr("inf_OperationSuccess", QStringLiteral("Операцията приключи успешно.")), mtInformation,
                 MsgButtons({mbOK}), 0);
}
void showError(const QString &Reason)
{
    MessageDlgEx(messageOr("inf_OperationError", QStringLiteral("Операцията приключи с грешка.")) + u'\n' + Reason,
                 mtError, MsgButtons({mbOK}), 0);
}

// A stop the user asked for in the progress window.
class EExportCancelled : public Exception {
public:
    EExportCancelled() : Exception(QStringLiteral("Експортът е прекратен от потребителя.")) {}
};

// The progress window of a running export (the import's window in its export mode): it counts the master records
// written, and its events are taken a few times a second so that its cancel button (or its close button) stops the
// loop at the next record. It goes when the export ends.
class TExportProgress {
public:
    // Records is the number of steps the bar is set up for, one for each master record, however
    // many lines that record's details produce.
    TExportProgress(int Records, const QString &FileName)
    {
        auto *window = New<TfImportProgress>(Application());
        m_window.reset(window);
        window->pblIsExport = true;
        window->Show();
        window->InitProgressBar(Records, QDir::toNativeSeparators(FileName));
        m_clock.start();
    }
    // The window may already be gone, hence the look through the weak pointer. Runs on normal end,
    // cancel and error alike, because the exports hold this object in an optional that they reset.
    ~TExportProgress()
    {
        if (TfImportProgress *window = m_window.get()) {
            window->UseCancelAsClose();
            window->Hide();
            FreeComponentNow(window);
        }
    }
    TExportProgress(const TExportProgress &) = delete;
    TExportProgress &operator=(const TExportProgress &) = delete;
    // One more master record written; raises EExportCancelled once the user has asked to stop.
    void Step()
    {
        TfImportProgress *window = m_window.get();
        // A window that has been destroyed counts as a request to stop.
        if (!window) throw EExportCancelled();
        window->UpdateProgressBar();
        // Handling events for each record would slow a large export, so it is done at most once in
        // 100 ms. The window can be closed and freed while the events run, so the pointer has to
        // be fetched again before it is used below.
        if (m_clock.elapsed() >= 100) {
            m_clock.restart();
            Application()->ProcessMessages();
            window = m_window.get();
        }
        if (!window || window->pblActionCanceled) throw EExportCancelled();
    }

private:
    // Weak, because the user can close the window while the export still runs; a plain pointer
    // would then dangle.
    TWeak<TfImportProgress> m_window;
    QElapsedTimer m_clock;
};

// Borrows the exception's own text and adds that the file was not written.
void showCancelled()
{
    MessageDlgEx(EExportCancelled().Message() + QStringLiteral(" Файлът не е записан."), mtInformation,
                 MsgButtons({mbOK}), 0);
}

// A temporary file beside Target, renamed over it by commit(); removed unless committed.
class TReplacingFile {
public:
    // The temporary file lies in the target's folder so that the later rename stays within one
    // file system. The path is made absolute first, so a change of the working directory during
    // the export does not matter.
    explicit TReplacingFile(const QString &Target) : m_target(QFileInfo(Target).absoluteFilePath())
    {
        QTemporaryFile tmp(m_target + QStringLiteral(".XXXXXX.part"));
        // The QTemporaryFile object ends with this constructor, but the file must live on under
        // its name for the writers to open again.
        tmp.setAutoRemove(false);
        if (!tmp.open())
            throw Exception(QStringLiteral("Файлът \"%1\" не може да бъде записан: %2")
                                .arg(QDir::toNativeSeparators(m_target), tmp.errorString()));
        m_path = tmp.fileName();
    }
    ~TReplacingFile()
    {
        // Covers cancel, failure and a rename that did not succeed. The writer must have closed
        // the file by then, which both exports see to.
        if (!m_committed) QFile::remove(m_path);
    }
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;
    const QString &path() const { return m_path; }
    // Call it once the writer has closed the file, since bytes still buffered would not be in it.
    // Permissions are set before the rename, so the target does not appear under its name with the
    // narrow ones of a temporary file.
    void commit()
    {
        // The temporary file is the owner's only; the export gets the old file's permissions or the usual ones.
        const QFileInfo old(m_target);
        QFile::setPermissions(m_path,
                              old.exists() ? old.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
            throw Exception(QStringLiteral("Файлът \"%1\" не може да бъде записан").arg(m_target));
        // Set after the rename has succeeded; until then the destructor still removes the
        // temporary file.
        m_committed = true;
    }

private:
    QString m_target, m_path;
    bool m_committed = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Workbook

QByteArray cellText(QString s)
{
    // The limit counts UTF-16 units. If the cut falls inside a surrogate pair, the leftover first
    // half is dropped as well, giving 32766 units, because half a pair has no valid UTF-8 form.
    if (s.size() > kMaxCellText) {
        s.truncate(kMaxCellText);
        if (s.back().isHighSurrogate()) s.chop(1);
    }
    return s.toUtf8();
}

// Turns a libxlsxwriter error code into an exception. TSheetWriter passes the current column's
// name as the text in front of the library's message.
void check(lxw_error err, const QString &what)
{
    if (err != LXW_NO_ERROR) throw Exception(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(err))));
}

// Writes typed cells to one sheet. The formats belong to the workbook and are freed with it, so no
// cell may be written after workbook_close. Rows must be written in rising order, because the
// workbook is opened in constant-memory mode.
class TSheetWriter {
public:
    TSheetWriter(lxw_workbook *book, lxw_worksheet *sheet) : m_sheet(sheet)
    {
        m_date = workbook_add_format(book);
        format_set_num_format(m_date, "dd.mm.yyyy");
        m_dateTime = workbook_add_format(book);
        format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm:ss");
        m_time = workbook_add_format(book);
        format_set_num_format(m_time, "hh:mm:ss");
    }
    void text(int row, int col, const QString &s)
    {
        check(worksheet_write_string(m_sheet, row, col, cellText(s).constData(), nullptr), m_column);
    }
    // One cell of a field, Value being its value after the list conversion.
    void cell(int row, int col, TField *f, const Variant &value)
    {
        // A null leaves the cell unwritten, so it is blank in the sheet and not a zero or an empty
        // text.
        if (VarIsNull(value) || VarIsEmpty(value)) return;
        const TFieldType t = f->DataType();
        // An integer field with a string value has been through the list conversion; reading the
        // field again as a number would bring back the code in place of its text.
        if (VarIsStr(value) && !isTextType(t) && !isMemoType(t) && isIntegerType(t))
            return text(row, col, VarToStr(value));
        if (isIntegerType(t) || isFloatType(t) || t == TFieldType::ftLargeint) {
            const double d = f->AsFloat();
            // A double holds whole numbers exactly up to 2^53 = 9007199254740992. A large integer
            // beyond that goes out as text, which keeps all its digits.
            if (t == TFieldType::ftLargeint && std::fabs(d) > 9007199254740992.0) return text(row, col, f->AsString());
            check(worksheet_write_number(m_sheet, row, col, d, nullptr), m_column);
        } else if (isDateType(t)) {
            // Any date type other than a plain date or a plain time, ftTimeStamp included, is
            // shown with both parts.
            lxw_format *fmt = t == TFieldType::ftDate ? m_date : t == TFieldType::ftTime ? m_time : m_dateTime;
            const double serial = double(f->AsDateTime());
            // Before 1 March 1900 the sheet's day numbers count a 29 February 1900 that never was.
            if (serial < 61 && t != TFieldType::ftTime) return text(row, col, f->DisplayText());
            // A time keeps just the fraction of its day: 1.25 is written as 0.25 and shows as
            // 06:00:00.
            check(worksheet_write_number(m_sheet, row, col,
                                         t == TFieldType::ftTime ? serial - std::floor(serial) : serial, fmt),
                  m_column);
        } else if (t == TFieldType::ftBoolean) {
            check(worksheet_write_boolean(m_sheet, row, col, f->AsBoolean() ? 1 : 0, nullptr), m_column);
        } else {
            text(row, col, VarToStr(value));
        }
    }
    // Set it before writing a cell: the name goes into the error text of check, and exportWorkbook
    // also adds it to the reason when a row fails.
    void setColumn(const QString &name) { m_column = name; }
    const QString &column() const { return m_column; }

private:
    lxw_worksheet *m_sheet;
    lxw_format *m_date = nullptr, *m_dateTime = nullptr, *m_time = nullptr;
    QString m_column;
};

// One detail dataset with its chosen fields. FirstColumn is the sheet column where its block
// starts; exportWorkbook fills it in, and the text export leaves it at 0.
struct TDetailColumns {
    TDataSet *DataSet = nullptr;
    QList<TField *> Fields;
    int FirstColumn = 0;
};

QList<TDetailColumns> detailColumns(const TCDSOptionsList *Details, const QStringList &DetailColumns)
{
    QList<TDetailColumns> result;
    if (!Details) return result;
    // Details[0] is the master, so the label list i belongs to Details[i + 1]. Label lists beyond
    // the last dataset are ignored. A detail whose labels select nothing is dropped, and its rows
    // then add no lines to the export.
    for (int i = 0; i < DetailColumns.size() && i + 1 < Details->size(); ++i) {
        TDataSet *ds = (*Details)[i + 1].CDS;
        const QList<TField *> fields = resolveColumns(ds, DetailColumns[i]);
        if (ds && !fields.isEmpty()) result << TDetailColumns{ds, fields, 0};
    }
    return result;
}

// Works in four stages: open the temporary file and write the header, write the rows, restore the
// datasets, then close the workbook and rename the file. Failures of the first two stages are
// stored in failure, so the last two run in any case.
void exportWorkbook(const QString &ProcName, TClientDataSet *CDS, const TCDSOptionsList *Details,
                    const QString &Columns, const QStringList &DetailColumns, const QString &FileName,
                    const QString &SheetName, TNotifyEvent OnDetails, const TCDSOptionsList *FormOptions,
                    bool ExportComboTexts)
{
    std::unique_ptr<TReplacingFile> file;
    lxw_workbook *book = nullptr;
    QString failure;
    bool rowsStarted = false;
    TScrollEvents *events = nullptr;
    TBookmark mark;
    // Outside the try: the failure names the column its writer was at.
    std::optional<TSheetWriter> writerHolder;
    std::optional<TExportProgress> progress;
    bool cancelled = false;
    try {
        if (!CDS) throw Exception(QStringLiteral("Няма набор данни за експорт"));
        file = std::make_unique<TReplacingFile>(FileName);
        lxw_workbook_options options{};
        // In this mode the library writes a row out as soon as a later one is begun and keeps
        // memory use flat. Cells of an earlier row can then no longer be added, so the code below
        // finishes each line, master and detail cells together, before moving on.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = nullptr;
        book = workbook_new_opt(QFile::encodeName(file->path()).constData(), &options);
        if (!book) throw Exception(QStringLiteral("Файлът \"%1\" не може да бъде създаден").arg(FileName));
        const QByteArray sheetName = SheetName.toUtf8();
        // Checked ahead of adding the sheet so that a bad name, such as one longer than 31
        // characters or one with a slash, is reported with the library's reason.
        check(workbook_validate_sheet_name(book, sheetName.constData()),
              QStringLiteral("Листът \"%1\" не може да носи това име").arg(SheetName));
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
        if (!sheet) throw Exception(QStringLiteral("Листът \"%1\" не може да бъде създаден").arg(SheetName));
        TSheetWriter &writer = writerHolder.emplace(book, sheet);

        const QList<TField *> master = resolveColumns(CDS, Columns);
        QList<TDetailColumns> details = detailColumns(Details, DetailColumns);
        int col = 0;
        // Dots in a label become underscores in the header: " Doc.No " turns into "Doc_No".
        auto columnName = [](TField *f) { return f->DisplayLabel().trimmed().replace(u'.', u'_'); };
        for (TField *f : master) {
            writer.setColumn(columnName(f));
            writer.text(0, col++, columnName(f));
        }
        for (TDetailColumns &d : details) {
            d.FirstColumn = col;
            for (TField *f : d.Fields) {
                // The underscore and the dataset's Tag keep a detail's header apart from the same
                // label in the master or in another detail: "Qty" in a dataset with Tag 2 is
                // headed "_Qty2".
                const QString name = u'_' + columnName(f) + QString::number(d.DataSet->Tag());
                writer.setColumn(name);
                writer.text(0, col++, name);
            }
        }

        // From here on an error no longer discards the file: what has been written is kept, and
        // the reason names the current column. An inactive dataset skips the loop and yields a
        // workbook with just the header.
        rowsStarted = true;
        if (CDS->Active()) {
            mark = CDS->GetBookmark();
            // Once events is set, the code after the try must hand it to EnableDependencies and
            // delete it, whichever way the loop ends.
            DisableDependencies(CDS, events);
            progress.emplace(CDS->RecordCount(), FileName);
            int row = 1;
            // Repeated for each detail line, so that every line of the sheet carries the data of
            // its master record.
            auto masterCells = [&](int r) {
                for (int c = 0; c < master.size(); ++c) {
                    writer.setColumn(columnName(master[c]));
                    writer.cell(r, c, master[c], listConverted(master[c], FormOptions, ExportComboTexts));
                }
            };
            const bool withDetails = Details && !details.isEmpty();
            for (CDS->First(); !CDS->Eof(); CDS->Next()) {
                progress->Step();
                if (!withDetails) {
                    masterCells(row++);
                    continue;
                }
                // With a single master record the details are taken as they stand and are not
                // reloaded.
                if (CDS->RecordCount() > 1 && OnDetails) OnDetails(nullptr);
                QList<const TDetailColumns *> empty;
                for (const TDetailColumns &d : details) {
                    if (d.DataSet->IsEmpty()) {
                        empty << &d;
                        continue;
                    }
                    // The details follow one another: two of them with 2 and 3 rows give 5 lines,
                    // each filling the master's columns and those of its own detail and leaving
                    // the other block blank.
                    for (d.DataSet->First(); !d.DataSet->Eof(); d.DataSet->Next()) {
                        masterCells(row);
                        for (int c = 0; c < d.Fields.size(); ++c) {
                            writer.setColumn(u'_' + columnName(d.Fields[c]) + QString::number(d.DataSet->Tag()));
                            writer.cell(row, d.FirstColumn + c, d.Fields[c],
                                        listConverted(d.Fields[c], FormOptions, ExportComboTexts));
                        }
                        ++row;
                    }
                }
                // Each detail without rows adds one line with the master's cells alone. A detail
                // with 2 rows and an empty one thus give 3 lines, and two empty ones give 2.
                // Without master columns such a line would be blank, so it is left out.
                if (!master.isEmpty())
                    for (int i = 0; i < empty.size(); ++i) masterCells(row++);
            }
        }
    } catch (const EExportCancelled &) {
        // Has its own handler ahead of the general one; otherwise a stop by the user would be
        // logged and shown as an error.
        cancelled = true;
    } catch (const std::exception &e) {
        failure = ErrorMessageOf(e);
        if (rowsStarted && writerHolder && !writerHolder->column().isEmpty()) failure += u' ' + writerHolder->column();
    }
    // The progress window has to go before the closing message appears.
    progress.reset();
    if (events) {
        try {
            // The user's position is restored while the dependencies are still disabled. An error
            // here is swallowed, because EnableDependencies below must run in any case.
            if (CDS->BookmarkValid(mark)) CDS->GotoBookmark(mark);
        } catch (const std::exception &) {}
        EnableDependencies(CDS, events);
        delete events;
    }
    // The rows written before an error stay in the file; a workbook that failed before its rows, or cannot be
    // finished, is not left behind and an old file of the name stays as it was.
    if (book) {
        // Closing is what completes the .xlsx file, and it frees the workbook with its sheet and
        // formats even when it reports an error. It is therefore called after a failure or a
        // cancel too, and has to come before the rename.
        const lxw_error err = workbook_close(book);
        try {
            if (err != LXW_NO_ERROR)
                throw Exception(QStringLiteral("Файлът \"%1\" не може да бъде записан: %2")
                                    .arg(FileName, QString::fromUtf8(lxw_strerror(err))));
            // A stopped export leaves no file: an old file of the name stays as it was.
            if (rowsStarted && !cancelled) file->commit();
        } catch (const std::exception &e) {
            failure = failure.isEmpty() ? ErrorMessageOf(e) : failure + u'\n' + ErrorMessageOf(e);
        }
    }
    // A cancel that also met an error on closing is reported as an error.
    if (cancelled && failure.isEmpty()) return showCancelled();
    if (failure.isEmpty()) return showSuccess();
    TELException(failure, ProcName);
    showError(failure);
}

// ---------------------------------------------------------------------------------------------------------------
// Text

QString cellOf(TField *f, const TCDSOptionsList *Options, bool ComboTexts, const QString &FloatFormat)
{
    const TFieldType t = f->DataType();
    if (f->IsNull()) return QString();
    if (isIntegerType(t)) return VarToStr(listConverted(f, Options, ComboTexts));
    if (isFloatType(t)) return FormatFloat(FloatFormat, f->AsFloat());
    if (isDateType(t)) return f->DisplayText();
    return f->AsString();
}

// Tells which values stand at the right edge of a fixed-width column. Types not listed, ftSmallint
// and ftCurrency among them, are filled behind like texts.
bool padsInFront(TFieldType t)
{
    return t == TFieldType::ftInteger || t == TFieldType::ftFloat || t == TFieldType::ftBCD ||
        t == TFieldType::ftFMTBcd || isDateType(t);
}

}   // namespace

int GetColSize(TField *Field)
{
    if (!Field) return 0;
    const TFieldType t = Field->DataType();
    const int label = int(Field->DisplayLabel().size());
    // The label "Amount" (6) with the display format "#,##0.00" (8) gives 8.
    if (t == TFieldType::ftInteger || t == TFieldType::ftFloat || t == TFieldType::ftCurrency)
        return qMax(label, int(Field->DisplayFormat().size()));
    // 19 is the length of a full date and time such as "31.12.2024 23:59:59".
    if (t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime) return qMax(label, 19);
    // The size wins even over a longer label. ExportToTXT widens the column itself when a header
    // or a value needs more.
    if (Field->Size() > 0) return Field->Size();
    // A field without a size is as wide as the longest text its type writes, and never narrower than its label.
    int longest = 1;
    switch (t) {
    case TFieldType::ftBoolean:
        longest = 5;   // "False"
        break;
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        longest = 4;
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
        // Room for "-32768".
        longest = 6;
        break;
    case TFieldType::ftAutoInc:
        // Room for "-2147483648".
        longest = 11;
        break;
    case TFieldType::ftLargeint:
        // Room for "-9223372036854775808".
        longest = 20;
        break;
    case TFieldType::ftTimeStamp:
        longest = 19;
        break;
    default:
        break;
    }
    return qMax(label, longest);
}

QString BDSTrans(const QString &S, bool Convert)
{
    if (!Convert) return S;
    QString r = S;
    for (QChar &ch : r) {
        const ushort c = ch.unicode();
        if (c < 128 || c > 255) continue;
        // These four take their values from the table in order, 180 becoming 12 and 183 becoming
        // 27, where the general rule would put them on 244 to 247.
        if (c >= 180 && c <= 183) {
            static const ushort kBox[] = {12, 15, 18, 27};
            ch = QChar(kBox[c - 180]);
        } else {
            // 192 to 255 move down onto 128 to 191, and the rest of the upper half moves up by 64:
            // 192 becomes 128, 255 becomes 191, 128 becomes 192.
            ch = QChar(c >= 192 ? c - 64 : c + 64);
        }
    }
    return r;
}

QByteArray StringToBDS(const QString &S)
{
    QByteArray bytes = StringToWin1251(S);
    // Latin-1 maps each byte to the character of the same number, so BDSTrans sees the byte values
    // themselves. Its results stay below 256 and the length does not change, which lets the loop
    // put them back one for one. The letter А is byte 192 in Windows-1251 and comes out as 128.
    const QString moved = BDSTrans(QString::fromLatin1(bytes), true);
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(moved[i].unicode());
    return bytes;
}

void ExportToXLSX(TClientDataSet *CDS, const TCDSOptionsList *Details, const QString &Columns,
                  const QStringList &DetailColumns, const QString &FileName, const QString &SheetName,
                  TNotifyEvent OnDetails, const TCDSOptionsList *FormOptions, bool ExportComboTexts)
{
    exportWorkbook(QStringLiteral("CorvanUtils.ExportToXLSX"), CDS, Details, Columns, DetailColumns, FileName,
                   SheetName, OnDetails, FormOptions, ExportComboTexts);
}

// Differs from ExportToXLSX just in the procedure name under which a failure is logged.
void ExportToXLS(TClientDataSet *CDS, const TCDSOptionsList *Details, const QString &Columns,
                 const QStringList &DetailColumns, const QString &FileName, const QString &SheetName,
                 TNotifyEvent OnDetails, const TCDSOptionsList *FormOptions, bool ExportComboTexts)
{
    exportWorkbook(QStringLiteral("CorvanUtils.ExportToXLS"), CDS, Details, Columns, DetailColumns, FileName, SheetName,
                   OnDetails, FormOptions, ExportComboTexts);
}

// Delimited lines are written as they are made; fixed-width lines are collected and written at the
// end. The result is true after a cancel or an error as well, so a caller cannot take it as proof
// that a file exists.
bool ExportToTXT(const QString &FileName, TDataSet *DataSet, const TCDSOptionsList *Details, const QString &Columns,
                 const QStringList &DetailColumns, const TCDSOptionsList *FormOptions, bool ExportComboTexts,
                 TDelimiter Delimiter, const QString &DelimiterText, int Decimals, bool WithHeader, int Encoding,
                 TNotifyEvent OnDetails)
{
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return false;
    const QList<TField *> master = resolveColumns(DataSet, Columns);
    const QList<TDetailColumns> details = detailColumns(Details, DetailColumns);
    const bool fixed = Delimiter == dtFixedLen;
    const QString separator = Delimiter == dtTab ? QStringLiteral("\t")
        : Delimiter == dtComma                   ? QStringLiteral(",")
        : Delimiter == dtSemiColon               ? QStringLiteral(";")
        : Delimiter == dtChar                    ? DelimiterText
                                                 : QString();
    // Decimals 2 gives "0.00"; a negative count is treated as 0.
    const QString floatFormat = QStringLiteral("0.") + QString(qMax(0, Decimals), u'0');

    QList<TDataSet *> controlled{DataSet};
    for (const TDetailColumns &d : details) controlled << d.DataSet;
    for (TDataSet *ds : controlled) ds->DisableControls();

    std::unique_ptr<TReplacingFile> file;
    // Declared after file, so it is destroyed first and the temporary file is closed before its
    // removal.
    QFile out;
    QString failure;
    Variant id;
    // The position is restored through the value of the ID field; a dataset without one stays
    // where the loop left it.
    TField *idField = DataSet->FindField(QStringLiteral("ID"));
    // Fixed width: every column as wide as its field's width and its widest value, so that no value runs into the
    // next column; the lines are kept until the widths are known.
    QList<TField *> columns = master;
    for (const TDetailColumns &d : details) columns << d.Fields;
    QList<int> widths;
    for (TField *f : columns) widths << qMax(1, GetColSize(f));
    QList<QStringList> kept;
    // Set once the file is open. It is also called from the error handler, after the variables of
    // the try block are gone, so its body may refer just to variables declared out here.
    std::function<void(const QStringList &)> writeText;
    auto flushKept = [&] {
        for (int r = 0; r < kept.size(); ++r) {
            QStringList cells;
            for (int i = 0; i < kept[r].size(); ++i) {
                // Row 0 is the header when there is one, and its labels are filled behind even
                // over numbers. In a column 6 wide "Qty" becomes "Qty" with three blanks after it,
                // while 12 gets four blanks in front.
                const bool front = i < columns.size() && (r > 0 || !WithHeader) && padsInFront(columns[i]->DataType());
                cells << FillWithChar(kept[r][i], u' ', widths.value(i), front);
            }
            writeText(cells);
        }
        kept.clear();
    };
    // The characters the file's code page has no byte for (written as "?"), the lines that held them, the first.
    QString lost;
    int lostLines = 0, firstLostLine = 0, lines = 0;
    std::optional<TExportProgress> progress;
    bool cancelled = false;
    try {
        file = std::make_unique<TReplacingFile>(FileName);
        out.setFileName(file->path());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(
                QStringLiteral("Файлът \"%1\" не може да бъде записан: %2").arg(FileName, out.errorString()));
        writeText = [&](const QStringList &cells) {
            const QString line = fixed ? cells.join(QString()) : cells.join(separator);
            const QByteArray bytes = Encoding == 2 ? line.toUtf8()
                : Encoding == 1                    ? StringToBDS(line)
                                                   : StringToWin1251(line);
            ++lines;
            // The whole line is tested first, so the search character by character is done just
            // for lines that lose something.
            if (Encoding != 2 && !CanEncodeWin1251(line)) {
                if (lostLines++ == 0) firstLostLine = lines;
                for (qsizetype i = 0; i < line.size(); ++i) {
                    // A surrogate pair is tested as one character, since neither half can be
                    // judged by itself.
                    const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
                    const QString ch = line.mid(i, n);
                    i += n - 1;
                    // Each lost character is listed once, and the list stops growing at 40 UTF-16
                    // units to keep the message readable.
                    if (!CanEncodeWin1251(ch) && !lost.contains(ch) && lost.size() < 40) lost += ch;
                }
            }
            // The file is opened without text mode, so CR LF reaches it unchanged on any platform.
            if (out.write(bytes + "\r\n") < 0)
                throw Exception(
                    QStringLiteral("Файлът \"%1\" не може да бъде записан: %2").arg(FileName, out.errorString()));
        };
        auto writeLine = [&](const QStringList &cells) {
            if (!fixed) return writeText(cells);
            // Widths grow with the header and the values, so no line can be padded until the last
            // one has been seen.
            for (int i = 0; i < cells.size() && i < widths.size(); ++i)
                widths[i] = qMax(widths[i], int(cells[i].size()));
            kept << cells;
        };
        if (WithHeader) {
            QStringList cells;
            for (TField *f : columns) cells << f->DisplayLabel();
            writeLine(cells);
        }
        // Read before the moves below change the current record.
        if (idField) id = idField->AsVariant();
        DataSet->Last();
        DataSet->First();
        auto segment = [&](const QList<TField *> &fields, bool empty, QStringList &cells) {
            // An exhausted detail still adds its blank cells, which keeps the details after it in
            // their columns.
            for (TField *f : fields)
                cells << (empty ? QString() : cellOf(f, FormOptions, ExportComboTexts, floatFormat));
        };
        progress.emplace(DataSet->RecordCount(), FileName);
        for (; !DataSet->Eof(); DataSet->Next()) {
            progress->Step();
            QStringList masterCells;
            segment(master, false, masterCells);
            if (details.isEmpty()) {
                writeLine(masterCells);
                continue;
            }
            // Called for each master record, even when there is just one.
            if (OnDetails) OnDetails(nullptr);
            // The longest detail sets the number of lines; among equals the first is taken, so
            // counts of 2, 5 and 5 choose index 1. When all details are empty, the master record
            // yields no line.
            int driving = 0;
            for (int i = 1; i < details.size(); ++i)
                if (details[i].DataSet->RecordCount() > details[driving].DataSet->RecordCount()) driving = i;
            for (const TDetailColumns &d : details) d.DataSet->First();
            TDataSet *driver = details[driving].DataSet;
            for (; !driver->Eof(); driver->Next()) {
                QStringList cells = masterCells;
                for (int i = 0; i < details.size(); ++i) {
                    TDataSet *ds = details[i].DataSet;
                    segment(details[i].Fields, ds->Eof(), cells);
                    // The driver is moved on by the loop itself and would skip rows if stepped
                    // here too. Details with 3 rows and 1 row give 3 lines, the last two with
                    // blanks for the shorter one.
                    if (i != driving && !ds->Eof()) ds->Next();
                }
                writeLine(cells);
            }
        }
        flushKept();
    } catch (const EExportCancelled &) {
        cancelled = true;
    } catch (const std::exception &e) {
        failure = ErrorMessageOf(e);
        // The lines made before the error are written as they are.
        try {
            // For fixed width the lines are still held in memory at this point; for the delimited
            // forms kept is empty and nothing is added.
            if (out.isOpen() && writeText) flushKept();
        } catch (const std::exception &) {}
    }
    progress.reset();
    if (out.isOpen()) {
        out.close();
        try {
            // Buffered bytes may reach the disk no sooner than close(), so the error state is
            // looked at after it and before the rename.
            if (out.error() != QFileDevice::NoError)
                throw Exception(
                    QStringLiteral("Файлът \"%1\" не може да бъде записан: %2").arg(FileName, out.errorString()));
            // A stopped export leaves no file: an old file of the name stays as it was.
            if (!cancelled) file->commit();
        } catch (const std::exception &e) {
            failure = failure.isEmpty() ? ErrorMessageOf(e) : failure + u'\n' + ErrorMessageOf(e);
        }
    }
    try {
        // A failed search is ignored, because the controls disabled above must be enabled again in
        // any case.
        if (idField && !VarIsNull(id)) DataSet->Locate(QStringLiteral("ID"), id);
    } catch (const std::exception &) {}
    for (TDataSet *ds : controlled) ds->EnableControls();
    // Lost characters are reported through the error message and the log although the file has
    // been written. The line number counts the lines of the file, header included.
    if (lostLines > 0 && !cancelled) {
        const QString text =
            QStringLiteral("Знаците „%1“ липсват в кодовата таблица на файла \"%2\" и са записани като „?“ "
                           "(%3 ред(а), първият: %4).")
                .arg(lost, FileName)
                .arg(lostLines)
                .arg(firstLostLine);
        failure = failure.isEmpty() ? text : failure + u'\n' + text;
    }
    if (cancelled && failure.isEmpty()) {
        showCancelled();
    } else if (failure.isEmpty()) {
        showSuccess();
    } else {
        TELException(failure, QStringLiteral("CorvanUtils.ExportToTXT"));
        showError(failure);
    }
    return true;
}
