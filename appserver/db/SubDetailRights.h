// The sub-detail rights of a rights row (N_UserRightsDetail.DataSubDetails): an XML text whose document element
// "Root" holds one element per detail dataset of the screen, in the order of the screen's detail queries, each with
// the children "Insert", "Update" and "Delete" holding "1" (allowed) or "0". Empty text: no sub-detail rights.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Database;

struct SqlSubDetailRight {
    bool Insert = false, Update = false, Delete = false;
    bool operator==(const SqlSubDetailRight &) const = default;
};

// Reads the XML into one entry per child of "Root" (an entry's missing child allows nothing). False, with the reason
// in error, for a text that is no such XML.
bool SqlParseSubDetails(const QString &xml, QList<SqlSubDetailRight> &out, QString *error = nullptr);
QString SqlFormatSubDetails(const QList<SqlSubDetailRight> &rights);

// The sub-detail rights of several rights groups that grant a screen's read right: an operation on a detail dataset
// is allowed when any group allows it; "" (no sub-detail rights) when one of the texts is empty. One text, or texts
// that are all the same, come back as they are; a text that does not parse allows nothing.
QString SqlCombineSubDetails(const QStringList &texts);

// The kinds of write (SqlGuardPolicy::InsertRight, EditRight, DeleteRight) the combined sub-detail rights of a
// screen leave to its detail dataset dsIndex (1, 2, ...), read as the screens read them (any document element, one
// child per detail dataset): all three for a text without elements or the master (dsIndex 0); none for a dataset the
// text has no entry for, or a text that breaks off; an entry that allows inserting also allows editing (a new line
// is edited before it is saved).
int SqlSubDetailKinds(const QString &combined, int dsIndex);

// corvan_subdetails_any(text): the aggregate of SqlCombineSubDetails over the rows' texts (NULLs left out; NULL when
// no row has a text or the result is empty).
void RegisterSubDetailAggregate(Database &db);
