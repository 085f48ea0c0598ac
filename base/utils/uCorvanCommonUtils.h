// The order of a database's user tables for copying or transferring a whole database, and the transformation of a
// client dataset's XML form into another XML document.
//
// The table order reads the database through a TSqlTextDataSet: a client dataset whose records are the rows of one
// plain SELECT statement (its CommandText), run through the session's data access (RequestValue with ID -1) or
// through a runner of the caller's. Every table comes after the tables it references.
//
// CreateXMLFromCDS applies a transformation description (docs/xml-transform.md) to the dataset's XML form
// (CDSToXMLDocument, base/utils/CommonUtilsFiles.h). Failures of all four routines are logged and never reach the
// caller.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TComponent;
class TStrings;

// Runs one statement and answers its rows, each with one value per column asked for, in that order; raises when
// the statement cannot be run.
using TSqlTextRunner = std::function<QList<QList<Variant>>(const QString &Sql, const QStringList &Columns)>;

// The runner of the session: RequestValue with ID -1 on the data module's server (all rows); raises when there is
// no connection or the server refuses or cannot run the statement.
STEMWERK_API QList<QList<Variant>> SqlTextServerRows(const QString &Sql, const QStringList &Columns);

// A read-only view of the rows of one SELECT statement. Its fields are the columns FieldNames names
// (comma-separated), texts; Open runs CommandText with the runner (by default SqlTextServerRows) and loads the
// rows.
class STEMWERK_API TSqlTextDataSet : public TClientDataSet {
public:
    explicit TSqlTextDataSet(TComponent *AOwner = nullptr);

    const QString &CommandText() const { return FCommandText; }
    void SetCommandText(const QString &Value) { FCommandText = Value; }
    const QString &FieldNames() const { return FFieldNames; }
    void SetFieldNames(const QString &Value) { FFieldNames = Value; }
    // An empty runner puts the server's back.
    void SetRunner(TSqlTextRunner Runner) { FRunner = std::move(Runner); }

protected:
    void InternalOpen() override;

private:
    QString FCommandText;
    QString FFieldNames;
    TSqlTextRunner FRunner;
};

// The tables TableName references, joined with ";" (empty for none): from the declared references of
// S_ReferenceTable (UseReferenceTable) or from the database's own foreign keys. The dataset is closed afterwards
// in every case; a failure is logged ("uCorvanCommonUtils.GetDependences") and the names read so far returned.
STEMWERK_API QString GetDependenceTableList(TSqlTextDataSet *DataSet, const QString &TableName, bool UseReferenceTable);

// Fills Tables with the database's user tables so that every table follows those it references: the tables
// without references (or referencing only themselves) first. Tables whose references can never all be placed (a
// cycle, a table that is no user table) follow at the end in the order of the query, named in one log entry
// ("EnumerateTransferTables"). Shows the wait cursor meanwhile.
STEMWERK_API void OrderUserTables(TSqlTextDataSet *DataSet, TStrings *Tables, bool UseReferenceTable);

// The dataset's XML form transformed by the description TransformXML, as XML text; empty (and logged,
// "uCorvanCommonUtils.CreateXMLFromCDS 2") when the description is empty, malformed or unknown or the dataset
// is closed.
STEMWERK_API QString CreateXMLFromCDS(TClientDataSet *CDS, const QString &TransformXML);
// The same, also written to FileName (UTF-8; beside it first, then renamed over it, so a failure leaves no partial
// file). A failure, writing included, gives empty text, logged with "uCorvanCommonUtils.CreateXMLFromCDS".
STEMWERK_API QString CreateXMLFromCDS(TClientDataSet *CDS, const QString &TransformXML, const QString &FileName);
