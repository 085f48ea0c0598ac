// The server side of the client's packages: each package folder may hold a server/ folder with its tables,
// screen catalogue rows, field descriptions, menu nodes, rights of the demo roles and demo rows. When a database
// is created, the server's own scripts (sql/schema.sql, sql/demo.sql) run first, then each package's folder in
// package order (a package after the packages it requires):
//
//   tables.sql     SQLite script: the package's tables.
//   *.sql          SQLite scripts, after tables.sql in the order of their file names (e.g. rows.sql): the
//                  S_FormList / S_QueryList / S_TreeView / N_UserRightsDetail rows, demo rows. While they run,
//                  print_form_file('name.json') gives the bytes of the folder's printforms/name.json (a print
//                  form's text lives only there: a row of S_AppPrintForms names its file); a missing file or one
//                  that is no print form (docs/print-forms.md) fails the script naming the file.
//   printforms/    the print forms (*.json) the scripts name.
//   fields.json    the field descriptions (S_FieldList) of the package's queries, expanded from the columns of
//                  each query's table with per-field overrides:
//
//     { "9101": { "table": "N_Widget",              optional; default: the query's BaseTable
//                 "omit": ["Comp_Id"],               columns that get no description
//                 "fields": { "Name": { "Caption": "Наименование", "Required": true },
//                             "Kind_Name": { "Caption": "Вид", "Origin": "N_WidgetKind.Name" } } } }
//
// Defaults of a column: FieldName and Caption the column's name, FieldType "0", Visible, Filterable, Updatable and
// CopyField "1", ReadOnly "0", Required "1" for a NOT NULL column without a default, DefaultValue the column's
// default, Origin "<table>.<column>", DisplayFormat "dd.mm.yyyy" for a DATETIME_TEXT column, FieldIndex the
// column's position among the described ones, DefaultColumn "1". A key column is not copied; an INTEGER PRIMARY
// KEY is also read-only, not updatable and not required (the database numbers it). A field that is not a column
// of the table (a joined or computed column of the query) follows the columns and is read-only, not updatable
// and not copied unless its overrides say otherwise. Overrides name any of the description columns (Caption,
// FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, CaptionML, DisplayFormat, Origin,
// FieldIndex, FieldFilter, DefaultValue, OptionCaption, SelectorDesc, OptionCaptionML, FlowFieldDescr,
// DefaultColumn); true and false are "1" and "0", null clears a value.
//
// A malformed file, an unknown query, table, column or description column fails the creation of the database
// with a message naming the file, the query and the field.
//
// Id ranges: a package declares the ids of its catalogue rows in its server folder's ids.json (a part's folder
// <package>/<part>/server uses the one of <package>/server):
//
//     { "package": "Lexicor", "FormID": [[400, 479], [700, 799]], "QueryId": [[400, 479], [700, 799]],
//       "MenuId": [[40, 49], [4000, 4999]] }
//
// FormID is S_FormList.Id, QueryId S_QueryList.Id, MenuId S_TreeView.Id. The ranges of two packages must not
// overlap, a package's rows must lie in its ranges and name their ids, and no row may take an id another package
// (or the server's own data) has taken: each fails the creation with a message naming both packages. A folder
// without a declaration (a test's package) is checked for collisions only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class Database;

// Runs one package's server folder on the database (inside the caller's unit of work). Raises ESqlError.
void LoadPackageServerData(Database &db, const QString &folder);

// Runs the server's demo script and then the package folders in their order (inside the caller's unit of work),
// checking the id ranges above. Raises ESqlError.
void LoadDemoData(Database &db, const QString &demoScript, const QStringList &packageFolders);

// The packages' server folders in package order: those set by SetPackageServerDirs, else the environment
// variable CORVAN_PACKAGE_DIRS (folders separated by ':'), else the package folders of the source tree this
// server was built from when they exist, else the folders packages/*/server beside the executable in the order
// of their names (an installation numbers them: 10-Stemwerk, 20-Nomenclatures, ...).
QStringList PackageServerDirs();
// Replaces the folders (the server's --packages option, tests); an empty list goes back to the default. A list
// holding only an empty text means no package at all.
void SetPackageServerDirs(const QStringList &dirs);
