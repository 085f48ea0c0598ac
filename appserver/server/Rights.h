// The rights of a logged-in user, from the user's rights groups (N_UserRightsUser, N_UserRightsDetail,
// S_ColumnRights). A user in several groups (docs/appserver.md, "Rights"):
//   - a right is granted when any group grants it (code 1); a 2 ("refused") in one group does not cancel a 1 in
//     another;
//   - the security filter is the OR of the filters of the groups that grant read, bracketed, and none when one of
//     them has none;
//   - a column right (ReadOnly, NotVisible, Required) applies only when every group of the user sets it;
//     DisplayFormat only when every group gives the same text; a group without a row for the column sets nothing.
// SYSADMIN has every right and no security filter or column rights, whatever the tables say.
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Database;

// The rights groups of a user in a company, ordered by their ids.
QStringList UserRightsGroups(Database &db, const QString &company, const QString &user);

struct TGroupFilter {
    QString Group;
    QString Filter;   // compact filter text
};

struct TFormRights {
    bool Read = false, Edit = false, Insert = false, Delete = false;
    QString SecurityFilter;        // the combined compact filter text; "" for none
    QList<TGroupFilter> Filters;   // the filters the combination is made of (groups that grant read), by group
    QString SubDetails;            // the combined sub-detail rights (SqlCombineSubDetails); "" for none
};

// The rights of the user on screen formId (ObjectType 0). admin: SYSADMIN.
TFormRights UserFormRights(Database &db, const QString &company, const QString &user, bool admin, int formId);

// The OR of compact filter texts: "" when one of them is empty; one text as it is; several as "(f1)|(f2)".
QString CombineSecurityFilters(const QStringList &filters);

// The values the placeholders of a security filter take: <#Param(COMPANY_ID)#>, BUSINESSGROUP_ID, USER_ID,
// CURRENT_DATE.
struct TFilterValues {
    QString Company, BGroup, User;
};

// The filter rows (field, operator, value, logic) of a compact filter text, "Id,=,<#Param(BUSINESSGROUP_ID)#>,&
// Closed,=,0,": rows of field, operator and value, each followed by ",", joined by "&" (AND) or "|" (OR), with
// opening brackets before a field and closing ones before a joiner. A placeholder the server cannot resolve, or a
// text that is no filter, raises an error. Null for an empty text.
Variant SecurityFilterRows(const QString &text, const TFilterValues &values);

// Why the compact filter text cannot filter the list of screen formId (its dataset dsIndex): it does not parse,
// names a placeholder the server does not know or a column the screen's query does not have; "" when it can.
QString SecurityFilterFault(Database &db, int formId, int dsIndex, const QString &filter);

// Why a statement (SQL Server text) does not prepare on the connection, "" when it does; statements that call
// table functions are taken as they are (their columns are known only when they run).
QString StatementFault(Database &db, const QString &sqlServerText);

struct TColumnRight {
    bool ReadOnly = false, NotVisible = false, Required = false;
    QString DisplayFormat;   // "" for none
};

// The column rights of the user on a screen's dataset, by field name in upper case; only fields with a setting.
QHash<QString, TColumnRight> UserColumnRights(Database &db, const QString &company, const QString &user, bool admin,
                                              int formId, int dsIndex);

// Applies column rights to the 20-column field descriptions (FieldName 0, Required 3, Visible 5, ReadOnly 7,
// DisplayFormat 10).
void ApplyColumnRights(Variant &fieldRows, const QHash<QString, TColumnRight> &rights);

// N_UserRightsDetail and S_ColumnRights: the tables whose rows RightsRowFault checks.
bool IsRightsTable(const QString &table);

// Why a rights row written through a screen cannot be kept, "" when it can: N_UserRightsDetail (a security filter
// that cannot filter the object's list, sub-detail XML that does not parse) and S_ColumnRights (a field the
// screen's dataset does not have). values: the row's columns by name in upper case.
QString RightsRowFault(Database &db, const QString &table, const QHash<QString, Variant> &values);
